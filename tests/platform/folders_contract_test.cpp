#include <algorithm>

#include "contract_test.h"
#include "platform/text.h"

namespace morvanta::testing {
namespace {

namespace csidl = platform::csidl;
using platform::DriveType;

MORVANTA_CONTRACT_SUITE(FoldersContract);

TEST_P(FoldersContract, SystemFoldersExist) {
  auto p = P();
  const std::string windows = p.folders.WindowsDirectory();
  const std::string system = p.folders.SystemDirectory();
  const std::string temp = p.folders.TempPath();
  EXPECT_TRUE(p.files.DirectoryExists(windows)) << windows;
  EXPECT_TRUE(p.files.DirectoryExists(system)) << system;
  EXPECT_EQ(platform::AsciiLower(system).rfind(platform::AsciiLower(windows) + "\\", 0), 0u);
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(temp.back(), '\\');
  EXPECT_TRUE(p.files.DirectoryExists(temp.substr(0, temp.size() - 1))) << temp;
  EXPECT_NE(windows.back(), '\\');
}

TEST_P(FoldersContract, SpecialFoldersOfTheUser) {
  auto p = P();
  for (int id : {csidl::Personal, csidl::AppData, csidl::Profile, csidl::DesktopDirectory,
                 csidl::StartMenu, csidl::CommonAppData}) {
    std::string path = p.folders.SpecialFolder(id);
    ASSERT_FALSE(path.empty()) << "CSIDL " << id;
    EXPECT_EQ(path[1], ':') << path;
    EXPECT_TRUE(p.files.DirectoryExists(path)) << path;
    // Names are appended with a backslash of their own.
    EXPECT_NE(path.back(), '\\') << path;
  }
  // The user's folders lie below the profile.
  const std::string profile = platform::AsciiLower(p.folders.SpecialFolder(csidl::Profile));
  EXPECT_EQ(platform::AsciiLower(p.folders.SpecialFolder(csidl::AppData)).rfind(profile, 0), 0u);
}

// The folders' names take the file calls back to the same folders: a file written below
// the temporary folder under a name outside ASCII is listed there by that name.
TEST_P(FoldersContract, TempPathTakesNamesOutsideAscii) {
  auto p = P();
  const std::string name = "morvanta-\xD0\xB2\xD1\x80\xD0\xB5\xD0\xBC\xD0\xB5\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB9-" +
                           M().Tag() + "-\xF0\x9F\x98\x80.tmp";  // временный
  const std::string path = p.folders.TempPath() + name;
  ASSERT_TRUE(p.files.WriteAll(path, "temporary"));
  auto listed = p.files.List(p.folders.TempPath() + "morvanta-*-" + M().Tag() + "-*.tmp");
  const bool deleted = p.files.DeleteFile(path);
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ((*listed)[0].name, name);
  EXPECT_TRUE(deleted);
}

TEST_P(FoldersContract, WindowsDriveIsAFixedDrive) {
  auto p = P();
  const std::string root = p.folders.WindowsDirectory().substr(0, 2) + "\\";
  auto drives = p.folders.LogicalDrives();
  auto found = std::find_if(drives.begin(), drives.end(),
                            [&](const std::string& d) { return platform::EqualsNoCase(d, root); });
  ASSERT_NE(found, drives.end()) << root;
  EXPECT_EQ(p.folders.GetDriveType(*found), DriveType::Fixed);
  EXPECT_EQ(p.folders.GetDriveType("Q:\\"), DriveType::NoRootDir);
}

// Under Wine one fixed drive shows the host's whole file system; the system's own drive and
// a drive that is not there never are it, however the root is written.
TEST_P(FoldersContract, TheHostsWholeFileSystemIsKnownByItsDrive) {
  auto p = P();
  const auto host = M().HostRootDrive();
  for (const std::string& root : p.folders.LogicalDrives())
    EXPECT_EQ(p.folders.IsHostRoot(root), host && platform::EqualsNoCase(root, *host)) << root;
  const std::string systemDrive = p.folders.WindowsDirectory().substr(0, 2);
  EXPECT_FALSE(p.folders.IsHostRoot(systemDrive + "\\"));
  EXPECT_FALSE(p.folders.IsHostRoot("Q:\\"));
  if (host) {
    EXPECT_EQ(p.folders.GetDriveType(*host), DriveType::Fixed);
    EXPECT_TRUE(p.folders.IsHostRoot(platform::AsciiLower(*host)));
  }
}

}  // namespace
}  // namespace morvanta::testing
