// JSON Lines for scripts and log collectors: one object a line, each with its "type" first.
//   out << JsonObject("finding").Field("path", path).Field("size", size).Line();
// Text is UTF-8; a byte that belongs to no well-formed sequence is written as U+FFFD, and a
// name Windows holds with an unpaired surrogate (carried inside in its generalised
// three-byte form, see platform/utf8.h) as that surrogate's \uXXXX escape, which JSON
// readers take back as it was.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace morvanta::cli {

// A JSON string literal, quotes included.
std::string JsonString(std::string_view text);

class JsonObject {
 public:
  explicit JsonObject(std::string_view type);

  JsonObject& Field(std::string_view name, std::string_view value);
  JsonObject& Field(std::string_view name, const std::string& value) {
    return Field(name, std::string_view(value));
  }
  JsonObject& Field(std::string_view name, const char* value) {
    return Field(name, std::string_view(value));
  }
  // Null when there is no value.
  JsonObject& Field(std::string_view name, const std::optional<std::string>& value);
  JsonObject& Field(std::string_view name, bool value);
  template <typename Integer,
            std::enable_if_t<std::is_integral_v<Integer> && !std::is_same_v<Integer, bool>, int> = 0>
  JsonObject& Field(std::string_view name, Integer value) {
    return Raw(name, std::to_string(value));
  }
  // Fifteen significant digits; null for a value that is no number (infinite, NaN).
  JsonObject& Field(std::string_view name, double value);
  JsonObject& Null(std::string_view name);

  // The object and its line end.
  std::string Line() const { return text_ + "}\n"; }

 private:
  JsonObject& Raw(std::string_view name, const std::string& json);
  std::string text_;
};

}  // namespace morvanta::cli
