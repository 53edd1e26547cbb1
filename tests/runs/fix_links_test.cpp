// The fix never deletes through a link, on every machine: links planted by a worm in its
// folder, a flagged name that is a link, and folders swapped for links between the scan and
// the fix. What the links lead to stays, and the fix says what it left and why.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "contract_test.h"
#include "platform/text.h"
#include "results_page.h"

namespace morvanta::runs {
namespace {

MORVANTA_CONTRACT_SUITE(FixThroughLinksOnMachine);

constexpr char kLeadsElsewhere[] = "the path leads elsewhere: ";

// What the fix says of a path it left: the reason in the result, the same in the log line.
std::optional<std::string> WhyLeft(Page& page, const FixResult& result, const std::string& path) {
  for (const NotRemoved& left : result.notRemoved) {
    if (!platform::EqualsNoCase(left.path, path)) continue;
    EXPECT_TRUE(page.Logged(": Not removed, " + left.why + " " + path)) << left.why;
    return left.why;
  }
  return std::nullopt;
}

struct Scenario {
  const char* name;
  std::vector<std::string> folders;                          // made first, in order
  std::vector<std::pair<std::string, std::string>> files;    // path, content
  std::function<bool(testing::Machine&)> before;             // links made before the scan
  std::vector<std::string> entries;                          // the database's, "@" the scratch
  std::function<bool(testing::Machine&)> swap;               // after the scan, before the fix
  std::string left;                                          // the path the fix leaves
  std::vector<std::string> reasons;                          // after kLeadsElsewhere; "@" too
  std::vector<std::pair<std::string, std::string>> survive;  // path, content
  std::vector<std::string> foldersSurvive;
  size_t failed;  // files not removed
};

std::string At(testing::Machine& m, const std::string& text) {
  std::string out = text;
  for (size_t at = out.find('@'); at != std::string::npos; at = out.find('@', at + 1)) {
    out.replace(at, 1, m.Scratch());
    at += m.Scratch().size() - 1;
  }
  return out;
}

// Swaps a folder of the scan for a link to another: its files go, then the folder.
bool SwapForLink(testing::Machine& m, const std::string& folder, const std::string& target) {
  auto& files = m.Get().files;
  if (!testing::DeleteTree(files, m.ScratchPath(folder))) return false;
  return m.MakeFolderLink(m.ScratchPath(folder), m.ScratchPath(target));
}

TEST_P(FixThroughLinksOnMachine, WhatALinkLeadsToStaysAndTheFixSaysWhy) {
  const std::string itself = "it is a link";
  const Scenario scenarios[] = {
      {"a link to a file inside a flagged folder",
       {"victim", "badfolder"},
       {{"victim\\vfile.txt", "the user's file"}, {"badfolder\\worm.exe", "worm"}},
       [](testing::Machine& m) {
         return m.MakeFileLink(m.ScratchPath("badfolder\\flink.txt"),
                               m.ScratchPath("victim\\vfile.txt"));
       },
       {"[Worm.Dir]:@\\badfolder\\\\"},
       nullptr,
       "@\\badfolder\\flink.txt",
       // Windows marks the link; Wine shows the file it leads to.
       {itself, "it opens @\\victim\\vfile.txt"},
       {{"victim\\vfile.txt", "the user's file"}},
       {"victim", "badfolder"},
       1},
      {"a flagged name that is a link to a file",
       {"victim2", "plant"},
       {{"victim2\\precious.exe", "the user's program"}},
       [](testing::Machine& m) {
         return m.MakeFileLink(m.ScratchPath("plant\\evil.exe"),
                               m.ScratchPath("victim2\\precious.exe"));
       },
       {"/0/[Worm.Link]:@\\plant\\evil.exe"},
       nullptr,
       "@\\plant\\evil.exe",
       {itself, "it opens @\\victim2\\precious.exe"},
       {{"victim2\\precious.exe", "the user's program"}},
       {},
       1},
      {"a folder above a flagged file swapped for a link",
       {"case", "case\\swap", "case\\swap\\p", "important"},
       {{"case\\swap\\p\\bad.exe", "worm"}, {"important\\bad.exe", "the user's bad.exe"}},
       nullptr,
       {"/0/[Worm.Swap]:@\\case\\swap\\p\\bad.exe"},
       [](testing::Machine& m) { return SwapForLink(m, "case\\swap\\p", "important"); },
       "@\\case\\swap\\p\\bad.exe",
       {"@\\case\\swap\\p is a link"},
       {{"important\\bad.exe", "the user's bad.exe"}},
       {"important"},
       1},
      {"a folder above a flagged folder swapped for a link",
       {"q", "q\\flagged", "important2", "important2\\flagged"},
       {{"q\\flagged\\x.txt", "worm"}, {"important2\\flagged\\x.txt", "the user's x.txt"}},
       nullptr,
       {"[Worm.Dir]:@\\q\\flagged\\\\"},
       [](testing::Machine& m) { return SwapForLink(m, "q", "important2"); },
       "@\\q\\flagged",
       {"@\\q is a link"},
       {{"important2\\flagged\\x.txt", "the user's x.txt"}},
       {"important2\\flagged"},
       1},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    auto p = P();
    for (const auto& folder : s.folders)
      ASSERT_TRUE(p.files.CreateDirectory(M().ScratchPath(folder))) << folder;
    for (const auto& [path, content] : s.files)
      ASSERT_TRUE(p.files.WriteAll(M().ScratchPath(path), content)) << path;
    if (s.before) {
      ASSERT_TRUE(s.before(M()));
    }
    Page page(M());
    std::vector<std::string> entries;
    for (const auto& e : s.entries) entries.push_back(At(M(), e));
    page.QuickScan(entries);
    ASSERT_TRUE(page.Session().Scan().Alerts().IsAlertPath(At(M(), s.left)) ||
                page.Session().Scan().Alerts().IndexOf(At(M(), s.left)));
    if (s.swap) {
      ASSERT_TRUE(s.swap(M()));
    }
    const FixResult result = page.Fix();
    for (const auto& [path, content] : s.survive) {
      const auto bytes = p.files.ReadAll(M().ScratchPath(path));
      EXPECT_EQ(bytes ? std::string(bytes->begin(), bytes->end()) : "<gone>", content) << path;
    }
    for (const auto& folder : s.foldersSurvive)
      EXPECT_TRUE(p.files.DirectoryExists(M().ScratchPath(folder))) << folder;
    const auto why = WhyLeft(page, result, At(M(), s.left));
    ASSERT_TRUE(why) << "no reason given for " << At(M(), s.left);
    bool known = false;
    for (const auto& reason : s.reasons)
      known = known || platform::EqualsNoCase(*why, kLeadsElsewhere + At(M(), reason));
    EXPECT_TRUE(known) << *why;
    EXPECT_EQ(result.failed, s.failed);
    EXPECT_TRUE(result.leftForRestart.empty());  // nor at the next start
    const auto restart = M().RestartDeletes();
    for (const auto& r : restart) EXPECT_FALSE(platform::StartsWith(r, M().Scratch())) << r;
  }
}

// The links a worm's folder holds are flagged, never walked nor removed: the folder stays
// with them, and what they lead to stays whole.
TEST_P(FixThroughLinksOnMachine, AFolderLinkInAFlaggedFolderIsLeftWithWhatItLeadsTo) {
  auto p = P();
  for (const char* folder : {"flagged", "flagged\\sub", "elsewhere", "empty"})
    ASSERT_TRUE(p.files.CreateDirectory(M().ScratchPath(folder)));
  ASSERT_TRUE(p.files.WriteAll(M().ScratchPath("flagged\\sub\\x.dat"), "worm"));
  ASSERT_TRUE(p.files.WriteAll(M().ScratchPath("elsewhere\\x.dat"), "the user's file"));
  ASSERT_TRUE(M().MakeFolderLink(M().ScratchPath("flagged\\toempty"), M().ScratchPath("empty")));
  Page page(M());
  page.QuickScan({"[Worm.Dir]:" + M().ScratchPath("flagged") + "\\\\"});
  ASSERT_TRUE(page.Session().Scan().Alerts().IsAlertPath(M().ScratchPath("flagged\\sub\\x.dat")));
  // After the scan the subfolder is swapped for a link to another folder.
  ASSERT_TRUE(SwapForLink(M(), "flagged\\sub", "elsewhere"));
  const FixResult result = page.Fix();
  EXPECT_TRUE(p.files.FileExists(M().ScratchPath("elsewhere\\x.dat")));
  EXPECT_TRUE(p.files.DirectoryExists(M().ScratchPath("empty")));  // Wine would remove it
  EXPECT_EQ(result.failed, 1u);
  EXPECT_TRUE(result.leftForRestart.empty());
  EXPECT_EQ(WhyLeft(page, result, M().ScratchPath("flagged\\sub\\x.dat")),
            kLeadsElsewhere + M().ScratchPath("flagged\\sub") + " is a link");
  const std::string itself = std::string(kLeadsElsewhere) + "it is a link";
  EXPECT_EQ(WhyLeft(page, result, M().ScratchPath("flagged\\sub")), itself);
  EXPECT_EQ(WhyLeft(page, result, M().ScratchPath("flagged\\toempty")), itself);
  EXPECT_TRUE(page.Logged(": Cannot remove directory " + M().ScratchPath("flagged")));
  EXPECT_EQ(result.foldersLeft, 3u);  // the two links, and the folder holding them
  EXPECT_TRUE(M().RemoveFolderLink(M().ScratchPath("flagged\\sub")));
  EXPECT_TRUE(M().RemoveFolderLink(M().ScratchPath("flagged\\toempty")));
  EXPECT_TRUE(p.files.FileExists(M().ScratchPath("elsewhere\\x.dat")));
  EXPECT_TRUE(p.files.DirectoryExists(M().ScratchPath("empty")));
}

}  // namespace
}  // namespace morvanta::runs
