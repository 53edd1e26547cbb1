/*
 * Contract tests of the shell layer's shortcut reading: a link the machine creates must resolve to
 * its exact target, while a plain file or a missing path resolves to nothing. The second test runs
 * a table of links and targets outside ASCII and near MAX_PATH, each expecting either a made link
 * with its target or a refusal.
 */
#include "contract_test.h"
#include "platform/text.h"
#include "test_paths.h"

namespace morvanta::testing {
namespace {

MORVANTA_CONTRACT_SUITE(ShellContract);

TEST_P(ShellContract, ShortcutsResolveToTheirTarget) {
  auto p = P();
  const std::string target = M().HelperPath("sleeper.exe");
  const std::string link = M().ScratchPath("Sleeper.lnk");
  ASSERT_TRUE(M().CreateShortcut(link, target));
  auto resolved = p.shell.ShortcutTarget(link);
  ASSERT_TRUE(resolved);
  // Compared without regard to case, since the resolved path may be written in another letter
  // case.
  EXPECT_TRUE(platform::EqualsNoCase(*resolved, target)) << *resolved;

  // An existing file that is not a shortcut must yield no target.
  ASSERT_TRUE(p.files.WriteAll(M().ScratchPath("desktop.ini"), "[.ShellClassInfo]\r\n"));
  EXPECT_FALSE(p.shell.ShortcutTarget(M().ScratchPath("desktop.ini")));
  EXPECT_FALSE(p.shell.ShortcutTarget(M().ScratchPath("missing.lnk")));
}

// Links named outside ASCII, and beyond MAX_PATH, to targets so named, up to the longest
// target a link holds: MAX_PATH less the NUL, in UTF-16 code units.
TEST_P(ShellContract, ShortcutsHoldTargetsOutsideAsciiUpToMaxPath) {
  auto p = P();
  const std::string exe = "\xD0\xBF\xD0\xBB\xD0\xBE\xD1\x85\xD0\xBE\xD0\xB9 "
                          "\xF0\x9F\x98\x80.exe";  // плохой 😀.exe
  struct Case {
    std::string link;
    std::string target;
    bool made;
  } cases[] = {
      {M().ScratchPath("\xD0\xAF\xD1\x80\xD0\xBB\xD1\x8B\xD0\xBA.lnk"),  // Ярлык.lnk
       M().ScratchPath("\xD0\x9F\xD1\x91\xD1\x82\xD1\x80 \xE6\xAD\xA3\xE5\xB8\xB8\\" + exe), true},
      {M().ScratchPath("fits.lnk"), PathOfUnits(M().ScratchPath("fits"), 259, exe), true},
      {M().ScratchPath("over.lnk"), PathOfUnits(M().ScratchPath("over"), 260, exe), false},
      {PathOfUnits(M().ScratchPath("far"), 300, "far.lnk"), M().HelperPath("sleeper.exe"), true},
  };
  for (const auto& c : cases) {
    for (const std::string& path : {c.link, c.target})
      ASSERT_TRUE(MakeParents(p.files, M().Scratch(), path)) << path;
    // The stub is written only when the target is absent, so the helper program is never
    // overwritten.
    ASSERT_TRUE(p.files.FileExists(c.target) || p.files.WriteAll(c.target, "MZ")) << c.target;
    EXPECT_EQ(M().CreateShortcut(c.link, c.target), c.made) << Units(c.target) << " units";
    // A refused link resolves to nothing, which value_or turns into the empty string expected.
    EXPECT_EQ(p.shell.ShortcutTarget(c.link).value_or(""), c.made ? c.target : "") << c.link;
  }
}

}  // namespace
}  // namespace morvanta::testing
