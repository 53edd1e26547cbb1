// The JSON Lines writer: strings escaped as JSON wants them, bytes that are no UTF-8 made
// U+FFFD, numbers, booleans and null, one object a line with its type first.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "json_lines.h"

namespace morvanta::cli {
namespace {

TEST(JsonLines, StringsAreEscaped) {
  const struct {
    std::string text;
    const char* json;
  } cases[] = {
      {"", R"("")"},
      {"plain", R"("plain")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"C:\\Windows\\notepad.exe", R"("C:\\Windows\\notepad.exe")"},
      {"a\r\nb\tc", R"("a\u000d\u000ab\u0009c")"},
      {std::string("nul\0end", 7), R"("nul\u0000end")"},
      {"\x01\x1f\x7f", "\"\\u0001\\u001f\x7f\""},  // DEL needs no escape
      {"/ stays", R"("/ stays")"},
      // UTF-8 passes through: two, three and four bytes.
      {"Пётр 正常 \xF0\x9F\x98\x80", "\"Пётр 正常 \xF0\x9F\x98\x80\""},
      // Bytes that belong to no well-formed sequence: each becomes U+FFFD.
      {"a\xFF" "b", "\"a\xEF\xBF\xBD" "b\""},
      {"\x80", "\"\xEF\xBF\xBD\""},                       // a continuation alone
      {"\xC3", "\"\xEF\xBF\xBD\""},                       // cut short at the end
      {"\xC3(", "\"\xEF\xBF\xBD(\""},                     // cut short by ASCII
      {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},       // overlong '/'
      {"\xE0\x80\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // overlong, three bytes
      {"\xF4\x90\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // > U+10FFFF
      {"\xF5\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
      // A name with an unpaired surrogate, in the generalised form the program carries it.
      {"x\xED\xA0\x80y", R"("x\ud800y")"},
      {"\xED\xBF\xBF", R"("\udfff")"},
  };
  for (const auto& c : cases) EXPECT_EQ(JsonString(c.text), c.json) << c.text;
}

TEST(JsonLines, ObjectsHoldTheirTypeFirstAndEndTheLine) {
  EXPECT_EQ(JsonObject("summary").Line(), "{\"type\":\"summary\"}\n");
  const std::optional<std::string> none, some = "x";
  EXPECT_EQ(JsonObject("row")
                .Field("path", std::string("C:\\a b.exe"))
                .Field("name", "Run")
                .Field("enabled", true)
                .Field("stopped", false)
                .Field("size", uint64_t{18446744073709551615u})
                .Field("delta", -3)
                .Field("seconds", 1.5)
                .Field("md5", none)
                .Field("sha256", some)
                .Null("company")
                .Line(),
            "{\"type\":\"row\",\"path\":\"C:\\\\a b.exe\",\"name\":\"Run\",\"enabled\":true,"
            "\"stopped\":false,\"size\":18446744073709551615,\"delta\":-3,\"seconds\":1.5,"
            "\"md5\":null,\"sha256\":\"x\",\"company\":null}\n");
  EXPECT_EQ(JsonObject("t").Field("inf", std::numeric_limits<double>::infinity()).Line(),
            "{\"type\":\"t\",\"inf\":null}\n");
  // A name is escaped as any string; no raw line break can end a line early.
  const std::string line = JsonObject("a\nb").Field("k\"\n", "v\r\n").Line();
  EXPECT_EQ(line, "{\"type\":\"a\\u000ab\",\"k\\\"\\u000a\":\"v\\u000d\\u000a\"}\n");
  EXPECT_EQ(line.find('\n'), line.size() - 1);
}

}  // namespace
}  // namespace morvanta::cli
