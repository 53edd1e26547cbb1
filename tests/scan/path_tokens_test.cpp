/*
 * Tests how %%token%% placeholders expand into folder paths, how a scan's FolderCache keeps the
 * folders it first took, the root and program-files getters, and how command-line text is reduced
 * to a file that exists. Each fixture fills a FakeMachine with short, distinct folder values, so
 * an expanded string shows which getter filled it. ExpandPathTokens is called either on the
 * machine, which asks the getters on every call, or on a FolderCache, which keeps what it took.
 * ResolveCommandPath is called on the machine, whose fake files decide which candidate paths count
 * as present.
 */
#include "scan/path_tokens.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/environment.h"
#include "scan/system_folders.h"
#include "scan_fixture.h"

namespace morvanta::scan {
namespace {

using platform::RegValue;
namespace csidl = platform::csidl;

// Every folder, the user name and CommonFilesDir get a different value, so a wrong row in the
// token table shows up as a wrong folder in the result.
class PathTokensTest : public ::testing::Test {
 protected:
  PathTokensTest() {
    auto& folders = machine.Fake().folders;
    // The temp path is given with a trailing backslash, but every expectation reads "C:\\T", so
    // the expansion drops that backslash before "\\a.exe" is joined on.
    folders.SetTempPath("C:\\T\\");
    // The Windows folder is on D: so that %%root%% and %%rt%% expand to "D:", which no other value
    // in the table uses.
    folders.SetWindowsDirectory("D:\\WIN");
    folders.SetSystemDirectory("D:\\WIN\\sys32");
    const std::pair<int, const char*> special[] = {
        {csidl::Personal, "C:\\Pers"},       {csidl::Favorites, "C:\\Fav"},
        {csidl::Startup, "C:\\Stup"},        {csidl::StartMenu, "C:\\SM"},
        {csidl::DesktopDirectory, "C:\\Desk"}, {csidl::CommonStartMenu, "C:\\CSM"},
        {csidl::CommonStartup, "C:\\CStup"}, {csidl::Profile, "C:\\Prof"},
        {csidl::CommonPrograms, "C:\\CProg"}, {csidl::CommonDesktopDirectory, "C:\\CDesk"},
        {csidl::CommonAppData, "C:\\CApp"},  {csidl::AppData, "C:\\App"},
        {csidl::Templates, "C:\\Tmpl"},      {csidl::InternetCache, "C:\\Cache"},
        {csidl::Cookies, "C:\\Cook"},        {csidl::History, "C:\\Hist"},
    };
    for (const auto& s : special) folders.SetSpecialFolder(s.first, s.second);
    machine.Fake().system.SetUserName("Ann");
    // CommonFilesDir is read as a string value under the CurrentVersion key; other tests make it a
    // DWORD or delete the key to make it fail or go missing.
    machine.SetCurrentVersionValue("CommonFilesDir", RegValue::FromString("C:\\Common"));
  }
  // Passes the machine and not a FolderCache, so every call asks the fake again;
  // GettersAreAskedAfreshEachTime depends on this.
  std::string Expand(const std::string& text) { return ExpandPathTokens(machine.Get(), text); }

  testing::FakeMachine machine;
};

TEST_F(PathTokensTest, EveryTokenNamesItsFolder) {
  const std::pair<const char*, const char*> table[] = {
      {"%%WinTemp%%", "C:\\T"},
      {"%%PersonalFolder%%", "C:\\Pers"},
      {"%%user%%", "Ann"},
      {"%%User%%", "Ann"},
      {"%%FavoritesFolder%%", "C:\\Fav"},
      {"%%StartupFolder%%", "C:\\Stup"},
      {"%%StartmenuFolder%%", "C:\\SM"},
      {"%%DesktopFolder%%", "C:\\Desk"},
      {"%%CommonStartmenuFolder%%", "C:\\CSM"},
      {"%%CommonProgramsFolder%%", "C:\\CProg"},
      {"%%CommonStartupFolder%%", "C:\\CStup"},
      {"%%CommonDesktopdirectoryFolder%%", "C:\\CDesk"},
      {"%%CommonAppdataFolder%%", "C:\\CApp"},
      {"%%AppdataFolder%%", "C:\\App"},
      {"%%TemplatesFolder%%", "C:\\Tmpl"},
      {"%%InternetCacheFolder%%", "C:\\Cache"},
      {"%%CookiesFolder%%", "C:\\Cook"},
      {"%%HistoryFolder%%", "C:\\Hist"},
      {"%%ProfileFolder%%", "C:\\Prof"},
      {"%%CommonFilesFolder%%", "C:\\Common"},
      {"%%MyDocuments%%", "C:\\Pers"},
      {"%%root%%", "D:"},
      {"%%wt%%", "C:\\T"},
      {"%%pf%%", "C:\\Pers"},
      {"%%ff%%", "C:\\Fav"},
      {"%%sf%%", "C:\\Stup"},
      {"%%stf%%", "C:\\SM"},
      {"%%df%%", "C:\\Desk"},
      {"%%csf%%", "C:\\CSM"},  // the common start menu, not the common startup folder
      {"%%cpf%%", "C:\\CProg"},
      {"%%cdf%%", "C:\\CDesk"},
      {"%%caf%%", "C:\\CApp"},
      {"%%af%%", "C:\\App"},
      {"%%tf%%", "C:\\Tmpl"},
      {"%%icf%%", "C:\\Cache"},
      {"%%ckf%%", "C:\\Cook"},
      {"%%hf%%", "C:\\Hist"},
      {"%%prf%%", "C:\\Prof"},
      {"%%cff%%", "C:\\Common"},
      {"%%md%%", "C:\\Pers"},
      {"%%rt%%", "D:"},
  };
  // The length is checked first so that PathTokens()[i] stays in range; a new token needs a row at
  // the same position here.
  ASSERT_EQ(PathTokens().size(), std::size(table));
  for (size_t i = 0; i < std::size(table); ++i) {
    SCOPED_TRACE(table[i].first);
    // Row order matters as well as the values, because replacements run in table order over the
    // text built so far. There are 41 rows: %%CommonFilesFolder%% is row 20, %%wt%% is row 23 and
    // %%hf%% is row 37.
    EXPECT_STREQ(PathTokens()[i].token, table[i].first);
    EXPECT_EQ(Expand(std::string(table[i].first) + "\\a.exe"),
              std::string(table[i].second) + "\\a.exe");
  }
}

TEST_F(PathTokensTest, AScansFoldersAreTakenOnceAndKept) {
  FolderCache folders(machine.Get());
  EXPECT_EQ(ExpandPathTokens(folders, "%%wt%%\\a.exe"), "C:\\T\\a.exe");
  machine.Fake().folders.SetTempPath("C:\\Elsewhere\\");
  // %%WinTemp%% and %%wt%% share one cached value, so the temp path set after the first expansion
  // is not seen.
  EXPECT_EQ(ExpandPathTokens(folders, "%%WinTemp%%\\a.exe"), "C:\\T\\a.exe");  // as taken
  EXPECT_EQ(Expand("%%wt%%\\a.exe"), "C:\\Elsewhere\\a.exe");  // asked afresh without one
  // A failing getter stops the expansion with the cache as without it.
  machine.Fake().system.SetUserName("");
  FolderCache nameless(machine.Get());
  // An empty user name makes row 3 fail; the cached and uncached results must stop at the same
  // row.
  EXPECT_EQ(ExpandPathTokens(nameless, "%%user%%\\%%wt%%"), Expand("%%user%%\\%%wt%%"));
}

// Only exact-case tokens wrapped in double percent signs are replaced; the others pass through
// unchanged. Two tokens next to each other are both replaced.
TEST_F(PathTokensTest, TokensAreCaseSensitiveAndNeedTheDoublePercent) {
  const std::pair<const char*, const char*> cases[] = {
      {"%%wt%%\\a.exe", "C:\\T\\a.exe"},
      {"%%WinTemp%%\\a.exe", "C:\\T\\a.exe"},
      {"%%Wt%%\\a.exe", "%%Wt%%\\a.exe"},
      {"%%WINTEMP%%\\a.exe", "%%WINTEMP%%\\a.exe"},
      {"%%USER%%", "%%USER%%"},
      {"%wt%\\a.exe", "%wt%\\a.exe"},
      {"", ""},
      {"%%wt%%%%wt%%", "C:\\TC:\\T"},
      {"x%%af%%\\%%user%%\\%%rt%%", "xC:\\App\\Ann\\D:"},
  };
  for (const auto& c : cases) EXPECT_EQ(Expand(c.first), c.second) << c.first;
}

TEST_F(PathTokensTest, TokensApplyInTableOrderToTheResultSoFar) {
  // The user name is inserted before the short tokens are replaced, so a name that looks
  // like a later token is itself replaced.
  machine.Fake().system.SetUserName("%%wt%%");
  // Row 3 inserts "%%wt%%", and row 23 later replaces that text, giving "C:\\T\\x".
  EXPECT_EQ(Expand("%%user%%\\x"), "C:\\T\\x");
  // A folder that looks like an earlier token stays as inserted.
  machine.Fake().folders.SetSpecialFolder(csidl::History, "%%WinTemp%%");
  // Row 37 inserts "%%WinTemp%%" after row 1 has already run, so nothing replaces it.
  EXPECT_EQ(Expand("%%hf%%"), "%%WinTemp%%");
}

TEST_F(PathTokensTest, AFailingGetterStopsTheReplacementsThere) {
  // Common files is asked at row 20: rows before it are done, rows after it are not.
  machine.SetCurrentVersionValue("CommonFilesDir", RegValue::FromDword(7));
  EXPECT_EQ(Expand("%%WinTemp%%|%%ProfileFolder%%|%%CommonFilesFolder%%|%%md%%"),
            "C:\\T|C:\\Prof|%%CommonFilesFolder%%|%%md%%");
  // The user name fails at row 3.
  machine.SetCurrentVersionValue("CommonFilesDir", RegValue::FromString("C:\\Common"));
  machine.Fake().system.SetUserName("");
  // Rows 1 and 2 run before the failure at row 3; %%pf%%, row 24, is left unreplaced.
  EXPECT_EQ(Expand("%%pf%%|%%WinTemp%%|%%PersonalFolder%%"), "%%pf%%|C:\\T|C:\\Pers");
}

// An empty special folder or a deleted key gives empty text and does not stop the expansion:
// %%wt%%, which comes after both, is still replaced.
TEST_F(PathTokensTest, MissingFoldersExpandToEmptyText) {
  machine.Fake().folders.SetSpecialFolder(csidl::Cookies, "");
  machine.Fake().registry.DeleteKeyTree(platform::RegRoot::LocalMachine,
                                        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion");
  EXPECT_EQ(Expand("%%ckf%%\\a|%%cff%%\\b|%%wt%%"), "\\a|\\b|C:\\T");
}

TEST_F(PathTokensTest, GettersAreAskedAfreshEachTime) {
  EXPECT_EQ(Expand("%%wt%%"), "C:\\T");
  machine.Fake().folders.SetTempPath("E:\\Other\\");
  EXPECT_EQ(Expand("%%wt%%"), "E:\\Other");
}

// An absent or non-string ProgramFilesDir gives "". The root is the Windows folder's drive letter
// plus a colon, with its case kept. A UNC or empty Windows folder gives "" and not an error;
// "<error>" would show a failed getter.
TEST(SystemFolders, RootAndProgramFilesFolders) {
  testing::FakeMachine machine;
  auto& p = machine.Get();
  EXPECT_EQ(ProgramFilesFolder(p), "");
  machine.SetCurrentVersionValue("ProgramFilesDir", RegValue::FromString("C:\\Program Files"));
  EXPECT_EQ(ProgramFilesFolder(p), "C:\\Program Files");
  machine.SetCurrentVersionValue("ProgramFilesDir", RegValue::FromDword(1));
  EXPECT_EQ(ProgramFilesFolder(p), "");

  const std::pair<const char*, const char*> roots[] = {
      {"C:\\WINDOWS", "C:"}, {"q:\\", "q:"}, {"\\\\server\\win", ""}, {"", ""}};
  for (const auto& r : roots) {
    machine.Fake().folders.SetWindowsDirectory(r.first);
    EXPECT_EQ(GetFolder(p, FolderId::Root).value_or("<error>"), r.second) << r.first;
  }
}

class ResolveCommandPathTest : public ::testing::Test {
 protected:
  ResolveCommandPathTest() {
    machine.Fake().folders.SetWindowsDirectory("C:\\WINDOWS");
    machine.Fake().folders.SetSystemDirectory("C:\\WINDOWS\\System32");
    // The system folder exists as a folder, so bare file names can be looked up in it.
    machine.Fake().files.MakeFolders("C:\\WINDOWS\\System32");
  }
  std::string Resolve(const std::string& text) {
    return ResolveCommandPath(machine.Get(), text);
  }
  testing::FakeMachine machine;
};

TEST_F(ResolveCommandPathTest, CommandLinesReduceToAnExistingFile) {
  machine.PutProgram("C:\\WINDOWS\\System32\\x.exe");
  machine.PutProgram("C:\\WINDOWS\\w.exe");
  machine.PutProgram("C:\\Prog Files\\App\\app.exe");
  machine.PutProgram("C:\\dir\\x.dll");
  machine.PutProgram("C:\\dir\\file.exe");
  // Paths found through a variable or written in full come back in lower case. Bare names keep the
  // system or Windows folder's own case. A bare name followed by arguments resolves to nothing.
  const std::pair<const char*, const char*> cases[] = {
      // Variables: %systemroot% and %systemdir% name the system folder here.
      {"\"%SystemRoot%\\x.exe\" /s", "c:\\windows\\system32\\x.exe"},
      {"%SYSTEMDIR%\\x.exe", "c:\\windows\\system32\\x.exe"},
      {"%windir%\\w.exe -k run", "c:\\windows\\w.exe"},
      {"%WinRoot%\\w.exe", "c:\\windows\\w.exe"},
      // ... unless the environment's own meaning, the Windows folder, names a file.
      {"%systemroot%\\w.exe", "c:\\windows\\w.exe"},
      // Bare names: the system folder first (prefix kept as the platform writes it).
      {"x.exe", "C:\\WINDOWS\\System32\\x.exe"},
      {"W.EXE", "C:\\WINDOWS\\w.exe"},
      {"nothere.exe", ""},
      {"x.exe /switch", ""},
      // Quotes, arguments and switches after a path.
      {"\"C:\\Prog Files\\App\\app.exe\" --tray", "c:\\prog files\\app\\app.exe"},
      {"C:\\Prog Files\\App\\app.exe", "c:\\prog files\\app\\app.exe"},
      {"rundll32.exe c:\\dir\\x.dll,Entry", "c:\\dir\\x.dll"},
      {"rundll32.exe c:\\dir\\missing.dll,Entry", ""},
      // Running-object lines.
      {"Proc c:\\dir\\file.exe[0123456789abcdef0123456789abcdef][15]", "c:\\dir\\file.exe"},
      {"RegRun \"C:\\DIR\\FILE.EXE\" /min[d41d8][0]", "c:\\dir\\file.exe"},
      {"", ""},
      {"\"\"", ""},
      {":\\", ""},
      {"c:\\", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Resolve(c.first), c.second) << c.first;
}

// The forms Windows itself writes mean what the environment says, case and all: the
// Windows folder for %SystemRoot%, the user's folders for %APPDATA% and %TEMP%.
TEST_F(ResolveCommandPathTest, TheEnvironmentsVariablesNameTheirFolders) {
  // Here SystemRoot is set in the environment, so %SystemRoot%\\system32 is taken under the
  // Windows folder.
  auto& fake = machine.Fake();
  fake.system.SetEnvironmentValue("SystemRoot", "C:\\WINDOWS");
  fake.system.SetEnvironmentValue("ProgramFiles", "C:\\Program Files");
  fake.system.SetEnvironmentValue("APPDATA", "C:\\Users\\Ann\\AppData\\Roaming");
  fake.system.SetEnvironmentValue("TEMP", "C:\\Users\\Ann\\Temp");
  machine.PutProgram("C:\\WINDOWS\\System32\\notepad.exe");
  machine.PutProgram("C:\\WINDOWS\\System32\\svchost.exe");
  machine.PutProgram("C:\\Program Files\\My App\\x.exe");
  machine.PutProgram("C:\\Users\\Ann\\AppData\\Roaming\\upd\\svc.exe");
  machine.PutProgram("C:\\Users\\Ann\\Temp\\a.exe");
  const std::pair<const char*, const char*> cases[] = {
      {"%SystemRoot%\\system32\\notepad.exe", "c:\\windows\\system32\\notepad.exe"},
      {"%SystemRoot%\\system32\\svchost.exe -k netsvcs", "c:\\windows\\system32\\svchost.exe"},
      {"\"%ProgramFiles%\\My App\\x.exe\" -x", "c:\\program files\\my app\\x.exe"},
      {"%ProgramFiles%\\My App\\x.exe -x", "c:\\program files\\my app\\x.exe"},
      {"%appdata%\\upd\\svc.exe /run", "c:\\users\\ann\\appdata\\roaming\\upd\\svc.exe"},
      {"%TEMP%\\a.exe", "c:\\users\\ann\\temp\\a.exe"},
      // An unknown variable stays, and names nothing.
      {"%NoSuchVariable%\\a.exe", ""},
      {"%TEMP%\\missing.exe", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Resolve(c.first), c.second) << c.first;
}

// A service's value naming a variable this process's environment lacks: the machine's
// stored one names the folder, a REG_EXPAND_SZ one expanded first.
TEST_F(ResolveCommandPathTest, TheMachinesStoredVariablesNameTheirFolders) {
  auto& fake = machine.Fake();
  fake.system.SetEnvironmentValue("SystemRoot", "C:\\WINDOWS");
  // These values sit under the machine's stored environment key. MvAgent is REG_EXPAND_SZ, so its
  // %SystemRoot% is expanded with the process's C:\\WINDOWS. %mvagent% shows that variable names
  // match without regard to case.
  auto key = fake.registry.CreateKey(platform::RegRoot::LocalMachine, platform::kMachineEnvironmentKey);
  key->WriteValue("MvTools", platform::RegValue::FromString("C:\\Mv Tools"));
  key->WriteValue("MvAgent", platform::RegValue::FromString("%SystemRoot%\\Agent",
                                                            platform::RegType::ExpandString));
  machine.PutProgram("C:\\Mv Tools\\svc.exe");
  machine.PutProgram("C:\\WINDOWS\\Agent\\agent.exe");
  const std::pair<const char*, const char*> cases[] = {
      {"%MvTools%\\svc.exe -k group", "c:\\mv tools\\svc.exe"},
      {"\"%mvagent%\\agent.exe\" /run", "c:\\windows\\agent\\agent.exe"},
      {"%MvNone%\\svc.exe", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Resolve(c.first), c.second) << c.first;
}

TEST_F(ResolveCommandPathTest, PresenceCountsSmallUnreadableAndFolderPaths) {
  // A four-byte file is still present. A folder named like a program is not, and neither is an
  // empty path.
  machine.Fake().files.PutFile("C:\\small.exe", "tiny");  // exists: present, whatever its size
  machine.Fake().files.MakeFolders("C:\\folder.exe");
  EXPECT_EQ(Resolve("c:\\small.exe arg"), "c:\\small.exe");
  EXPECT_EQ(Resolve("c:\\folder.exe arg"), "");
  EXPECT_TRUE(IsFilePresent(machine.Fake().files, "C:\\small.exe"));
  EXPECT_FALSE(IsFilePresent(machine.Fake().files, "C:\\folder.exe"));
  EXPECT_FALSE(IsFilePresent(machine.Fake().files, "C:\\none.exe"));
  EXPECT_FALSE(IsFilePresent(machine.Fake().files, ""));
}

TEST_F(ResolveCommandPathTest, LongTrailingDecorationIsDroppedWithoutDeepRecursion) {
  machine.PutProgram("C:\\a.exe");
  // A thousand trailing characters are stripped to reach the path. A missing b.exe gives "" even
  // after all that stripping.
  EXPECT_EQ(Resolve("c:\\a.exe " + std::string(1000, 'x')), "c:\\a.exe");
  EXPECT_EQ(Resolve("c:\\b.exe " + std::string(500, 'x')), "");
}

TEST_F(ResolveCommandPathTest, AHugeValueIsCutToAPathsLengthAtOnce) {
  // Malware shapes its autostart values: a path followed by 60,000 characters, and one
  // behind 300 of them.
  machine.PutProgram("C:\\a.exe");
  EXPECT_EQ(Resolve("c:\\a.exe " + std::string(60000, 'x')), "c:\\a.exe");
  // The path is found both before 60,000 trailing characters and after 300 leading ones.
  EXPECT_EQ(Resolve(std::string(300, 'y') + " c:\\a.exe /s"), "c:\\a.exe");
  // A path longer than the plain form allows is found, behind its arguments too.
  std::string deep = "c:";
  // Six 61-character segments with "c:" and "\\x.exe" make 374 characters, longer than the 260 of
  // MAX_PATH.
  for (int i = 0; i < 6; ++i) deep += "\\" + std::string(60, static_cast<char>('d' + i));
  deep += "\\x.exe";
  machine.PutProgram(deep);
  EXPECT_EQ(Resolve(deep + " /run " + std::string(40000, 'z')), deep);
}

TEST_F(ResolveCommandPathTest, AQuoteInsideAVariableIsNoDeadEnd) {
  // Removing the quote forms "%windir%", whose expansion is longer than the text it
  // replaces; the path before it is still found.
  machine.PutProgram("C:\\dir\\file.exe");
  // Dropping the quote forms %windir%, which expands to text longer than itself; the path before
  // it is still returned.
  EXPECT_EQ(Resolve("c:\\dir\\file.exe %win\"dir%\\x"), "c:\\dir\\file.exe");
  EXPECT_EQ(Resolve("c:\\dir\\file.exe %windir%\\x"), "c:\\dir\\file.exe");
}

TEST_F(ResolveCommandPathTest, TrailingBlanksAndDotsAreNoPartOfThePath) {
  machine.PutProgram("C:\\dir\\file.exe");
  // Trailing dots and blanks are stripped, even inside quotes.
  const std::pair<const char*, const char*> cases[] = {
      {"c:\\dir\\file.exe.", "c:\\dir\\file.exe"},
      {"c:\\dir\\file.exe. .", "c:\\dir\\file.exe"},
      {"c:\\dir\\file.exe   ", "c:\\dir\\file.exe"},
      {"\"c:\\dir\\file.exe.\" /x", "c:\\dir\\file.exe"},
  };
  for (const auto& c : cases) EXPECT_EQ(Resolve(c.first), c.second) << c.first;
}

TEST_F(ResolveCommandPathTest, AFolderNamedLikeAVariableCannotMakeItLoop) {
  // The system folder's own value contains %systemroot%, so each expansion brings the variable
  // back. Resolution must still end, and it gives "".
  machine.Fake().folders.SetSystemDirectory("C:\\%systemroot%x");
  EXPECT_EQ(Resolve("%systemroot%\\y.exe"), "");
}

}  // namespace
}  // namespace morvanta::scan
