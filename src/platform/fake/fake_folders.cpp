#include "platform/fake/fake_folders.h"

#include <algorithm>

#include "platform/text.h"

namespace morvanta::platform::fake {

FakeFolders::FakeFolders() {
  const std::string user = "C:\\users\\tester";
  const std::string all = "C:\\ProgramData";
  // Only these identifiers have a path; SpecialFolder answers any other identifier with an empty
  // string, the same answer that SetSpecialFolder with "" gives.
  special_ = {
      {csidl::Personal, user + "\\Documents"},
      {csidl::Favorites, user + "\\Favorites"},
      {csidl::Startup, user + "\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup"},
      {csidl::StartMenu, user + "\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu"},
      {csidl::DesktopDirectory, user + "\\Desktop"},
      {csidl::Templates, user + "\\AppData\\Roaming\\Microsoft\\Windows\\Templates"},
      {csidl::CommonStartMenu, all + "\\Microsoft\\Windows\\Start Menu"},
      {csidl::CommonPrograms, all + "\\Microsoft\\Windows\\Start Menu\\Programs"},
      {csidl::CommonStartup, all + "\\Microsoft\\Windows\\Start Menu\\Programs\\StartUp"},
      {csidl::CommonDesktopDirectory, "C:\\users\\Public\\Desktop"},
      {csidl::AppData, user + "\\AppData\\Roaming"},
      {csidl::InternetCache, user + "\\AppData\\Local\\Microsoft\\Windows\\INetCache"},
      {csidl::Cookies, user + "\\AppData\\Roaming\\Microsoft\\Windows\\Cookies"},
      {csidl::History, user + "\\AppData\\Local\\Microsoft\\Windows\\History"},
      {csidl::CommonAppData, all},
      {csidl::Profile, user},
  };
  drives_ = {{"C:\\", DriveType::Fixed}};
}

std::string FakeFolders::SpecialFolder(int csidl) {
  auto it = special_.find(csidl);
  return it == special_.end() ? std::string() : it->second;
}

std::vector<std::string> FakeFolders::LogicalDrives() {
  std::vector<std::string> roots;
  // Roots come out in std::map order, sorted by exact string, so "D:\\" follows "C:\\" whatever
  // order they were added in.
  for (const auto& d : drives_) roots.push_back(d.first);
  return roots;
}

DriveType FakeFolders::GetDriveType(const std::string& root) {
  // Drive keys are stored as given, so the map's own find would miss "c:\\" for "C:\\". The linear
  // scan compares without case instead.
  auto it = std::find_if(drives_.begin(), drives_.end(),
                         [&](const auto& d) { return EqualsNoCase(d.first, root); });
  return it == drives_.end() ? DriveType::NoRootDir : it->second;
}

bool FakeFolders::IsHostRoot(const std::string& root) {
  // Compares without case, as GetDriveType does, so a root set as "Z:\\" matches "z:\\".
  return std::any_of(hostRoots_.begin(), hostRoots_.end(),
                     [&](const std::string& r) { return EqualsNoCase(r, root); });
}

std::vector<std::string> FakeFolders::AllFolders() const {
  // The three fixed folders are listed even when a test has set them empty; special folders set
  // empty are skipped.
  std::vector<std::string> all = {windows_, system_, temp_};
  for (const auto& s : special_)
    if (!s.second.empty()) all.push_back(s.second);
  return all;
}

}  // namespace morvanta::platform::fake
