#include "inspect/ini_lines.h"

#include "platform/text.h"
#include "platform/types.h"
#include "platform/utf8.h"

namespace morvanta::inspect {

namespace {

const char kPlaceholder[] = "No additional driver found!";

// The Windows folder, or the warning.
std::optional<std::string> WindowsFolder(platform::Platform& p, common::Prompts& prompts) {
  std::string dir = p.folders.WindowsDirectory();
  if (!dir.empty()) return dir;
  prompts.Tell({common::PromptKind::Warning, common::Msg::None, "Error get Windows Dir!",
                "Scan INI files..."});
  return std::nullopt;
}

std::string Join(const std::string& dir, const std::string& name) {
  return !dir.empty() && dir.back() == '\\' ? dir + name : dir + "\\" + name;
}

// Lines ended by CR LF, LF or CR; a last line without its end counts too.
std::vector<std::string> SplitLines(std::string_view data) {
  std::vector<std::string> lines;
  std::string current;
  bool pending = false;
  for (size_t i = 0; i < data.size(); ++i) {
    const char c = static_cast<char>(data[i]);
    if (c == '\r' || c == '\n') {
      lines.push_back(current);
      current.clear();
      pending = false;
      if (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ++i;
    } else {
      current += c;
      pending = true;
    }
  }
  if (pending) lines.push_back(current);
  return lines;
}

// The system reads these files in the ANSI code page, or as UTF-16 when they begin with its
// byte order mark; they are written back the same way, untouched lines byte for byte.
constexpr std::string_view kUtf16Mark = "\xFF\xFE";

struct IniFile {
  bool utf16 = false;
  std::vector<std::string> lines;  // as stored: ANSI bytes, or UTF-8 for a UTF-16 file
};

IniFile ReadIniFile(const std::vector<uint8_t>& data) {
  const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
  IniFile file;
  if (bytes.substr(0, kUtf16Mark.size()) != kUtf16Mark) {
    file.lines = SplitLines(bytes);
    return file;
  }
  file.utf16 = true;
  std::u16string wide((bytes.size() - kUtf16Mark.size()) / 2, u'\0');
  for (size_t i = 0; i < wide.size(); ++i) {
    const auto low = static_cast<unsigned char>(bytes[2 + 2 * i]);
    const auto high = static_cast<unsigned char>(bytes[3 + 2 * i]);
    wide[i] = static_cast<char16_t>(low | high << 8);
  }
  file.lines = SplitLines(platform::Utf16ToUtf8(wide));
  return file;
}

// A stored line as text.
std::string LineText(platform::Platform& p, const IniFile& file, const std::string& line) {
  return file.utf16 ? line : p.files.AnsiCodePage().ToUtf8(line);
}

std::string EncodeUtf16(const std::string& text) {
  std::string out(kUtf16Mark);
  for (const char16_t unit : platform::Utf8ToUtf16(text)) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
  }
  return out;
}

}  // namespace

std::optional<IniListing> ListIniLines(platform::Platform& p, const std::string& fileName,
                                       common::Prompts& prompts) {
  auto dir = WindowsFolder(p, prompts);
  if (!dir) return std::nullopt;
  IniListing listing;
  const std::string path = Join(*dir, fileName);
  auto data = p.files.ReadAll(path);
  if (!data) {
    listing.rows.push_back({"Can not read " + path + "!", true});
    listing.notice = true;
    return listing;
  }
  const IniFile file = ReadIniFile(*data);
  for (const auto& raw : file.lines) {
    const std::string line = platform::AsciiLower(platform::TrimControls(LineText(p, file, raw)));
    if (platform::StartsWith(line, "load") || platform::StartsWith(line, "run") || platform::StartsWith(line, "device"))
      listing.rows.push_back({line, true});
    else if (platform::StartsWith(line, ";load") || platform::StartsWith(line, ";run") || platform::StartsWith(line, ";device"))
      listing.rows.push_back({line, false});
  }
  if (listing.rows.empty()) {
    listing.rows.push_back({kPlaceholder, true});
    listing.notice = true;
  }
  return listing;
}

std::optional<std::string> IniLineAfterCheck(const IniRow& row, bool tickedNow) {
  const bool commented = !row.line.empty() && row.line[0] == ';';
  if (tickedNow && commented) return row.line.substr(1);
  if (!tickedNow && !commented) return ";" + row.line;
  return std::nullopt;
}

bool ChangeIniLine(platform::Platform& p, const std::string& fileName, const std::string& oldLine,
                   const std::string& newLine, common::Prompts& prompts) {
  auto dir = WindowsFolder(p, prompts);
  if (!dir) return false;
  const std::string path = Join(*dir, fileName);
  auto data = p.files.ReadAll(path);
  if (!data) return false;
  const IniFile file = ReadIniFile(*data);
  // A line the file's code page cannot hold is not written at all, never with '?' for it.
  const auto stored = file.utf16 ? newLine : p.files.AnsiCodePage().FromUtf8(newLine);
  if (!stored) return false;
  std::string content;
  for (const auto& line : file.lines) {
    const bool changed = platform::EqualsNoCase(platform::TrimControls(LineText(p, file, line)), oldLine);
    content += changed ? *stored : line;
    content += "\r\n";
  }
  // Through the ".new" companion, replaced in one step: the file is never lost.
  return p.files.WriteAtomically(path, file.utf16 ? EncodeUtf16(content) : content);
}

}  // namespace morvanta::inspect
