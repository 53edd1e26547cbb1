/*
 * Reads the settings text into ServerSettings, starting from the defaults. ParseServerSettings
 * walks the text line by line and keeps the current section. It splits each line into key and
 * value and passes the pair to its section's setter, which takes only values it accepts.
 * LoadServerSettings supplies the file's text or falls back to the defaults.
 */
#include "app/server_settings.h"

#include <cstdlib>

#include "platform/text.h"

namespace morvanta::app {
namespace {

std::string Trim(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  // Only the end drops CR, so lines ending in CR LF lose their CR here after the split on LF.
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' ||
                         text[end - 1] == '\r'))
    --end;
  return std::string(text.substr(begin, end - begin));
}

// A decimal number from `low` to `high`, nothing else on the line.
std::optional<uint32_t> Number(const std::string& text, uint32_t low, uint32_t high) {
  // Nine digits at most keep the value within uint32_t (999999999 is the largest), so no overflow
  // check is needed; a sign or an inner space fails.
  if (text.empty() || text.size() > 9) return std::nullopt;
  uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  if (value < low || value > high) return std::nullopt;
  return value;
}

void SetLogServer(LogServerSettings& log, const std::string& key, const std::string& value) {
  // An empty host or account keeps the default, but an empty password still sets the optional, to
  // an empty text.
  if (key == "host" && !value.empty()) {
    log.host = value;
  } else if (key == "port") {
    if (auto port = Number(value, 1, 65535)) log.port = static_cast<uint16_t>(*port);
  } else if (key == "account" && !value.empty()) {
    log.account = value;
  } else if (key == "password") {
    log.password = value;
  } else if (key == "timeoutseconds") {
    if (auto seconds = Number(value, 1, 3600)) log.timeoutSeconds = *seconds;
  }
}

void SetUpdateServer(UpdateServerSettings& update, const std::string& key,
                     const std::string& value) {
  if (key == "host" && !value.empty()) {
    update.host = value;
  } else if (key == "port") {
    if (auto port = Number(value, 1, 65535)) update.port = static_cast<uint16_t>(*port);
  } else if (key == "connecttimeoutseconds") {
    if (auto seconds = Number(value, 1, 3600)) update.connectTimeoutSeconds = *seconds;
  } else if (key == "receivetimeoutseconds") {
    if (auto seconds = Number(value, 1, 3600)) update.receiveTimeoutSeconds = *seconds;
  } else if (key == "transfertimeoutseconds") {
    if (auto seconds = Number(value, 1, 86400)) update.transferTimeoutSeconds = *seconds;
  }
}

}  // namespace

ServerSettings ParseServerSettings(std::string_view text) {
  ServerSettings settings;
  std::string section;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string line = Trim(text.substr(at, end - at));
    at = end + 1;
    // A comment is a line whose first character after trimming is ';' or '#'.
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[') {
      // "[Name]", maybe with a comment after it.
      const size_t close = line.find(']');
      // A header is taken only when ']' ends the line or is followed by a ';' comment; otherwise
      // the section becomes empty and every key until the next good header is dropped.
      const bool rest = close != std::string::npos &&
                        (close + 1 == line.size() || Trim(line.substr(close + 1))[0] == ';');
      // Lowercased, so "[LogServer]" matches "logserver".
      section = rest ? platform::AsciiLower(Trim(line.substr(1, close - 1))) : std::string();
      continue;
    }
    const size_t equals = line.find('=');
    // Lines without '=' are skipped; keys before any section reach no setter.
    if (equals == std::string::npos) continue;
    const std::string key = platform::AsciiLower(Trim(line.substr(0, equals)));
    std::string value = line.substr(equals + 1);
    // A comment after the value, as the file's own example has them; a password is taken
    // whole, whatever it holds.
    const size_t comment = value.find(" ;");
    // "Port=21 ; default" gives "21"; a ';' with no space before it stays in the value, and a
    // password keeps " ;" and what follows.
    if (comment != std::string::npos && key != "password") value.erase(comment);
    value = Trim(value);
    // A key repeated in its section is applied again, so the last valid line wins.
    if (section == "logserver") SetLogServer(settings.log, key, value);
    if (section == "updateserver") SetUpdateServer(settings.update, key, value);
  }
  return settings;
}

ServerSettings LoadServerSettings(platform::Files& files, const std::string& programFolder) {
  const auto text = files.ReadText(programFolder + kServerSettingsFile);
  if (!text) return ServerSettings{};
  return ParseServerSettings(*text);
}

}  // namespace morvanta::app
