// morvanta-cli's scan on every machine: the fake, and under Wine the real system with files
// planted in its system folder and Temp.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/session.h"
#include "cli.h"
#include "contract_test.h"
#include "morvanta_version.h"
#include "remedy/ignore_lists.h"
#include "platform/text.h"
#include "scan/file_digest.h"

namespace morvanta::cli {
namespace {

MORVANTA_CONTRACT_SUITE(CliScanOnMachine);

// A file of the system folder copied to a name the database lists in Temp: `scan --full
// --fix` removes the planted file, and the system's own only when the database names its
// digest; the host's whole file system under Wine is not searched.
TEST_P(CliScanOnMachine, AFullFixRemovesACopyOnlyWhenTheDatabaseNamesItsDigest) {
  auto p = P();
  const std::string bytes = "a library of the system's own, " + M().Tag();
  const std::string digest =
      scan::DigestBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  const std::string name = "[Trojan.Listed]:%%wt%%\\mvlisted-" + M().Tag() + ".dll\r\n";
  const struct {
    const char* database;
    std::string entries;
    bool ownRemoved;
    int exit;
  } cases[] = {
      {"by-name.txt", name, false, kFound},
      {"by-digest.txt", name + "/" + digest + "/[Trojan.Listed]::\r\n", true, kClean},
  };
  const std::string own = p.folders.SystemDirectory() + "\\mvsys-" + M().Tag() + ".dll";
  const std::string planted = p.folders.TempPath() + "mvlisted-" + M().Tag() + ".dll";
  // The system folder and Temp are not the test's scratch: the files go whatever happens.
  struct Removed {
    platform::Files& files;
    std::string path;
    ~Removed() { files.DeleteFile(path); }
  } ownRemoved{p.files, own}, plantedRemoved{p.files, planted};
  const auto lower = [](const std::string& text) { return platform::FoldCase(text); };
  // Beside the program, as installed: without it the scan says it checked no startup value.
  ASSERT_TRUE(p.files.WriteAll(M().ScratchPath("RegBase.rgk"), "0\r\n"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.database);
    ASSERT_TRUE(p.files.WriteAll(own, bytes));
    ASSERT_TRUE(M().CopyFile(own, planted, false));
    const std::string database = M().ScratchPath(c.database);
    ASSERT_TRUE(p.files.WriteAll(database, "Thursday, 10.12.2026, Upd 0042   \r\n" + c.entries + "_end\r\n"));
    app::Session session(p, M().Scratch() + "\\");
    std::ostringstream out, err;
    EXPECT_EQ(cli::Run(session, {"scan", "--database", database, "--full", "--fix"}, out, err), c.exit)
        << out.str() << err.str();
    const std::string printed = lower(out.str());
    EXPECT_NE(printed.find(lower(planted + ": Trojan.Listed FOUND\n")), std::string::npos) << out.str();
    EXPECT_NE(printed.find(lower(own + ": Trojan.Listed FOUND\n")), std::string::npos) << out.str();
    EXPECT_NE(printed.find(lower(planted + ": Removed.\n")), std::string::npos) << out.str();
    EXPECT_FALSE(p.files.Exists(planted));
    EXPECT_EQ(p.files.FileExists(own), !c.ownRemoved);
    const std::string kept = own + ": Not removed (a copy of a file found by its name only).\n";
    EXPECT_EQ(printed.find(lower(kept)) != std::string::npos, !c.ownRemoved) << out.str();
    EXPECT_EQ(out.str().find("Copies of files found by name only (--fix leaves them): 1\n") !=
                  std::string::npos,
              !c.ownRemoved)
        << out.str();
    EXPECT_EQ(err.str().find("administrator"), std::string::npos) << err.str();
    if (const auto host = M().HostRootDrive()) {
      EXPECT_NE(out.str().find("Not searched: " + *host + " (under Wine the host's whole file system"),
                std::string::npos)
          << out.str();
    }
  }
}

// A standard user's `scan --fix`: the file found goes, but its value in HKLM's Run key can be
// read and not deleted; the console names the value with the registry's reason, counts it
// as remaining and exits 1.
TEST_P(CliScanOnMachine, AStartupValueTheFixCannotDeleteRemainsAndIsTold) {
  auto p = P();
  using platform::RegRoot;
  const std::string run = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  ASSERT_TRUE(p.files.WriteAll(M().ScratchPath("RegBase.rgk"), "1\r\n2\r\n" + run + "\r\nRun\r\n"));
  const std::string worm = M().ScratchPath("mvmachinerun.exe");
  ASSERT_TRUE(p.files.WriteAll(worm, "MZ started for every user"));
  const std::string name = "MorvantaFixValue" + M().Tag();
  struct Restored {
    testing::Machine& m;
    platform::Registry& registry;
    std::string run, name;
    ~Restored() {
      m.RestoreKeyAccess(RegRoot::LocalMachine, run);
      if (auto key = registry.OpenKey(RegRoot::LocalMachine, run)) key->DeleteValue(name);
    }
  } restored{M(), p.registry, run, name};
  ASSERT_TRUE(p.registry.CreateKey(RegRoot::LocalMachine, run)
                  ->WriteValue(name, platform::RegValue::FromString("\"" + worm + "\" /all")));
  ASSERT_TRUE(M().MakeKeyReadOnly(RegRoot::LocalMachine, run));
  const std::string database = M().ScratchPath("value.txt");
  ASSERT_TRUE(p.files.WriteAll(database, "Thursday, 10.12.2026, Upd 0042   \r\n/0/[Trojan.Run]:" + worm +
                                             "\r\n_end\r\n"));

  app::Session session(p, M().Scratch() + "\\");
  std::ostringstream out, err;
  EXPECT_EQ(cli::Run(session, {"scan", "--database", database, "--fix"}, out, err), kFound)
      << out.str() << err.str();
  EXPECT_FALSE(p.files.Exists(worm));
  auto key = p.registry.OpenKey(RegRoot::LocalMachine, run, platform::RegAccess::Read);
  ASSERT_TRUE(key);
  EXPECT_TRUE(key->ReadValue(name).has_value());
  const std::string text = platform::FoldCase(out.str());
  EXPECT_NE(text.find(platform::FoldCase(worm + ": Removed.\n")), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("HKEY_LOCAL_MACHINE\\" + run + "\\" + name + ": Not removed ("),
            std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find("(error 5)).\n"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("Not removed: 1\n"), std::string::npos) << out.str();
  // Without administrator rights the console says what they would have allowed.
  EXPECT_EQ(err.str().find("without administrator rights") != std::string::npos,
            !p.system.HasAdministratorRights())
      << err.str();
}

// `scan PATH` over a tree of the real file system: the EICAR test file found by its digest
// as the shipped database names it, a file named by its path in other letter case, an
// ignored folder and a folder link neither read nor entered, a file another program holds
// and a folder this user may not list (where one can be made) told on the standard error;
// each --log run appended after a header of its own.
TEST_P(CliScanOnMachine, APathScanReadsEveryFileOfATreeButWhatItMustLeave) {
  auto p = P();
  const std::string eicar = "X5O!P%@AP[4\\PZX54(P^)7CC)7}$EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*";
  ASSERT_EQ(scan::DigestBytes(reinterpret_cast<const uint8_t*>(eicar.data()), eicar.size()),
            "44d88612fea8a8f36de82e1278abb02f");
  const std::string tree = M().ScratchPath("tree");
  for (const char* folder : {"tree", "tree\\docs", "tree\\Named", "tree\\ignored", "outside"})
    ASSERT_TRUE(p.files.CreateDirectory(M().ScratchPath(folder)));
  ASSERT_TRUE(p.files.WriteAll(tree + "\\docs\\eicar.com", eicar));
  ASSERT_TRUE(p.files.WriteAll(tree + "\\docs\\clean.txt", "nothing to see"));
  ASSERT_TRUE(p.files.WriteAll(tree + "\\Named\\Worm.exe", "known by where it lies"));
  ASSERT_TRUE(p.files.WriteAll(tree + "\\ignored\\eicar.com", eicar));
  ASSERT_TRUE(p.files.WriteAll(M().ScratchPath("outside\\eicar.com"), eicar));
  ASSERT_TRUE(p.files.WriteAll(tree + "\\held.bin", "held by its program"));
  auto held = p.files.OpenExclusive(tree + "\\held.bin");
  ASSERT_TRUE(held);
  const bool linked = M().MakeFolderLink(tree + "\\link", M().ScratchPath("outside"));
  ASSERT_TRUE(p.files.CreateDirectory(tree + "\\shut"));
  ASSERT_TRUE(p.files.WriteAll(tree + "\\shut\\eicar.com", eicar));
  std::string why;
  const bool shut = M().DenyAccess(tree + "\\shut", why);
  if (!shut) std::cout << "[ note     ] no folder without access here: " << why << "\n";
  ASSERT_TRUE(p.files.WriteAll(M().ScratchPath("RegBase.rgk"), "0\r\n"));
  ASSERT_TRUE(p.files.WriteAll(M().ScratchPath("FileIgnoreL.fil"),
                               remedy::FormatFileIgnoreList({remedy::TFileIgnoreList::Folder(tree + "\\IGNORED")})));
  const std::string database = M().ScratchPath("paths.txt");
  ASSERT_TRUE(p.files.WriteAll(database, "Thursday, 10.12.2026, Upd 0042   \r\n"
                                         "/44d88612fea8a8f36de82e1278abb02f/[EICAR-Test-File]::\r\n"
                                         "[Worm.Named]:" + platform::AsciiUpper(tree) + "\\named\\WORM.EXE\r\n_end\r\n"));
  const std::string log = M().ScratchPath("scan.log");
  for (int run = 0; run < 2; ++run) {
    app::Session session(p, M().Scratch() + "\\");
    std::ostringstream out, err;
    EXPECT_EQ(cli::Run(session, {"scan", tree, "--database", database, "--log", log, "--show-skipped"}, out, err),
              kFound)
        << out.str() << err.str();
    const std::string text = platform::FoldCase(out.str());
    for (const std::string& line : {tree + "\\docs\\eicar.com: EICAR-Test-File FOUND\n",
                                    tree + "\\Named\\Worm.exe: Worm.Named FOUND\n",
                                    tree + "\\ignored: SKIPPED\n",
                                    std::string(shut ? "Files examined: 4\n" : "Files examined: 5\n")})
      EXPECT_NE(text.find(platform::FoldCase(line)), std::string::npos) << line << "\n" << out.str();
    EXPECT_NE(out.str().find(shut ? "Files found: 2\n" : "Files found: 3\n"), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("outside"), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("Folder links not entered: 1\n") != std::string::npos, linked) << out.str();
    const std::string errors = err.str();
    EXPECT_EQ(errors.rfind(tree + "\\held.bin: ERROR ", 0), 0u) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), shut ? 2 : 1) << errors;
    EXPECT_EQ(errors.find(tree + "\\shut: ERROR ") != std::string::npos, shut) << errors;
  }
  const std::string logged = p.files.ReadText(log).value_or("");
  EXPECT_EQ(logged.rfind("=== ", 0), 0u) << logged;
  size_t headers = 0;
  for (size_t at = 0; (at = logged.find("morvanta-cli " MORVANTA_VERSION "  Database: Thursday, 10.12.2026, Upd 0042 ===\r\n", at)) != std::string::npos; ++at)
    ++headers;
  EXPECT_EQ(headers, 2u) << logged;
  EXPECT_NE(logged.find(tree + "\\held.bin: ERROR "), std::string::npos) << logged;
  // A path that is not there is an error line naming it; nothing else was scanned: exit 2.
  app::Session session(p, M().Scratch() + "\\");
  std::ostringstream out, err;
  EXPECT_EQ(cli::Run(session, {"scan", tree + "\\no such folder", "--database", database}, out, err), kError);
  EXPECT_EQ(err.str().rfind(tree + "\\no such folder: ERROR ", 0), 0u) << err.str();
  EXPECT_NE(out.str().find("Not examined: 1\n"), std::string::npos) << out.str();
  if (linked) M().RemoveFolderLink(tree + "\\link");
}

MORVANTA_CONTRACT_SUITE(CliAutorunsOnMachine);

// A standard user's `autoruns`: HKLM's Run key and Shell Folders may be read but not
// changed, and their value and Startup-folder entry are listed all the same.
TEST_P(CliAutorunsOnMachine, KeysReadableButNotWritableAreListed) {
  auto p = P();
  using platform::RegRoot;
  const std::string run = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  const std::string shellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
  ASSERT_TRUE(p.files.WriteAll(M().ScratchPath("RegBase.rgk"), "1\r\n2\r\n" + run + "\r\nRun\r\n"));
  const std::string program = M().ScratchPath("mvautoruns.exe");
  ASSERT_TRUE(p.files.WriteAll(program, "MZ started for every user"));
  const std::string name = "MorvantaAutoruns" + M().Tag();
  const std::string startup = M().ScratchPath("All Startup");
  ASSERT_TRUE(p.files.CreateDirectory(startup));
  ASSERT_TRUE(M().CreateShortcut(startup + "\\mvautoruns.lnk", program));

  // What the test changes in the machine's keys goes again, after the keys' access is back.
  struct Restored {
    testing::Machine& m;
    platform::Registry& registry;
    std::string run, name, shellFolders;
    std::optional<platform::RegValue> commonStartup;
    bool hadFolders = false;
    ~Restored() {
      m.RestoreKeyAccess(RegRoot::LocalMachine, run);
      m.RestoreKeyAccess(RegRoot::LocalMachine, shellFolders);
      if (auto key = registry.OpenKey(RegRoot::LocalMachine, run)) key->DeleteValue(name);
      if (!hadFolders) {
        m.DeleteKeyTree(RegRoot::LocalMachine, shellFolders);
      } else if (auto key = registry.OpenKey(RegRoot::LocalMachine, shellFolders)) {
        if (commonStartup)
          key->WriteValue("Common Startup", *commonStartup);
        else
          key->DeleteValue("Common Startup");
      }
    }
  } restored{M(), p.registry, run, name, shellFolders, std::nullopt, false};
  if (auto key = p.registry.OpenKey(RegRoot::LocalMachine, shellFolders, platform::RegAccess::Read)) {
    restored.hadFolders = true;
    restored.commonStartup = key->ReadValue("Common Startup");
  }
  ASSERT_TRUE(p.registry.CreateKey(RegRoot::LocalMachine, run)
                  ->WriteValue(name, platform::RegValue::FromString(program + " /all")));
  ASSERT_TRUE(p.registry.CreateKey(RegRoot::LocalMachine, shellFolders)
                  ->WriteValue("Common Startup", platform::RegValue::FromString(startup)));
  ASSERT_TRUE(M().MakeKeyReadOnly(RegRoot::LocalMachine, run));
  ASSERT_TRUE(M().MakeKeyReadOnly(RegRoot::LocalMachine, shellFolders));

  app::Session session(p, M().Scratch() + "\\");
  std::ostringstream out, err;
  EXPECT_EQ(cli::Run(session, {"autoruns"}, out, err), kClean) << err.str();
  const std::string digest = scan::ReadFileDigest(p.files, program).value_or("<none>");
  const std::string sha256 = scan::FileSha256(p.files, program).md5.value_or("<none>");
  const std::string hashes = ",25," + digest + "," + sha256 + ",,\n";
  const std::string text = platform::FoldCase(out.str());
  const std::string lm = "HKEY_LOCAL_MACHINE\\" + run;
  EXPECT_NE(text.find(platform::FoldCase("\nRegStartup," + name + "," + lm + ",yes," + program +
                                         " /all," + program + hashes)),
            std::string::npos)
      << out.str();
  EXPECT_NE(text.find(platform::FoldCase("\nStartup,mvautoruns.lnk," + startup + ",yes," + program +
                                         "," + program + hashes)),
            std::string::npos)
      << out.str();
}

}  // namespace
}  // namespace morvanta::cli
