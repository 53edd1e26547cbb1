/*
 * Checks the text of a threat database against the rules its reader follows and returns each
 * problem with its line number. Linter splits the bytes into lines the way an editor numbers them.
 * It then checks every line's ending, length, encoding and control characters, and after that the
 * date line and the end line. Last, it walks the lines between them the way the scan's reading
 * loop does: section lines in their fixed order, then one entry line. Problems are collected in
 * the order found and then sorted by line.
 */
#include "scan/lint.h"
#include "platform/text.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

#include "database/threat_database.h"
#include "scan/entry_reader.h"
#include "scan/name_range.h"
#include "scan/path_tokens.h"

namespace morvanta::scan {
namespace {

using database::kDateLineLength;
using database::kEndLine;
using database::kMaxLineLength;

// None can only end the text's last line, because every other line stops at a CR or LF.
enum class Ending { CrLf, Lf, Cr, None };

// number counts from 1; text is a view into the caller's buffer without its line ending, so the
// buffer must outlive the Line.
struct Line {
  size_t number;
  std::string_view text;
  Ending ending;
};

// Lines as an editor numbers them: ended by CR LF, by a lone LF or by a lone CR.
std::vector<Line> SplitLines(std::string_view all) {
  // Trace of "a\r\nb\rc": "a" ends CrLf, "b" ends Cr and "c" ends None. Empty input gives no
  // lines, and text that ends in a line ending gives no empty last line.
  std::vector<Line> lines;
  size_t start = 0;
  while (start < all.size()) {
    const size_t stop = all.find_first_of("\r\n", start);
    if (stop == std::string_view::npos) {
      lines.push_back({lines.size() + 1, all.substr(start), Ending::None});
      break;
    }
    Ending ending = Ending::Lf;
    size_t next = stop + 1;
    if (all[stop] == '\r') {
      // A CR is joined with a following LF into one ending; a CR at the very end of the text
      // counts as a lone CR.
      const bool lf = next < all.size() && all[next] == '\n';
      ending = lf ? Ending::CrLf : Ending::Cr;
      if (lf) ++next;
    }
    lines.push_back({lines.size() + 1, all.substr(start, stop - start), ending});
    start = next;
  }
  return lines;
}

// A folder token as the templates write it: "%%" + name + "%%", one of the expander's.
bool IsFolderToken(std::string_view token) {
  // The comparison is exact, so a token differing from a known one only in letter case is not a
  // folder token.
  for (const PathToken& known : PathTokens())
    if (("%%" + std::string(token) + "%%") == known.token) return true;
  return false;
}

// The parser's section lines, in its order.
const std::array<SectionMarker, 4>& kSections = SectionMarkers();

// The section a line opens, as an index into kSections; -1 for other lines.
int SectionOf(std::string_view text) {
  // The first marker that starts the line wins; the text after the marker is not looked at here.
  for (size_t i = 0; i < kSections.size(); ++i) {
    if (platform::StartsWith(text, kSections[i].marker)) return static_cast<int>(i);
  }
  return -1;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

bool IsDigest(std::string_view text) {
  // Only lower-case hex is accepted, so a digest written in capitals is reported.
  return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

class Linter {
 public:
  // lines_ holds views into `all`, so the Linter must not outlive that text. Run moves problems_
  // out, so it is called once.
  explicit Linter(std::string_view all) : lines_(SplitLines(all)) {}

  std::vector<LintProblem> Run() {
    if (lines_.empty()) {
      Report(0, "empty text: a database starts with its date line and ends with \"_end\"");
      return std::move(problems_);
    }
    // Layout is checked on every line, including the date line, the end line and lines after an
    // early end line.
    for (const Line& line : lines_) CheckLayout(line);
    CheckDateLine(lines_.front());
    const size_t end = FindEndLine();
    CheckEntries(end);
    // The sort is stable, so the problems of one line keep the order the checks found them in:
    // layout first, then date, end and entry problems.
    std::stable_sort(problems_.begin(), problems_.end(),
                     [](const LintProblem& a, const LintProblem& b) { return a.line < b.line; });
    return std::move(problems_);
  }

 private:
  void Report(size_t line, std::string message) { problems_.push_back({line, std::move(message)}); }

  void CheckLayout(const Line& line) {
    switch (line.ending) {
      case Ending::CrLf:
        break;
      case Ending::Lf:
        Report(line.number, "line ends in LF without CR; lines end in CR LF");
        break;
      case Ending::Cr:
        Report(line.number, "line ends in CR without LF; lines end in CR LF");
        break;
      case Ending::None:
        Report(line.number, "last line has no CR LF; the reader loses it");
        break;
    }
    // The limit counts UTF-8 characters, not bytes, so a line of multi-byte characters may exceed
    // kMaxLineLength in bytes and still pass.
    const size_t characters = platform::Utf8Length(line.text);
    if (characters > kMaxLineLength) {
      Report(line.number, "line is " + std::to_string(characters) + " characters long; at most " +
                              std::to_string(kMaxLineLength) + " are read as one line");
    }
    if (!platform::IsValidUtf8(line.text)) {
      Report(line.number, "line is not UTF-8; each machine reads it in its own ANSI code page");
    }
    // Only the first control character of a line is reported. CR and LF never appear here because
    // SplitLines cut at them, but a tab (0x09) does.
    for (size_t i = 0; i < line.text.size(); ++i) {
      const auto c = static_cast<unsigned char>(line.text[i]);
      if (c < 0x20 || c == 0x7F) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", c);
        Report(line.number,
               std::string("control character ") + hex + " at column " + std::to_string(i + 1));
        break;
      }
    }
  }

  void CheckDateLine(const Line& line) {
    // This length is in bytes, unlike the character count used for the general line limit.
    if (line.text.size() != kDateLineLength) {
      Report(line.number, "date line must be " + std::to_string(kDateLineLength) +
                              " characters, not " + std::to_string(line.text.size()));
    }
    // The update reads its partial-update counter from the text after ", Upd ".
    constexpr std::string_view kUpd = ", Upd ";
    const size_t at = line.text.find(kUpd);
    if (at == std::string_view::npos) return;
    std::string counter;
    std::string_view rest = line.text.substr(at);
    // Further ", Upd " markers, spaces and dots are dropped and everything else is kept. So ", Upd
    // 1.234 " yields "1234", which passes, while ", Upd 12a" yields "12a" and ", Upd " alone
    // yields an empty counter; both are reported.
    while (!rest.empty()) {
      if (platform::StartsWith(rest, kUpd)) {
        rest.remove_prefix(kUpd.size());
        continue;
      }
      if (rest.front() != ' ' && rest.front() != '.') counter += rest.front();
      rest.remove_prefix(1);
    }
    if (counter.empty() ||
        !std::all_of(counter.begin(), counter.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      Report(line.number, "update number after \", Upd \" must be a decimal number");
    }
  }

  // Index of the line the reader stops at: the first "_end" after the date line, or the
  // last line. Reports a missing end line and lines hidden behind an early one.
  size_t FindEndLine() {
    // Run has already returned on empty input, so lines_ holds at least one line here.
    const size_t last = lines_.size() - 1;
    // The search starts at 1: the date line is never taken as the end line.
    for (size_t i = 1; i < lines_.size(); ++i) {
      if (lines_[i].text != kEndLine) continue;
      if (i != last) {
        // Example: with 10 lines and "_end" at index 7, last is 9 and the message says 2 lines are
        // never read.
        Report(lines_[i].number, "end line \"_end\" before the last line: the " +
                                     std::to_string(last - i) + " lines after it are never read");
      }
      return i;
    }
    Report(lines_[last].number, "the last line must be the end line \"_end\"");
    // Without an end line the reader returns "_end" for the last line with its CR LF, so
    // that line is lost as well; still check it, it is meant as an entry.
    return lines_.size();
  }

  // Follows the scan's reading loop: up to one line of each section kind, in their order,
  // then an entry line.
  void CheckEntries(size_t end) {
    // Index 0 is the date line. hasBase carries over from one entry to the next: it takes the
    // namesRoot flag of the last section line read, so a [Start] line clears it.
    size_t i = 1;
    bool hasBase = false;
    while (i < end) {
      int previous = -1;
      // Each kind is tried once, in order, against the current line, so only lines in that order
      // are consumed together. [Start] then [Win32Root] are both taken, but [Win32Root] then
      // [Start] leaves [Start] for the check below.
      for (int kind = 0; kind < static_cast<int>(kSections.size()) && i < end; ++kind) {
        const Line& line = lines_[i];
        if (!platform::StartsWith(line.text, kSections[kind].marker)) continue;
        CheckSectionLine(line, kind);
        hasBase = kSections[kind].namesRoot;
        previous = kind;
        ++i;
      }
      // Section lines that run into the end line leave nothing to read as their entry.
      if (i >= end) {
        if (previous >= 0) {
          Report(lines_[i - 1].number,
                 "section line must be followed by an entry line; the end line would be "
                 "read as an entry");
        }
        return;
      }
      const Line& line = lines_[i];
      // A section line still here repeats or comes before the kind just read, for example
      // [Win32Root] after [System32Root]. The reader takes it as an entry, so it is reported
      // instead of being checked as one.
      const int out = SectionOf(line.text);
      if (out >= 0) {
        Report(
            line.number,
            "section line " + std::string(kSections[out].marker) + " directly after " +
                std::string(previous >= 0 ? kSections[previous].marker : "the same section kind") +
                " is read as an entry line; section lines may only follow "
                "each other in the order [Start], [Win32Root], "
                "[System32Root], [ProgramFiles32Root]");
      } else {
        CheckEntry(line, hasBase);
      }
      // The entry ends this pass; the next pass may read section lines again.
      ++i;
    }
  }

  void CheckSectionLine(const Line& line, int kind) {
    const SectionMarker& section = kSections[kind];
    // The marker itself is skipped; only the text after it is checked.
    std::string_view rest = line.text.substr(std::string_view(section.marker).size());
    if (!section.namesRoot) {
      if (!rest.empty()) Report(line.number, "text after [Start] is ignored");
      return;
    }
    // "[Win32Root]" alone passes, while "[Win32Root]x" is reported.
    if (!rest.empty() && rest.front() != '\\') {
      Report(line.number, "text after " + std::string(section.marker) +
                              " is appended to a folder and must begin with a backslash");
    }
    if (rest.find("%%") != std::string_view::npos) {
      Report(line.number, "folder tokens are not expanded in section lines");
    }
  }

  void CheckEntry(const Line& line, bool hasBase) {
    // The reading loop removes every "/0/" before the line is parsed.
    std::string text(line.text);
    // Each search restarts from the front, so "/0//0/" shrinks to nothing and "/0//0/[x]:C:\a"
    // becomes "[x]:C:\a". line.text keeps the unstripped form for the empty-line message.
    for (size_t at; (at = text.find("/0/")) != std::string::npos;) text.erase(at, 3);
    std::string_view rest = text;
    const size_t n = line.number;
    if (rest.empty()) {
      Report(n, line.text.empty() ? "empty line: it is read as an entry"
                                  : "entry holds nothing besides \"/0/\"");
      return;
    }

    bool hasDigest = false;
    // A bad digest is reported but the check goes on, so the rest of the entry is still examined.
    if (rest.front() == '/') {
      const size_t close = rest.find('/', 1);
      if (close == std::string_view::npos) {
        Report(n, "digest prefix has no closing \"/\"");
        return;
      }
      if (!IsDigest(rest.substr(1, close - 1))) {
        Report(n, "digest must be 32 lower-case hex digits");
      }
      hasDigest = true;
      rest.remove_prefix(close + 1);
    }

    if (rest.empty() || rest.front() != '[') {
      Report(n, "entry must begin with the threat name in brackets, \"[name]\"");
      return;
    }
    const size_t close = rest.find(']');
    if (close == std::string_view::npos) {
      Report(n, "threat name has no closing \"]\"");
      return;
    }
    const std::string_view name = rest.substr(1, close - 1);
    if (name.find(':') != std::string_view::npos) {
      Report(n, "threat name must not contain \":\": the path is taken from the first \":\"");
      return;
    }
    const std::string_view after = rest.substr(close + 1);

    // "::" anywhere in the stripped line makes a digest entry, whose only valid form is "/" + 32
    // hex + "/" + "[name]::".
    if (text.find("::") != std::string::npos) {
      if (after != "::") {
        Report(n, "\"::\" makes a digest entry; it must follow the threat name and end the line");
      }
      if (!hasDigest) Report(n, "digest entry needs a digest: \"/\", 32 hex digits, \"/\"");
      if (name.empty()) Report(n, "digest entry needs a threat name");
      return;
    }

    // Any other entry is "[name]:" followed by a path.
    if (after.empty() || after.front() != ':') {
      Report(n, "threat name must be followed by \":\" and the path");
      return;
    }
    std::string_view target = after.substr(1);
    while (!target.empty() && target.back() == ' ') target.remove_suffix(1);
    if (target.empty()) {
      Report(n, "entry has no path");
      return;
    }

    // A folder entry ends in exactly one doubled backslash: "C:\Tools\\" names "C:\Tools",
    // "C:\a\\b\\" is reported because the folder would end at "C:\a", and "C:\a\" is reported for
    // its single backslash.
    if (target.back() == '\\') {
      const size_t twin = target.find("\\\\");
      if (!platform::EndsWith(target, "\\\\")) {
        Report(n, "folder entry must end in a double backslash");
        return;
      }
      if (twin != target.size() - 2) {
        Report(n,
               "folder entry may hold a double backslash only at its end: the folder "
               "ends at the first one");
        return;
      }
      const std::string_view folder = target.substr(0, twin);
      // A path of just "\\" names no folder at all.
      if (folder.empty()) {
        Report(n, hasBase ? "folder entry names no folder: it would flag the section's folder"
                          : "folder entry names no folder");
        return;
      }
      CheckPath(n, folder, hasBase);
      return;
    }
    if (target.find("\\\\") != std::string_view::npos) {
      Report(n, "double backslash inside a file path");
    }
    CheckPath(n, target, hasBase);
  }

  // A path is checked in three steps: the size of any name range, each %%token%% pair, and whether
  // the path is absolute or relative as its section requires.
  void CheckPath(size_t n, std::string_view path, bool hasBase) {
    CheckRange(n, std::string(path));
    size_t pos = 0;
    // Tokens are taken in pairs from the left, so "%%A%%\x%%B%%" checks A and B, and a lone
    // trailing "%%" stops the check with one report.
    while ((pos = path.find("%%", pos)) != std::string_view::npos) {
      const size_t close = path.find("%%", pos + 2);
      if (close == std::string_view::npos) {
        Report(n, "unpaired \"%%\"");
        return;
      }
      const std::string_view token = path.substr(pos + 2, close - pos - 2);
      if (!IsFolderToken(token)) {
        Report(n, "unknown folder token " + Quoted("%%" + std::string(token) + "%%") +
                      " (tokens are case-sensitive)");
      }
      pos = close + 2;
    }
    // A drive is a single ASCII letter followed by ":", and a path counts as absolute when it
    // begins with a token or a drive.
    const bool drive = path.size() >= 2 && path[1] == ':' &&
                       ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    const bool absolute = platform::StartsWith(path, "%%") || drive;
    if (hasBase) {
      if (absolute) {
        Report(n, "path below a root section line must be relative to the section's folder");
      } else if (path.front() == '\\') {
        Report(n, "path below a root section line must not begin with a backslash");
      }
    } else if (!absolute) {
      Report(n, "path outside a root section must begin with a folder token or a drive");
    }
  }

  // A range's names are each a file test in every scan: a line may make only so many.
  void CheckRange(size_t n, const std::string& path) {
    if (!platform::Contains(platform::FileNamePart(path), "??")) return;
    const auto names = NameRangeSize(path);
    if (!names) {
      Report(n, "range bound does not fit a 32-bit number: the range makes no names");
    } else if (*names > kMaxRangeNames) {
      Report(n, "range makes " + std::to_string(*names) + " names; at most " +
                    std::to_string(kMaxRangeNames) + " are allowed in one line");
    }
  }

  std::vector<Line> lines_;
  std::vector<LintProblem> problems_;
};

}  // namespace

// The bytes are viewed, not copied. The problems returned hold their own strings, so the buffer
// only needs to last for this call.
std::vector<LintProblem> LintDatabaseText(const uint8_t* text, size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(text), size);
  return Linter(all).Run();
}

}  // namespace morvanta::scan
