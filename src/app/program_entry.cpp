/*
 * Handles the program's two start modes and the cleanup after upgrades. DecideEntryMode picks the
 * mode from the file name. In upgrade mode, ReplaceInstalledProgram copies the running file over
 * the installed program and starts it. The two Delete functions remove what an upgrade or an
 * unfinished download left in the program folder.
 */
#include "app/program_entry.h"

#include <algorithm>
#include <cstddef>
#include "platform/text.h"

namespace morvanta::app {

const char kUpgradeFileName[] = "kavup.exe";
const char kProgramFileName[] = "morvanta.exe";

EntryMode DecideEntryMode(const std::string& modulePath) {
  return platform::FileNamePart(modulePath) == kUpgradeFileName ? EntryMode::Upgrade : EntryMode::Normal;
}

bool ReplaceInstalledProgram(platform::Platform& p, const std::string& modulePath,
                             ReplacementOptions options) {
  const std::string installed = platform::FolderPart(modulePath) + kProgramFileName;
  const auto image = p.files.ReadAll(modulePath);
  bool replaced = false;
  // An empty or unreadable image is never written; the installed program is still started and the
  // result is false.
  if (image && !image->empty()) {
    const uint32_t start = p.system.TickCount();
    while (true) {
      if (p.files.WriteAtomically(installed, image->data(), image->size())) {
        replaced = true;
        break;
      }
      // The deadline is checked only after a failed write, so a non-empty image always gets at
      // least one try.
      if (p.system.TickCount() - start >= options.giveUpMilliseconds) break;
      p.system.Sleep(options.retryMilliseconds);
    }
  }
  p.shell.Open(installed);
  return replaced;
}

void DeleteLeftoverUpgrade(platform::Files& files, const std::string& programFolder) {
  files.DeleteFile(programFolder + kUpgradeFileName);
}

void DeleteLeftoverDownloads(platform::Files& files, const std::string& programFolder) {
  const platform::Listing listing = files.ListFolder(programFolder + "*.part*");
  for (const platform::DirEntry& entry : listing.entries) {
    if (entry.IsDirectory()) continue;
    std::string name = entry.name;
    // For example, "db.part3.sig" is cut to "db.part3", whose tail "3" is all digits, so the
    // listed name with its ".sig" is deleted; "db.part" and "db.partial" are kept.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".sig") == 0)
      name.resize(name.size() - 4);
    const size_t part = name.rfind(".part");
    if (part == std::string::npos || part + 5 == name.size()) continue;
    const bool number = std::all_of(name.begin() + static_cast<std::ptrdiff_t>(part) + 5,
                                    name.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (number) files.DeleteFile(programFolder + entry.name);
  }
}

}  // namespace morvanta::app
