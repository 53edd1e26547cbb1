// The quarantine store with real files: on the fake and, under Wine, in a scratch folder of
// the real machine. Adds and restores, letter case, files of one name, folder links planted
// after the add, an index that names files outside the store, failed writes that must leave
// everything as it was; a different file where a restore goes, damaged copies, copies two
// entries share, adds of several programs at once, a clear after a garbage index.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/memory_views.h"
#include "contract_test.h"
#include "platform/text.h"
#include "remedy/quarantine_store.h"

namespace morvanta::remedy {
namespace {

using platform::FolderPart;

MORVANTA_CONTRACT_SUITE(QuarantineStoreOnMachine);

constexpr RestoreOutcome kRestored = RestoreOutcome::Restored;

class Quarantine {
 public:
  explicit Quarantine(testing::Machine& m)
      : m_(m), program_(m.ScratchPath("prog") + "\\"), store_(m.Get(), program_, "12345678") {
    m_.Get().files.CreateDirectory(m.ScratchPath("prog"));
  }
  QuarantineStore& operator*() { return store_; }
  QuarantineStore* operator->() { return &store_; }
  // The same program folder as a later run sees it.
  QuarantineStore Again() { return QuarantineStore(m_.Get(), program_, "12345678"); }
  std::unique_ptr<QuarantineStore> Another() {
    return std::make_unique<QuarantineStore>(m_.Get(), program_, "12345678");
  }

  std::string Put(const std::string& relative, const std::string& content) {
    const std::string path = m_.ScratchPath(relative);
    MakeFolders(FolderPart(path));
    EXPECT_TRUE(m_.Get().files.WriteAll(path, content)) << path;
    return path;
  }
  void MakeFolders(std::string folder) {
    if (folder.size() <= 3 || m_.Get().files.DirectoryExists(folder)) return;
    folder.pop_back();
    MakeFolders(FolderPart(folder));
    m_.Get().files.CreateDirectory(folder);
  }
  std::string Read(const std::string& path) {
    const auto bytes = m_.Get().files.ReadAll(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<missing>";
  }
  std::string IndexText() { return Read(store_.IndexFile()); }
  // The names in the quarantine folder.
  std::vector<std::string> Stored() {
    std::vector<std::string> names;
    if (auto entries = m_.Get().files.List(store_.Folder() + "\\*.*"))
      for (const auto& e : *entries)
        if (!e.IsDirectory()) names.push_back(e.name);
    std::sort(names.begin(), names.end());
    return names;
  }
  bool Gone(const std::string& path) { return !m_.Get().files.Exists(path); }
  // Deletes the file and its folders up to `kept`, which stays.
  void RemoveFolderChain(const std::string& file, const std::string& kept) {
    auto& files = m_.Get().files;
    EXPECT_TRUE(files.DeleteFile(file));
    for (std::string folder = FolderPart(file); folder.size() > kept.size() + 1;
         folder = FolderPart(folder.substr(0, folder.size() - 1)))
      EXPECT_TRUE(files.RemoveDirectory(folder.substr(0, folder.size() - 1))) << folder;
  }

 private:
  testing::Machine& m_;
  std::string program_;
  QuarantineStore store_;
};

const std::string kHello = "Hello, world!";

TEST_P(QuarantineStoreOnMachine, AddsThenRestoresIntoAFolderChainThatWasDeleted) {
  Quarantine q(M());
  const std::string path = q.Put("a\\b\\c\\evil.exe", kHello);
  ASSERT_TRUE(q->AddToQuarantine(path, "Trojan.Evil"));
  // The stored copy has the file's size and none of its bytes as they were.
  const std::string stored = q->Folder() + "\\evil.exe";
  EXPECT_EQ(q.Read(stored), std::string("\xFC\x09\xEF\xC8\x77\xEE\x75\xA3\xBF\x08\x8E\x90\x63"));
  EXPECT_EQ(q.Read(path), kHello);  // the file stays where it was
  const std::string date = P().system.ShortDateText(), time = P().system.LongTimeText();
  ASSERT_EQ(q->Index().size(), 1u);
  EXPECT_EQ(q->Index()[0].AddedAt.substr(0, date.size() + 2), date + ", ");
  EXPECT_EQ(q.IndexText(), path + "\r\n" + stored + "\r\nTrojan.Evil\r\n" + q->Index()[0].AddedAt +
                               "\r\n6cd3556deb0da54bca060b4c39479839\r\n");  // the MD5 of its bytes

  q.RemoveFolderChain(path, M().Scratch());
  ASSERT_EQ(q->RestoreFromQuarantine(path, FolderPart(path)), kRestored);
  EXPECT_EQ(q.Read(path), kHello);
  EXPECT_TRUE(q.Gone(stored));
  EXPECT_EQ(q.IndexText(), "");
  EXPECT_TRUE(q.Stored().empty());
  EXPECT_TRUE(q.Gone(path + ".new"));
  EXPECT_FALSE(q->IsInQuarantine(path));
}

TEST_P(QuarantineStoreOnMachine, KeepsSizesAndBytesOfLargerFiles) {
  Quarantine q(M());
  for (size_t size : {size_t{0}, size_t{8}, size_t{200003}}) {
    std::string content(size, '\0');
    for (size_t i = 0; i < size; ++i) content[i] = static_cast<char>(i * 7 + (i >> 11));
    const std::string path = q.Put("sizes\\file" + std::to_string(size) + ".bin", content);
    ASSERT_TRUE(q->AddToQuarantine(path, "Test"));
    const std::string stored = q->Index().back().StoredPath;
    EXPECT_EQ(q.Read(stored).size(), size);
    ASSERT_TRUE(P().files.DeleteFile(path));
    ASSERT_EQ(q->RestoreFromQuarantine(path, FolderPart(path)), kRestored);
    EXPECT_TRUE(q.Read(path) == content) << size;
  }
}

TEST_P(QuarantineStoreOnMachine, APathAlreadyStoredInAnyLetterCaseIsRefused) {
  Quarantine q(M());
  const std::string path = q.Put("case\\Evil.exe", kHello);
  ASSERT_TRUE(q->AddToQuarantine(path, "Trojan.Evil"));
  const std::string index = q.IndexText();
  EXPECT_FALSE(q->AddToQuarantine(platform::AsciiUpper(path), "Trojan.Evil"));
  EXPECT_FALSE(q->AddToQuarantine(platform::AsciiLower(path), "Other"));
  EXPECT_EQ(q.IndexText(), index);
  EXPECT_EQ(q.Stored(), std::vector<std::string>{"Evil.exe"});
  // A later run reads the index before its first question.
  QuarantineStore again = q.Again();
  EXPECT_TRUE(again.IsInQuarantine(platform::AsciiUpper(path)));
  EXPECT_FALSE(again.AddToQuarantine(path, "Trojan.Evil"));
}

TEST_P(QuarantineStoreOnMachine, AnotherProgramsAddsAreSeenAndNeverSavedOver) {
  Quarantine q(M());
  const std::string mine = q.Put("two-programs\\mine.exe", "mine");
  const std::string theirs = q.Put("two-programs\\theirs.exe", "theirs");
  ASSERT_TRUE(q->AddToQuarantine(mine, "A"));
  QuarantineStore other = q.Again();  // the console program, say
  ASSERT_TRUE(other.AddToQuarantine(theirs, "B"));
  EXPECT_TRUE(q->IsInQuarantine(theirs));
  const std::string third = q.Put("two-programs\\third.exe", "third");
  ASSERT_TRUE(q->AddToQuarantine(third, "C"));
  ASSERT_TRUE(other.LoadQuarantineIndex());
  ASSERT_EQ(other.Index().size(), 3u);
  EXPECT_EQ(other.Index()[1].SourcePath, theirs);
  // A restore by the other program is seen too: the entry is gone here as well.
  ASSERT_TRUE(P().files.DeleteFile(theirs));
  ASSERT_EQ(other.RestoreFromQuarantine(theirs, FolderPart(theirs)), kRestored);
  EXPECT_FALSE(q->IsInQuarantine(theirs));
  EXPECT_EQ(q.Read(theirs), "theirs");
}

TEST_P(QuarantineStoreOnMachine, TwoFilesOfOneNameFromTwoFoldersBothComeBack) {
  Quarantine q(M());
  const std::string first = q.Put("one\\evil.exe", "the first evil.exe");
  const std::string second = q.Put("two\\evil.exe", "the second evil.exe, longer");
  ASSERT_TRUE(q->AddToQuarantine(first, "A"));
  ASSERT_TRUE(q->AddToQuarantine(second, "B"));
  ASSERT_EQ(q->Index().size(), 2u);
  EXPECT_NE(q->Index()[0].StoredPath, q->Index()[1].StoredPath);
  EXPECT_EQ(q.Stored().size(), 2u);
  ASSERT_TRUE(P().files.DeleteFile(first));
  ASSERT_TRUE(P().files.DeleteFile(second));
  // In the other order than they came.
  ASSERT_EQ(q->RestoreFromQuarantine(second, FolderPart(second)), kRestored);
  ASSERT_EQ(q->RestoreFromQuarantine(first, FolderPart(first)), kRestored);
  EXPECT_EQ(q.Read(first), "the first evil.exe");
  EXPECT_EQ(q.Read(second), "the second evil.exe, longer");
  EXPECT_TRUE(q.Stored().empty());
}

TEST_P(QuarantineStoreOnMachine, AFileStoredUnderItsPlainNameWithoutEntryStaysReadable) {
  Quarantine q(M());
  const std::string path = q.Put("old\\tool.dll", kHello);
  ASSERT_TRUE(q->AddToQuarantine(path, "Old"));
  ASSERT_TRUE(P().files.DeleteFile(path));
  // An index of an older version, its stored path left empty: the copy is found by name.
  ASSERT_TRUE(P().files.WriteAll(q->IndexFile(), path + "\r\n\r\nOld\r\n1.1.2020, 1:00:00\r\n\r\n"));
  QuarantineStore older = q.Again();
  ASSERT_TRUE(older.LoadQuarantineIndex());
  ASSERT_EQ(older.RestoreFromQuarantine(path, FolderPart(path)), kRestored);
  EXPECT_EQ(q.Read(path), kHello);
}

TEST_P(QuarantineStoreOnMachine, ARestoreThroughAFolderLinkPlantedSinceIsRefused) {
  Quarantine q(M());
  const std::string path = q.Put("victim\\dir\\evil.exe", kHello);
  q.Put("elsewhere\\keep.txt", "the user's");
  ASSERT_TRUE(q->AddToQuarantine(path, "Trojan.Evil"));
  q.RemoveFolderChain(path, M().ScratchPath("victim"));
  ASSERT_TRUE(M().MakeFolderLink(M().ScratchPath("victim\\dir"), M().ScratchPath("elsewhere")));
  const std::string index = q.IndexText();
  const auto stored = q.Stored();
  EXPECT_EQ(q->RestoreFromQuarantine(path, FolderPart(path)), RestoreOutcome::Refused);
  EXPECT_TRUE(q.Gone(M().ScratchPath("elsewhere\\evil.exe")));
  EXPECT_TRUE(q.Gone(M().ScratchPath("elsewhere\\evil.exe.new")));
  EXPECT_EQ(q.IndexText(), index);
  EXPECT_EQ(q.Stored(), stored);
  // With the link gone the file can come back.
  ASSERT_TRUE(M().RemoveFolderLink(M().ScratchPath("victim\\dir")));
  ASSERT_EQ(q->RestoreFromQuarantine(path, FolderPart(path)), kRestored);
  EXPECT_EQ(q.Read(path), kHello);
}

TEST_P(QuarantineStoreOnMachine, AFailedRestoreKeepsTheStoredCopyForTheNextTry) {
  Quarantine q(M());
  const std::string path = q.Put("held\\evil.exe", kHello);
  ASSERT_TRUE(q->AddToQuarantine(path, "Trojan.Evil"));
  const std::string stored = q->Index()[0].StoredPath;
  const std::string storedBytes = q.Read(stored);
  // A file in the way that another program holds open cannot be replaced, even when the
  // user says it may be.
  ASSERT_TRUE(P().files.WriteAll(path, "in the way"));
  auto held = P().files.Open(path, platform::OpenMode::Read);
  ASSERT_TRUE(held);
  const auto yes = [](const std::string&) { return true; };
  EXPECT_EQ(q->RestoreFromQuarantine(path, FolderPart(path), nullptr, yes), RestoreOutcome::NotWritten);
  EXPECT_EQ(q.Read(stored), storedBytes);
  EXPECT_TRUE(q.Gone(path + ".new"));
  EXPECT_TRUE(q->IsInQuarantine(path));
  EXPECT_EQ(q.Read(path), "in the way");
  held.reset();
  ASSERT_EQ(q->RestoreFromQuarantine(path, FolderPart(path), nullptr, yes), kRestored);
  EXPECT_EQ(q.Read(path), kHello);
}

TEST_P(QuarantineStoreOnMachine, AnAddThatCannotSaveTheIndexLeavesNothing) {
  Quarantine q(M());
  const std::string kept = q.Put("first\\kept.exe", "kept");
  ASSERT_TRUE(q->AddToQuarantine(kept, "A"));
  const std::string index = q.IndexText();
  auto held = P().files.Open(q->IndexFile(), platform::OpenMode::Read);
  ASSERT_TRUE(held);
  const std::string path = q.Put("second\\evil.exe", kHello);
  EXPECT_FALSE(q->AddToQuarantine(path, "B"));
  EXPECT_EQ(q->Index().size(), 1u);
  EXPECT_EQ(q.IndexText(), index);
  EXPECT_EQ(q.Stored(), std::vector<std::string>{"kept.exe"});
  held.reset();
  // Nor does a file that is not there.
  EXPECT_FALSE(q->AddToQuarantine(M().ScratchPath("second\\absent.exe"), "C"));
  EXPECT_EQ(q.IndexText(), index);
}

TEST_P(QuarantineStoreOnMachine, RemoveDropsEntriesAndCopiesAndClearEmptiesEverything) {
  Quarantine q(M());
  const std::string a = q.Put("r\\a.exe", "a"), b = q.Put("r\\b.exe", "b");
  ASSERT_TRUE(q->AddToQuarantine(a, "A"));
  ASSERT_TRUE(q->AddToQuarantine(b, "B"));
  EXPECT_EQ(q->RemoveFromQuarantine(platform::AsciiUpper(a)), RemoveOutcome::Removed);
  EXPECT_EQ(q->RemoveFromQuarantine(a), RemoveOutcome::NotInQuarantine);
  EXPECT_EQ(q.Stored(), std::vector<std::string>{"b.exe"});
  EXPECT_EQ(q.IndexText().find("a.exe"), std::string::npos);  // saved at once
  EXPECT_NE(q.IndexText().find("b.exe"), std::string::npos);

  // An orphan copy (an entry lost to an older version) goes with the rest.
  ASSERT_TRUE(P().files.WriteAll(q->Folder() + "\\orphan.exe", "no entry names me"));
  EXPECT_TRUE(q->ClearQuarantine());
  EXPECT_TRUE(q->Index().empty());
  EXPECT_TRUE(q.Gone(q->IndexFile()));
  EXPECT_TRUE(q.Stored().empty());
  EXPECT_EQ(q.Read(a), "a");  // the files themselves stay
}

TEST_P(QuarantineStoreOnMachine, AnIndexNamingFilesOutsideTheStoreNeverTouchesThem) {
  Quarantine q(M());
  const std::string outside = q.Put("outside\\precious.txt", "the user's own");
  const std::string dotted = q->Folder() + "\\..\\prog-sibling.txt";
  q.Put("prog-sibling.txt", "also the user's");
  const std::string source = M().ScratchPath("somewhere\\precious.txt");
  q.Put("somewhere\\precious.txt", "stays");
  ASSERT_TRUE(P().files.WriteAll(
      q->IndexFile(), source + "\r\n" + outside + "\r\nX\r\nwhen\r\n\r\n" + "C:\\b.exe\r\n" + dotted +
                          "\r\nY\r\nwhen\r\n\r\n"));
  ASSERT_TRUE(q->LoadQuarantineIndex());
  ASSERT_EQ(q->Index().size(), 2u);
  EXPECT_EQ(q->RestoreFromQuarantine(source, FolderPart(source)), RestoreOutcome::NoCopy);
  EXPECT_EQ(q.Read(source), "stays");
  // The entry goes, the file it names stays.
  EXPECT_EQ(q->RemoveFromQuarantine(source), RemoveOutcome::Removed);
  EXPECT_TRUE(q->ClearQuarantine());
  EXPECT_EQ(q.Read(outside), "the user's own");
  EXPECT_EQ(q.Read(M().ScratchPath("prog-sibling.txt")), "also the user's");
}

TEST_P(QuarantineStoreOnMachine, AnUnreadableIndexLeavesItEmpty) {
  Quarantine q(M());
  ASSERT_TRUE(P().files.CreateDirectory(q->IndexFile()));  // a folder where the file should be
  EXPECT_FALSE(q->LoadQuarantineIndex());
  EXPECT_TRUE(q->Index().empty());
  // Nothing is stored or saved over what could not be read.
  const std::string path = q.Put("unreadable\\evil.exe", kHello);
  EXPECT_FALSE(q->AddToQuarantine(path, "A"));
  EXPECT_TRUE(q.Stored().empty());
  EXPECT_EQ(q->RemoveFromQuarantine(path), RemoveOutcome::IndexUnreadable);
  ASSERT_TRUE(P().files.RemoveDirectory(q->IndexFile()));
  // Once it can be read (here: once it is gone) the store works again.
  EXPECT_TRUE(q->AddToQuarantine(path, "A"));
}


// The files beside a path that a restore or an add left on their way.
std::vector<std::string> Leftovers(platform::Files& files, const std::string& path) {
  std::vector<std::string> names;
  if (auto entries = files.List(path + "*.new"))
    for (const auto& e : *entries) names.push_back(e.name);
  return names;
}

// A file other than the stored one where the restore goes is replaced only when the user
// says so; the same bytes there are no loss, and nobody is asked.
TEST_P(QuarantineStoreOnMachine, ARestoreNeverReplacesADifferentFileUnasked) {
  const struct Case {
    const char* name;
    const char* there;           // what is at the destination; null for nothing
    std::optional<bool> answer;  // the user's; none: no one to ask
    RestoreOutcome outcome;
    bool asked;
  } cases[] = {
      {"nothing there", nullptr, true, kRestored, false},
      {"the same bytes there", "Hello, world!", std::nullopt, kRestored, false},
      {"a newer file, no one to ask", "newer, the user's", std::nullopt,
       RestoreOutcome::DestinationDiffers, false},
      {"a newer file, No", "newer, the user's", false, RestoreOutcome::DestinationDiffers, true},
      {"a newer file, Yes", "newer, the user's", true, kRestored, true},
  };
  Quarantine q(M());
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = q.Put("over\\" + std::to_string(n++) + "\\evil.exe", kHello);
    ASSERT_TRUE(q->AddToQuarantine(path, "Trojan.Evil"));
    const std::string stored = q->Index().back().StoredPath, storedBytes = q.Read(stored);
    if (c.there) {
      ASSERT_TRUE(P().files.WriteAll(path, c.there));
    } else {
      ASSERT_TRUE(P().files.DeleteFile(path));
    }
    std::vector<std::string> asked;
    ReplaceQuestion question;
    if (c.answer)
      question = [&](const std::string& destination) {
        asked.push_back(destination);
        return *c.answer;
      };
    EXPECT_EQ(q->RestoreFromQuarantine(path, FolderPart(path), nullptr, question), c.outcome);
    EXPECT_EQ(asked, c.asked ? std::vector<std::string>{path} : std::vector<std::string>{});
    const bool restored = c.outcome == kRestored;
    EXPECT_EQ(q.Read(path), restored ? kHello : c.there);
    EXPECT_EQ(q->IsInQuarantine(path), !restored);
    EXPECT_EQ(q.Read(stored), restored ? "<missing>" : storedBytes);
    EXPECT_TRUE(Leftovers(P().files, path).empty());
  }
}

// A stored copy whose bytes no longer give the recorded MD5 is never put back, even where
// the user would let it replace a file: the copy, its entry and the file there stay as
// they were, for someone to look at.
TEST_P(QuarantineStoreOnMachine, ADamagedCopyIsNeitherRestoredNorDeleted) {
  std::string content(4096, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 13 + 5);
  const struct Case {
    const char* name;
    void (*damage)(std::string& bytes);
    const char* there;
    bool folderGone;  // the restore would make it: it is gone again afterwards
  } cases[] = {
      {"cut from 4096 to 4000 bytes", [](std::string& b) { b.resize(4000); }, nullptr, false},
      {"cut, a newer file there", [](std::string& b) { b.resize(4000); }, "newer, the user's", false},
      {"cut, its folder gone", [](std::string& b) { b.resize(4000); }, nullptr, true},
      {"one byte changed", [](std::string& b) { b[2000] = static_cast<char>(b[2000] ^ 0x40); }, nullptr, false},
      {"grown by a byte", [](std::string& b) { b += 'x'; }, "newer, the user's", false},
  };
  Quarantine q(M());
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = q.Put("damaged\\" + std::to_string(n++) + "\\tool.dll", content);
    ASSERT_TRUE(q->AddToQuarantine(path, "Trojan.Tool"));
    const std::string stored = q->Index().back().StoredPath;
    std::string bytes = q.Read(stored);
    c.damage(bytes);
    ASSERT_TRUE(P().files.WriteAll(stored, bytes));
    if (c.there) {
      ASSERT_TRUE(P().files.WriteAll(path, c.there));
    } else {
      q.RemoveFolderChain(path, M().ScratchPath("damaged"));
      if (!c.folderGone) {
        ASSERT_TRUE(P().files.CreateDirectory(FolderPart(path)));
      }
    }
    const std::string index = q.IndexText();
    const auto yes = [](const std::string&) { return true; };
    EXPECT_EQ(q->RestoreFromQuarantine(path, FolderPart(path), nullptr, yes),
              RestoreOutcome::CopyDamaged);
    EXPECT_EQ(q.Read(path), c.there ? c.there : "<missing>");
    EXPECT_EQ(P().files.DirectoryExists(FolderPart(path)), !c.folderGone);
    EXPECT_TRUE(q.Read(stored) == bytes);
    EXPECT_EQ(q.IndexText(), index);
    EXPECT_TRUE(Leftovers(P().files, path).empty());
  }
}

// An index may name one copy for two entries (written by hand, or by an older version), in
// another spelling even. Whichever entry goes first, by a removal or a restore, the copy
// stays for the other, which still restores; the last one takes it along.
TEST_P(QuarantineStoreOnMachine, ACopyTwoEntriesNameStaysUntilTheLastGoes) {
  const struct Case {
    const char* name;
    bool restoreFirst;
    std::string (*spell)(const std::string& stored);
  } cases[] = {
      {"removed, the same name", false, [](const std::string& s) { return s; }},
      {"restored, the same name", true, [](const std::string& s) { return s; }},
      {"removed, in capitals", false, [](const std::string& s) { return platform::AsciiUpper(s); }},
      {"removed, a dot after the name", false, [](const std::string& s) { return s + "."; }},
      {"restored, a dot after the name", true, [](const std::string& s) { return s + "."; }},
  };
  Quarantine q(M());
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string place = "shared\\" + std::to_string(n++) + "\\";
    const std::string first = q.Put(place + "one\\evil.exe", kHello);
    const std::string second = M().ScratchPath(place + "two\\evil.exe");
    ASSERT_TRUE(q->AddToQuarantine(first, "Trojan.Evil"));
    const TQFileList mine = q->Index().back();
    TQFileList other = mine;
    other.SourcePath = second;
    other.StoredPath = c.spell(mine.StoredPath);
    QuarantineIndex both = q->Index();
    both.push_back(other);
    ASSERT_TRUE(P().files.WriteAll(q->IndexFile(), FormatQuarantineIndex(both)));

    if (c.restoreFirst) {
      ASSERT_TRUE(P().files.DeleteFile(first));
      ASSERT_EQ(q->RestoreEntry(mine, FolderPart(first)), kRestored);
      EXPECT_EQ(q.Read(first), kHello);
    } else {
      EXPECT_EQ(q->RemoveEntry(mine), RemoveOutcome::Removed);
    }
    EXPECT_FALSE(q->IsInQuarantine(first));
    EXPECT_TRUE(P().files.FileExists(mine.StoredPath));
    ASSERT_EQ(q->RestoreFromQuarantine(second, FolderPart(second)), kRestored);
    EXPECT_EQ(q.Read(second), kHello);
    EXPECT_FALSE(P().files.Exists(mine.StoredPath));
  }
}

// Several programs adding at once: each add writes its copy without the lock, so the next
// one starts meanwhile (here: from the window's messages served during the copy), and the
// adds end in the other order. Files of one name take names of their own.
TEST_P(QuarantineStoreOnMachine, AddsThatOverlapKeepEveryEntryAndCopy) {
  class NextAdd : public common::MessagePump {
   public:
    std::function<void()> start;
    void ProcessPendingMessages() override {
      if (!start) return;
      const auto run = std::move(start);
      start = nullptr;
      run();
    }
  };
  Quarantine q(M());
  std::vector<std::string> paths;
  for (int i = 0; i < 8; ++i)
    paths.push_back(i < 4 ? q.Put("at-once\\d" + std::to_string(i) + "\\same.exe", "same " + std::to_string(i))
                          : q.Put("at-once\\other" + std::to_string(i) + ".exe", "other " + std::to_string(i)));
  std::vector<std::unique_ptr<QuarantineStore>> stores;
  for (int i = 0; i < 8; ++i) stores.push_back(q.Another());
  NextAdd pumps[8];
  bool added[8] = {};
  for (int i = 0; i < 8; ++i)
    pumps[i].start = [&, i] {
      if (i + 1 < 8) added[i + 1] = stores[i + 1]->AddToQuarantine(paths[i + 1], "T", &pumps[i + 1]);
    };
  added[0] = stores[0]->AddToQuarantine(paths[0], "T", &pumps[0]);
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(added[i]) << i;

  ASSERT_TRUE(q->LoadQuarantineIndex());
  std::vector<std::string> indexed, expected = paths;
  for (const auto& e : q->Index()) indexed.push_back(e.SourcePath);
  std::sort(indexed.begin(), indexed.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(indexed, expected);
  EXPECT_EQ(q.Stored().size(), 8u);
  for (int i = 0; i < 8; ++i) {
    const std::string content = q.Read(paths[i]);
    ASSERT_TRUE(P().files.DeleteFile(paths[i]));
    ASSERT_EQ(q->RestoreFromQuarantine(paths[i], FolderPart(paths[i])), kRestored) << paths[i];
    EXPECT_EQ(q.Read(paths[i]), content);
  }
  EXPECT_TRUE(q.Stored().empty());
}

// While another program holds the lock, an add waits with the window served, and goes on
// once the lock is free; one held for the whole wait leaves the add undone.
TEST_P(QuarantineStoreOnMachine, AnAddWaitsForTheLock) {
  Quarantine q(M());
  const std::string path = q.Put("locked\\evil.exe", kHello);
  auto held = P().files.OpenExclusive(q->LockFile());
  ASSERT_TRUE(held);
  common::CountingPump pump;
  pump.onPump = [&](size_t) { held.reset(); };
  ASSERT_TRUE(q->AddToQuarantine(path, "A", &pump));
  EXPECT_GE(pump.calls, 1u);
  EXPECT_TRUE(q->IsInQuarantine(path));

  if (M().IsReal()) return;  // the whole wait is for the fake's clock
  const std::string second = q.Put("locked\\second.exe", "second");
  held = P().files.OpenExclusive(q->LockFile());
  ASSERT_TRUE(held);
  const std::string index = q.IndexText();
  EXPECT_FALSE(q->AddToQuarantine(second, "B"));
  EXPECT_EQ(q->RemoveFromQuarantine(path), RemoveOutcome::Busy);
  EXPECT_FALSE(q->ClearQuarantine());
  EXPECT_EQ(q.IndexText(), index);
  EXPECT_EQ(q.Stored(), std::vector<std::string>{"evil.exe"});
}

// After the index was overwritten with garbage no entry names a copy: the clear takes the
// copies from the folder all the same, and tells what it would not touch.
TEST_P(QuarantineStoreOnMachine, AClearAfterAGarbageIndexLeavesNoCopyUntold) {
  Quarantine q(M());
  for (const char* name : {"a.exe", "b.dll", "c.sys"})
    ASSERT_TRUE(q->AddToQuarantine(q.Put(std::string("garbage\\") + name, name), "T"));
  ASSERT_TRUE(P().files.WriteAll(q->IndexFile(), std::string("\x00\xFF\xFEgarbage\r\nnot a path\r\n\x01", 25)));
  // Not the quarantine's: a hidden shell file, a folder, a link to elsewhere, and a copy
  // another program holds open.
  const std::string folder = q->Folder() + "\\";
  ASSERT_TRUE(P().files.WriteAll(folder + "desktop.ini", "[.ShellClassInfo]"));
  ASSERT_TRUE(P().files.SetAttributes(folder + "desktop.ini", platform::attr::Hidden | platform::attr::System));
  ASSERT_TRUE(P().files.CreateDirectory(folder + "sub"));
  ASSERT_TRUE(P().files.WriteAll(folder + "sub\\inner.txt", "inside"));
  const std::string elsewhere = q.Put("elsewhere\\precious.txt", "the user's");
  ASSERT_TRUE(M().MakeFolderLink(folder + "link", FolderPart(elsewhere)));
  auto held = P().files.Open(folder + "c.sys", platform::OpenMode::Read);
  ASSERT_TRUE(held);

  const ClearOutcome outcome = q->ClearQuarantine();
  std::vector<std::string> left;
  for (const std::string& line : outcome.left) left.push_back(line.substr(0, line.find(':')));
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"c.sys", "desktop.ini", "link", "sub"}));
  EXPECT_FALSE(outcome);
  EXPECT_TRUE(q.Gone(q->IndexFile()));
  EXPECT_TRUE(q.Gone(folder + "a.exe"));
  EXPECT_TRUE(q.Gone(folder + "b.dll"));
  EXPECT_EQ(q.Read(folder + "sub\\inner.txt"), "inside");
  EXPECT_EQ(q.Read(elsewhere), "the user's");

  held.reset();
  ASSERT_TRUE(M().RemoveFolderLink(folder + "link"));
  ASSERT_TRUE(P().files.SetAttributes(folder + "desktop.ini", platform::attr::Normal));
  ASSERT_TRUE(P().files.DeleteFile(folder + "sub\\inner.txt"));
  ASSERT_TRUE(P().files.RemoveDirectory(folder + "sub"));
  EXPECT_TRUE(q->ClearQuarantine());
  EXPECT_TRUE(q.Stored().empty());
}

}  // namespace
}  // namespace morvanta::remedy
