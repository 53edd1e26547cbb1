/*
 * Serves the made-up machine's answers from fields that the test set-up calls change: a version
 * record that can be made to fail a set number of times, version resources kept per case-folded
 * path and handed out as copies, and an environment keyed by case-folded name that the constructor
 * fills and ExpandEnvironment reads.
 */
#include "platform/fake/fake_system_info.h"
#include "platform/environment.h"
#include "platform/text.h"

namespace morvanta::platform::fake {
namespace {

class FakeVersionResource : public VersionResource {
 public:
  explicit FakeVersionResource(FakeVersionInfo info) : info_(std::move(info)) {}
  std::vector<std::pair<uint16_t, uint16_t>> Translations() override {
    return info_.translations;
  }
  std::optional<std::string> QueryString(const std::string& subBlock) override {
    // Names compare without regard to case, so the first match in the map's order wins.
    for (const auto& s : info_.strings)
      if (EqualsNoCase(s.first, subBlock)) return s.second;
    return std::nullopt;
  }

 private:
  FakeVersionInfo info_;
};

}  // namespace

FakeSystemInfo::FakeSystemInfo() {
  OsVersion xp;
  xp.major = 5;
  xp.minor = 1;
  xp.build = 2600;
  xp.platformId = 2;
  xp.servicePack = "Service Pack 3";
  xp.servicePackMajor = 3;
  xp.suiteMask = 0x0100;
  xp.productType = 1;
  version_ = xp;
  // The variables a Windows process finds, for the fake's folders and user.
  const std::pair<const char*, const char*> variables[] = {
      {"SystemDrive", "C:"},
      {"SystemRoot", "C:\\windows"},
      {"windir", "C:\\windows"},
      {"ProgramFiles", "C:\\Program Files"},
      {"CommonProgramFiles", "C:\\Program Files\\Common Files"},
      {"ProgramData", "C:\\ProgramData"},
      {"ALLUSERSPROFILE", "C:\\ProgramData"},
      {"PUBLIC", "C:\\users\\Public"},
      {"USERPROFILE", "C:\\users\\tester"},
      {"APPDATA", "C:\\users\\tester\\AppData\\Roaming"},
      {"LOCALAPPDATA", "C:\\users\\tester\\AppData\\Local"},
      {"TEMP", "C:\\users\\tester\\Temp"},
      {"TMP", "C:\\users\\tester\\Temp"},
      {"USERNAME", "tester"},
  };
  // Goes through SetEnvironmentValue so the names are stored case-folded, as ExpandEnvironment
  // looks them up.
  for (const auto& v : variables) SetEnvironmentValue(v.first, v.second);
}

std::string FakeSystemInfo::ExpandEnvironment(const std::string& text) {
  return ExpandPercentNames(text, [this](const std::string& name) -> std::optional<std::string> {
    const auto it = environment_.find(FoldCase(name));
    if (it == environment_.end()) return std::nullopt;
    return it->second;
  });
}

void FakeSystemInfo::SetEnvironmentValue(const std::string& name, const std::string& value) {
  if (value.empty())
    environment_.erase(FoldCase(name));
  else
    environment_[FoldCase(name)] = value;
}

std::optional<OsVersion> FakeSystemInfo::QueryVersion() {
  // Counted before the failure check, so VersionQueries includes the queries that failed.
  ++versionQueries_;
  // With failures set to 2, the first two queries return nothing and the third returns the record.
  if (versionFailures_ > 0) {
    --versionFailures_;
    return std::nullopt;
  }
  return version_;
}

std::unique_ptr<VersionResource> FakeSystemInfo::OpenVersionResource(const std::string& path) {
  // Folded as SetVersionInfo stores it, so a path differing only in letter case finds the same
  // info.
  auto it = versionInfo_.find(FoldCase(path));
  if (it == versionInfo_.end()) return nullptr;
  return std::make_unique<FakeVersionResource>(it->second);
}

void FakeSystemInfo::SetVersion(std::optional<OsVersion> version, int failures) {
  // A null version makes every query after the failures return nothing as well.
  version_ = std::move(version);
  versionFailures_ = failures;
}

void FakeSystemInfo::SetVersionInfo(const std::string& path, FakeVersionInfo info) {
  versionInfo_[FoldCase(path)] = std::move(info);
}

}  // namespace morvanta::platform::fake
