// morvanta-cli's scan on every machine: the fake, and under Wine the real system with files
// planted in its system folder and Temp.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/session.h"
#include "cli.h"
#include "contract_test.h"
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
    ASSERT_TRUE(p.files.CopyFile(own, planted, false));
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

}  // namespace
}  // namespace morvanta::cli
