// The process page on the fake machine: the list, the presence test, End Task with its
// answers, the deletion error, and the report section.
#include <gtest/gtest.h>

#include "inspect/process_manager.h"
#include "page_test_util.h"
#include "platform/fake/fake_platform.h"

namespace morvanta::inspect {
namespace {

using common::Msg;

// The snapshot gives the fake's two system entries first, then each added process in order. A
// process with no image path, or an empty one, is listed by its name instead. A failed snapshot
// gives an empty list and does not fall back to the system entries.
TEST(RunningProcessList, ImagePathsSnapshotNamesAndTheIdleProcess) {
  platform::fake::FakePlatform m;
  m.processes.AddProcess("app.exe", std::string("C:\\Apps\\app.exe"));
  m.processes.AddProcess("hidden.exe", std::nullopt);
  m.processes.AddProcess("blank.exe", std::string());
  std::vector<std::string> paths;
  for (const auto& p : ListRunningProcesses(m.processes)) paths.push_back(p.path);
  EXPECT_EQ(paths, (std::vector<std::string>{"System Idle Process", "System", "C:\\Apps\\app.exe",
                                             "hidden.exe", "blank.exe"}));
  m.processes.FailSnapshots(true);
  EXPECT_TRUE(ListRunningProcesses(m.processes).empty());
}

// A file of exactly ten bytes counts as present. A missing path, a folder and the empty path do
// not.
TEST(FilePresence, ExistsOrOpensWithMoreThanTenBytes) {
  platform::fake::FakePlatform m;
  m.files.PutFile("C:\\ten.bin", "0123456789");
  m.files.MakeFolders("C:\\folder");
  struct Case {
    const char* path;
    bool present;
  } cases[] = {{"C:\\ten.bin", true}, {"C:\\absent.exe", false}, {"C:\\folder", false},
               {"", false}};
  for (const auto& c : cases) EXPECT_EQ(IsFilePresent(m.files, c.path), c.present) << c.path;
}

// The constructor initialiser builds page_ from the members declared above it. C++ initialises
// members in declaration order, so page_ must stay declared after m_, catalog_ and the five views.
class ProcessPageTest : public ::testing::Test {
 protected:
  ProcessPageTest()
      : page_(m_.Get(), catalog_, {list_, label_, status_, report_, prompts_}) {}
  void SetUp() override {
    // The first two images differ only by folder and the letter case of the file name. This lets
    // the tests show that a kill or deletion follows the full path. nopath.exe has no image, so
    // Refresh must leave it out.
    m_.files.PutFile("C:\\Apps\\one\\tool.exe", "MZ tool program one");
    m_.files.PutFile("C:\\Apps\\two\\TOOL.EXE", "MZ tool program two");
    m_.files.PutFile("C:\\Apps\\keep.exe", "MZ keep this program");
    one_ = *m_.processes.Start("C:\\Apps\\one\\tool.exe");
    two_ = *m_.processes.Start("C:\\Apps\\two\\TOOL.EXE");
    keep_ = *m_.processes.Start("C:\\Apps\\keep.exe");
    m_.processes.AddProcess("nopath.exe", std::nullopt);
  }
  // Takes a fresh snapshot on each call, so it sees kills made by EndTask. It dereferences the
  // snapshot, so call it only while snapshots succeed.
  bool Running(uint32_t pid) {
    const auto snapshot = m_.processes.Snapshot();
    for (const auto& e : *snapshot)
      if (e.pid == pid) return true;
    return false;
  }
  // Ticks every row whose caption matches exactly; it does not refresh the list.
  void Tick(const std::string& caption) {
    for (auto& row : list_.rows)
      if (row.caption == caption) row.checked = true;
  }
  // A row whose text no longer says what it stands for: the action follows its id.
  void Scribble(int row) { list_.rows.at(static_cast<size_t>(row)).caption = "changed on screen"; }

  platform::fake::FakePlatform m_;
  common::MessageCatalog catalog_;
  MemoryCheckList list_;
  MemoryText label_, status_;
  MemoryReport report_;
  ScriptedPrompts prompts_;
  ProcessPage page_;
  uint32_t one_ = 0, two_ = 0, keep_ = 0;
};

// Only processes whose image is present on the fake become rows. The two system entries and
// nopath.exe drop out, leaving three rows and a count of 3. Each row carries one empty sub-item.
TEST_F(ProcessPageTest, RefreshListsPresentImagesAndCountsThem) {
  page_.Refresh();
  EXPECT_EQ(list_.Captions(), (std::vector<std::string>{"C:\\Apps\\one\\tool.exe",
                                                        "C:\\Apps\\two\\TOOL.EXE",
                                                        "C:\\Apps\\keep.exe"}));
  EXPECT_EQ(list_.rows[0].subItems, (std::vector<std::string>{""}));
  EXPECT_EQ(label_.text, "Active processes (3).");
  EXPECT_TRUE(report_.lines.empty());  // no report is being written

  // With failing snapshots, Refresh clears the old rows instead of keeping them.
  m_.processes.FailSnapshots(true);
  page_.Refresh();
  EXPECT_EQ(list_.RowCount(), 0);
  EXPECT_EQ(label_.text, "Active processes (0).");
}

// While a report is being written, Refresh adds a header with the count, then each path, then a
// blank line. It also puts each path into the status text in turn.
TEST_F(ProcessPageTest, ReportSectionWhileAReportIsWritten) {
  report_.writing = true;
  page_.Refresh();
  EXPECT_EQ(report_.lines,
            (std::vector<std::string>{"Running processes: (3)", "C:\\Apps\\one\\tool.exe",
                                      "C:\\Apps\\two\\TOOL.EXE", "C:\\Apps\\keep.exe", ""}));
  EXPECT_EQ(status_.history, (std::vector<std::string>{"C:\\Apps\\one\\tool.exe",
                                                       "C:\\Apps\\two\\TOOL.EXE",
                                                       "C:\\Apps\\keep.exe"}));
}

// The bool passed to EndTask decides whether the ended images are deleted. A "no" answer to the
// question returns before any kill or refresh, so the tick survives.
TEST_F(ProcessPageTest, AnsweringNoChangesNothing) {
  page_.Refresh();
  Tick("C:\\Apps\\one\\tool.exe");
  prompts_.Answer({false});
  page_.EndTask(true);
  ASSERT_EQ(prompts_.shown.size(), 1u);
  const auto& q = prompts_.shown[0];
  EXPECT_EQ(q.text, "Do you want to terminate selected processes?");
  EXPECT_EQ(q.kind, PromptKind::Question);
  EXPECT_EQ(q.entry, Msg::TerminateQuestion);
  EXPECT_TRUE(Running(one_) && Running(two_));
  EXPECT_TRUE(list_.IsChecked(0));  // not even refreshed
}

// No answer is scripted, yet the single question is asked and the kill goes ahead.
TEST_F(ProcessPageTest, YesEndsTheTickedProgramOnlyAndRefreshes) {
  page_.Refresh();
  Tick("C:\\Apps\\one\\tool.exe");
  page_.EndTask(false);
  EXPECT_FALSE(Running(one_));
  EXPECT_TRUE(Running(two_));  // same file name, other folder, other letter case
  EXPECT_TRUE(Running(keep_));
  EXPECT_TRUE(m_.files.FileExists("C:\\Apps\\one\\tool.exe"));  // no deletion asked
  EXPECT_EQ(list_.Captions(),
            (std::vector<std::string>{"C:\\Apps\\two\\TOOL.EXE", "C:\\Apps\\keep.exe"}));
  EXPECT_EQ(prompts_.shown.size(), 1u);
}

// The caption is changed after Refresh. EndTask still ends and deletes the process behind row 1,
// so the row's id, not its text, chooses the target.
TEST_F(ProcessPageTest, RowsActOnTheirOwnPathWhateverTheyShow) {
  page_.Refresh();
  list_.rows[1].checked = true;  // C:\Apps\two\TOOL.EXE
  Scribble(1);
  page_.EndTask(true);
  EXPECT_FALSE(Running(two_));
  EXPECT_FALSE(m_.files.Exists("C:\\Apps\\two\\TOOL.EXE"));
  EXPECT_TRUE(m_.files.Exists("C:\\Apps\\one\\tool.exe"));
}

// A second keep.exe starts after the first Refresh. With nothing ticked, EndTask ends nothing but
// still refreshes, so the new process shows up: 3 + 1 = 4 rows.
TEST_F(ProcessPageTest, YesWithNothingTickedOnlyRefreshes) {
  page_.Refresh();
  m_.processes.Start("C:\\Apps\\keep.exe");
  page_.EndTask(true);
  EXPECT_TRUE(Running(one_) && Running(two_) && Running(keep_));
  EXPECT_EQ(list_.RowCount(), 4);
  EXPECT_EQ(label_.text, "Active processes (4).");
}

TEST_F(ProcessPageTest, DeletionOfEndedImagesAndTheErrorForOneStillInUse) {
  // A second program holds keep.exe open, so its deletion fails after its process ended.
  auto holder = m_.files.Open("C:\\Apps\\keep.exe", platform::OpenMode::Read);
  page_.Refresh();
  Tick("C:\\Apps\\one\\tool.exe");
  Tick("C:\\Apps\\keep.exe");
  page_.EndTask(true);
  EXPECT_FALSE(m_.files.Exists("C:\\Apps\\one\\tool.exe"));
  EXPECT_TRUE(Running(two_));  // not ticked: neither ended nor deleted
  EXPECT_TRUE(m_.files.Exists("C:\\Apps\\two\\TOOL.EXE"));
  EXPECT_TRUE(m_.files.Exists("C:\\Apps\\keep.exe"));
  ASSERT_EQ(prompts_.shown.size(), 2u);
  const auto& e = prompts_.shown[1];
  EXPECT_EQ(e.text, "Cannot delete process C:\\Apps\\keep.exe (The process cannot access the file "
                    "because it is being used by another process.)");
  EXPECT_EQ(e.kind, PromptKind::UrgentError);
  EXPECT_EQ(list_.Captions(), std::vector<std::string>{"C:\\Apps\\two\\TOOL.EXE"});
}

}  // namespace
}  // namespace morvanta::inspect
