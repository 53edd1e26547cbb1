/*
 * Runs the database checker over texts built in memory. A database that uses every accepted line
 * form must give no problems, and each malformed text must give, as its first problem, the
 * expected line number and a message containing the expected fragment. Database wraps entry lines
 * in a date line and an "_end" line joined by CR LF, so each case varies only the lines it is
 * about, and ExpectFirstProblem checks just the first reported problem of a case. A last test
 * feeds bytes that are no database at all and only requires that the checker finishes and reports
 * something.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scan/lint.h"
#include "test_util.h"

namespace morvanta::database {
namespace {

using scan::LintDatabaseText;
using scan::LintProblem;

using testing::CrLf;
using testing::DateLine;

// A digest in the accepted form: 32 lower-case hex digits.
const std::string kDigest = "44d88612fea8a8f36de82e1278abb02f";

// The length comes from size(), so every byte of the string is checked, including NUL bytes and
// bytes that are not UTF-8.
std::vector<LintProblem> Lint(const std::string& text) {
  return LintDatabaseText(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Joins the problems as "line: message" lines; an empty result means no problems, and the text is
// printed with failed expectations.
std::string Describe(const std::vector<LintProblem>& problems) {
  std::string all;
  for (const auto& p : problems) all += std::to_string(p.line) + ": " + p.message + "\n";
  return all;
}

// A database with these lines between its date line and its end line.
std::string Database(const std::vector<std::string>& entries) {
  std::vector<std::string> lines = {DateLine('2')};
  lines.insert(lines.end(), entries.begin(), entries.end());
  // The end line closes every database built here.
  lines.push_back("_end");
  // CrLf puts CR LF after every line, the last one included.
  return CrLf(lines);
}

// The range line counts as exactly at the limit of 10000 names, so it guards the upper bound of
// the count from the inside.
TEST(Lint, AcceptsEveryLineForm) {
  const std::string text = Database({
      "/" + kDigest + "/[Test.Digest]::",
      "/" + kDigest + "/[Test.File]:%%DesktopFolder%%\\eicar.com",
      "[Test.Folder]:%%wt%%\\eicar-test\\\\",
      "/0/[Worm.Root]:%%root%%\\explorer.exe",
      "[Worm.Drive]:C:\\x.exe",
      "[Start]",
      "[Win32Root]",
      "[]:msblast.exe",
      "[Worm.Sub]:sub\\\\",
      "[Win32Root]\\system",
      "[Worm.Pattern]:wink&abc!.exe!",
      "[Start]",
      "[Win32Root]\\a",
      "[System32Root]\\b",
      "[ProgramFiles32Root]\\c",
      "[Worm.Trailing]:x.exe   ",
      "[Worm.Range]:x??a0?e2500?.dll",  // 4 letters of 2500 numbers: as many as allowed
  });
  // Comparing text, not a count, makes a failure print each unexpected problem.
  EXPECT_EQ(Describe(Lint(text)), "");
}

// One malformed text, the line of its first problem and part of that problem's message.
struct Case {
  const char* name;
  std::string text;
  // Lines count from 1; 0 is used for a problem with the text as a whole.
  size_t line;
  const char* message;  // a part of the first problem's message
};

// Only the first problem is checked, because one fault can make later lines report problems too.
void ExpectFirstProblem(const Case& c) {
  SCOPED_TRACE(c.name);
  const auto problems = Lint(c.text);
  // Stops the case before problems[0] is read when the checker reported nothing.
  ASSERT_FALSE(problems.empty());
  EXPECT_EQ(problems[0].line, c.line) << Describe(problems);
  EXPECT_NE(problems[0].message.find(c.message), std::string::npos) << Describe(problems);
}

// Joins times copies of text; used for lines whose length in characters differs from their length
// in bytes.
std::string Repeat(const std::string& text, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += text;
  return out;
}

// The "[X]:%%wt%%\" prefix is 11 characters and ".exe" is 4, so 240 more characters make 11 + 240
// + 4 = 255, one over the limit, whether those characters take one byte or two.
TEST(Lint, ReportsLayoutProblems) {
  const std::string good = Database({"[X]:%%wt%%\\a.exe"});
  const Case cases[] = {
      {"empty text", "", 0, "empty text"},
      {"short date line", CrLf({"2026-01-12", "_end"}), 1,
       "date line must be 33 characters, not 10"},
      {"update number", CrLf({"Threat database 2026-01-12, Upd x", "_end"}), 1, "update number"},
      {"LF alone", DateLine('2') + "\r\n[X]:%%wt%%\\a.exe\n_end\r\n", 2, "LF without CR"},
      {"CR alone", DateLine('2') + "\r\n[X]:%%wt%%\\a.exe\r_end\r\n", 2, "CR without LF"},
      {"no CR LF at the end", good.substr(0, good.size() - 2), 3, "no CR LF"},
      {"no end line", CrLf({DateLine('2'), "[X]:%%wt%%\\a.exe"}), 2, "end line \"_end\""},
      {"end line early", Database({"_end", "[X]:%%wt%%\\a.exe"}), 2, "never read"},
      {"long line", Database({"[X]:%%wt%%\\" + std::string(240, 'a') + ".exe"}), 2,
       "255 characters long; at most 254"},
      {"long in characters, not bytes", Database({"[X]:%%wt%%\\" + Repeat("ж", 240) + ".exe"}), 2,
       "255 characters long; at most 254"},
      {"not UTF-8", Database({"[X]:%%wt%%\\M\xFCller.exe"}), 2, "line is not UTF-8"},
      {"control character", Database({"[X]:%%wt%%\\a\t.exe"}), 2, "control character 0x09"},
      {"empty line", Database({""}), 2, "empty line"},
  };
  // With 239 Cyrillic characters the line is 254 characters long, which is allowed even though it
  // takes more than 254 bytes.
  for (const auto& c : cases) ExpectFirstProblem(c);
  // 254 characters of Cyrillic are 500 bytes, and one line.
  EXPECT_TRUE(Lint(Database({"[X]:%%wt%%\\" + Repeat("ж", 239) + ".exe"})).empty());
}

// Section lines such as [Start] and [Win32Root] must come in order, at most once each, with any
// rest starting with a backslash and holding no folder token, and an entry line must follow them.
TEST(Lint, ReportsSectionProblems) {
  const Case cases[] = {
      {"text after [Start]", Database({"[Start] here", "[X]:%%wt%%\\a.exe"}), 2,
       "text after [Start]"},
      {"rest without backslash", Database({"[Win32Root]system", "[]:a.exe"}), 2,
       "must begin with a backslash"},
      {"token in a root line", Database({"[Win32Root]\\%%wt%%", "[]:a.exe"}), 2, "not expanded"},
      {"out of order", Database({"[System32Root]", "[Win32Root]", "[]:a.exe"}), 3,
       "is read as an entry line"},
      {"twice", Database({"[Start]", "[Start]", "[X]:%%wt%%\\a.exe"}), 3,
       "is read as an entry line"},
      {"before the end line", Database({"[X]:%%wt%%\\a.exe", "[Win32Root]"}), 3,
       "must be followed by an entry line"},
  };
  // A section line that breaks the order is treated as an entry line and reported as such.
  for (const auto& c : cases) ExpectFirstProblem(c);
}

// Entry lines: digest form, bracketed threat name, colon, path, folder tokens, backslash rules for
// folders and files inside or outside a section, and the limits on a numbered range of names.
TEST(Lint, ReportsEntryProblems) {
  const Case cases[] = {
      {"digest in capitals", Database({"/44D88612FEA8A8F36DE82E1278ABB02F/[X]::"}), 2,
       "digest must be 32 lower-case hex digits"},
      {"short digest", Database({"/44d8/[X]::"}), 2, "digest must be 32 lower-case hex digits"},
      {"digest not closed", Database({"/" + kDigest + "[X]::"}), 2, "no closing \"/\""},
      {"digest entry without digest", Database({"[X]::"}), 2, "needs a digest"},
      {"digest entry without name", Database({"/" + kDigest + "/[]::"}), 2, "needs a threat name"},
      {"text after ::", Database({"/" + kDigest + "/[X]::x.exe"}), 2, "end the line"},
      {"no brackets", Database({"%%wt%%\\a.exe"}), 2, "threat name in brackets"},
      {"bracket not closed", Database({"[X:%%wt%%\\a.exe"}), 2, "no closing \"]\""},
      {"colon in name", Database({"[X:Y]:%%wt%%\\a.exe"}), 2, "must not contain \":\""},
      {"no colon", Database({"[X]%%wt%%\\a.exe"}), 2, "followed by \":\""},
      {"no path", Database({"[X]:  "}), 2, "no path"},
      {"folder with one backslash", Database({"[X]:%%wt%%\\sub\\"}), 2, "double backslash"},
      {"folder with two double backslashes", Database({"[X]:%%wt%%\\\\sub\\\\"}), 2,
       "only at its end"},
      {"folder naming the section's folder", Database({"[Win32Root]", "[X]:\\\\"}), 3,
       "section's folder"},
      {"double backslash in a file path", Database({"[X]:%%wt%%\\\\a.exe"}), 2,
       "double backslash inside"},
      {"unknown token", Database({"[X]:%%WINTEMP%%\\a.exe"}), 2, "unknown folder token"},
      {"unpaired token", Database({"[X]:%%wt\\a.exe"}), 2, "unpaired"},
      {"relative path outside a section", Database({"[X]:a.exe"}), 2,
       "begin with a folder token or a drive"},
      {"full path inside a section", Database({"[System32Root]", "[X]:%%wt%%\\a.exe"}), 3,
       "relative to the section's folder"},
      {"leading backslash inside a section", Database({"[System32Root]", "[X]:\\a.exe"}), 3,
       "must not begin with a backslash"},
      {"only /0/", Database({"/0/"}), 2, "nothing besides"},
      {"range of too many names", Database({"[X]:%%wt%%\\x??a1?z2147483647?.dll"}), 2,
       "range makes 53687091150 names; at most 10000"},
      {"range just too large", Database({"[X]:%%wt%%\\x??0?10001?.dll"}), 2, "range makes 10001 names"},
      {"range bound too large", Database({"[X]:%%wt%%\\x??1?99999999999?.dll"}), 2,
       "does not fit a 32-bit number"},
  };
  // The two range cases around 10000 guard the name limit from the outside, and the 11-digit bound
  // checks that a bound larger than 32 bits is reported instead of wrapping.
  for (const auto& c : cases) ExpectFirstProblem(c);
}

// Whatever the bytes, the checks end and report something for a text that is not a
// database.
TEST(Lint, SurvivesBinaryInput) {
  // 4096 bytes from (i * 7919) & 0xFF give a spread of byte values with no layout at all.
  std::string bytes;
  for (int i = 0; i < 4096; ++i) bytes += static_cast<char>((i * 7919) & 0xFF);
  // Only checks that the checker returns and reports something; how many problems it finds does
  // not matter.
  EXPECT_FALSE(Lint(bytes).empty());
}

}  // namespace
}  // namespace morvanta::database
