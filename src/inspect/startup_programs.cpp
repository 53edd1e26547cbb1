/*
 * Maps the eight registry place codes and the two folder codes onto roots and keys, lists the
 * string values and Startup-folder files each place holds, and moves a value between a Run or
 * RunServices key and its "_Bak" twin. In a code, "_S" picks RunServices, "_B" picks the disabled
 * twin, and "HKCU" or "CU" picks the current user. PairKey joins these, so KeyOfCode and ChangeReg
 * always agree on a key. Loading only reads. ChangeReg first checks that the value is still as
 * listed, then writes the new key, and only after that deletes from the old one.
 */
#include "inspect/startup_programs.h"
#include "platform/text.h"

namespace morvanta::inspect {
namespace {

constexpr char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kRunServicesKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunServices";
constexpr char kBakSuffix[] = "_Bak";
constexpr char kShellFolders[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// Builds the key from the code's "_S" and an explicit disabled flag, so either twin of one pair
// can be named. For example, "HKLM_S" with true gives RunServices_Bak, and with false gives
// RunServices.
std::string PairKey(const std::string& code, bool disabled) {
  std::string key = platform::Contains(code, "_S") ? kRunServicesKey : kRunKey;
  if (disabled) key += kBakSuffix;
  return key;
}

}  // namespace

const std::array<const char*, 8>& RegistryPlaceCodes() {
  static const std::array<const char*, 8> codes = {"HKCU", "HKCU_B", "HKCU_S", "HKCU_S_B",
                                                   "HKLM", "HKLM_B", "HKLM_S", "HKLM_S_B"};
  return codes;
}

const std::array<const char*, 2>& FolderPlaceCodes() {
  static const std::array<const char*, 2> codes = {"CU", "LM"};
  return codes;
}

// Any code that is neither an HKCU code nor "CU" falls to local machine, unknown codes included.
platform::RegRoot RootOfCode(const std::string& code) {
  return platform::Contains(code, "HKCU") || code == "CU" ? platform::RegRoot::CurrentUser
                                                 : platform::RegRoot::LocalMachine;
}

std::string KeyOfCode(const std::string& code) { return PairKey(code, IsDisabledCode(code)); }

bool IsDisabledCode(const std::string& code) { return platform::Contains(code, "_B"); }

// Worked: "\"C:\\Prog\\a.exe\" /x" loses its leading quote and is lower-cased. It is then cut at
// its last quote, giving "c:\\prog\\a.exe".
std::string DerivedProgramPath(const std::string& command) {
  std::string path = command;
  if (!path.empty() && path.front() == '"') path.erase(0, 1);
  path = TrimControls(platform::AsciiLower(path));
  const size_t quote = path.rfind('"');
  if (quote != std::string::npos) return path.substr(0, quote);
  // With no quote left, a rundll32 line drops "rundll32.exe" and the one character after it (13 in
  // all), then keeps text up to the first ".dll". So "rundll32.exe shell.dll,Entry" gives
  // "shell.dll", and a line of 13 characters or fewer gives an empty path.
  if (path.compare(0, 12, "rundll32.exe") == 0) {
    path = path.size() > 13 ? path.substr(13) : std::string();
    const size_t dll = path.find(".dll");
    if (dll != std::string::npos) path.resize(dll + 4);
    return path;
  }
  // Otherwise the path ends at the first ".exe" followed by a blank, which drops the arguments. A
  // line without that pattern stays whole.
  const size_t exe = path.find(".exe ");
  if (exe != std::string::npos) path.resize(exe + 4);
  return path;
}

std::vector<StartupRegEntry> LoadFromReg(platform::Registry& registry, const std::string& code) {
  std::vector<StartupRegEntry> entries;
  // Listing reads only: a standard user reads the machine-wide keys but cannot change them.
  auto key = registry.OpenKey(RootOfCode(code), KeyOfCode(code), platform::RegAccess::Read);
  if (!key) return entries;
  for (const std::string& name : key->ListValueNames()) {
    auto value = key->ReadValue(name);
    // A value that cannot be read is skipped in the same way as one that is not text.
    if (!value || !value->IsText()) continue;
    StartupRegEntry entry;
    entry.name = name;
    entry.command = value->AsText();
    entry.code = code;
    entry.programPath = DerivedProgramPath(entry.command);
    // The enabled marker comes from the place, not from the value: everything found in a "_B" key
    // is disabled.
    entry.enabled = !IsDisabledCode(code);
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::vector<StartupRegEntry> LoadAllFromReg(platform::Registry& registry) {
  std::vector<StartupRegEntry> all;
  // Places come in the fixed order of RegistryPlaceCodes, and each keeps its own registry order.
  for (const char* code : RegistryPlaceCodes()) {
    auto place = LoadFromReg(registry, code);
    all.insert(all.end(), place.begin(), place.end());
  }
  return all;
}

std::vector<StartupFolderEntry> LoadFromDir(platform::Platform p, const std::string& code) {
  std::vector<StartupFolderEntry> entries;
  platform::RegistryObject reg(p.registry);
  reg.SetRootKey(RootOfCode(code));
  // The folder comes from the Shell Folders values: "Startup" for "CU", "Common Startup" for any
  // other code. A missing key or value yields no entries.
  if (!reg.OpenKey(kShellFolders, false, platform::RegAccess::Read)) return entries;
  const std::string folder =
      reg.ReadString(code == "CU" ? "Startup" : "Common Startup").value_or("");
  reg.CloseKey();
  if (folder.empty()) return entries;
  // A folder written with its last backslash ("D:\\") takes no second one.
  const std::string prefix = folder.back() == '\\' ? folder : folder + "\\";
  auto listing = p.files.List(prefix + "*");
  if (!listing) return entries;
  for (const platform::DirEntry& file : *listing) {
    if (file.name == "." || file.name == "..") continue;
    StartupFolderEntry entry;
    entry.fileName = file.name;
    entry.code = code;
    entry.fullPath = prefix + file.name;
    // A file that is not a shortcut, or whose target cannot be read, shows its own full path as
    // its target.
    entry.target = TrimControls(p.shell.ShortcutTarget(entry.fullPath).value_or(""));
    if (entry.target.empty()) entry.target = entry.fullPath;
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::vector<StartupFolderEntry> LoadAllFromDirs(platform::Platform p) {
  std::vector<StartupFolderEntry> all;
  for (const char* code : FolderPlaceCodes()) {
    auto place = LoadFromDir(p, code);
    all.insert(all.end(), place.begin(), place.end());
  }
  return all;
}

ChangeResult ChangeReg(platform::Registry& registry, const StartupRegEntry& entry, bool ticked,
                       bool remove, platform::SystemError* why) {
  auto failed = [&](const platform::SystemError& error) {
    if (why) *why = error;
    return ChangeResult::Failed;
  };
  const platform::RegRoot root = RootOfCode(entry.code);
  // PairKey ignores the code's "_B", so the enabled marker alone chooses which twin the value is
  // looked for in.
  const std::string current = PairKey(entry.code, !entry.enabled);
  {
    // The row may be stale: the value must still be there and still say what the row shows.
    auto key = registry.OpenKey(root, current, platform::RegAccess::Read);
    auto value = key ? key->ReadValue(entry.name) : std::nullopt;
    if (!value || !value->IsText() || value->AsText() != entry.command) return ChangeResult::Stale;
  }
  // A ticked box makes the live key the target and the "_Bak" twin the source. With remove the
  // same choice is made, and the value is deleted from the target here and from the source below.
  const std::string target = PairKey(entry.code, !ticked);
  const std::string source = PairKey(entry.code, ticked);
  // CreateKey makes the target when it is absent; for example, the first disable of an HKCU value
  // creates Run_Bak.
  auto targetKey = registry.CreateKey(root, target);
  if (!targetKey) return failed(registry.LastError());
  if (remove) {
    targetKey->DeleteValue(entry.name);
  } else {
    // A value stored for expansion ("%ProgramFiles%\...") keeps its type on the move.
    platform::RegType type = platform::RegType::String;
    if (auto sourceKey = registry.OpenKey(root, source, platform::RegAccess::Read)) {
      auto old = sourceKey->ReadValue(entry.name);
      if (old && old->type == platform::RegType::ExpandString) type = old->type;
    }
    if (!targetKey->WriteValue(entry.name, platform::RegValue::FromString(entry.command, type)))
      return failed(targetKey->LastError());
  }
  // The target key is closed before the source is opened for writing. The result of the source
  // deletion does not change the Done that follows.
  targetKey.reset();
  if (auto sourceKey = registry.OpenKey(root, source, platform::RegAccess::Write))
    sourceKey->DeleteValue(entry.name);
  return ChangeResult::Done;
}

// Only a mismatch between the box and where the value lives asks for a move: ticked in the "_Bak"
// key means Enable, unticked in the live key means Disable.
CheckChange CheckChangeOf(bool ticked, bool enabledMarker) {
  if (ticked && !enabledMarker) return CheckChange::Enable;
  if (!ticked && enabledMarker) return CheckChange::Disable;
  return CheckChange::None;
}

}  // namespace morvanta::inspect
