/*
 * Builds the display name of the running Windows from its version record, and judges that name
 * against the unsupported systems. OsDisplayName reads the record and asks the registry for the
 * hotfix key only on NT 4.0, then hands both to ComposeOsName. ComposeOsName starts from
 * BaseName's family name. For NT it then either replaces that with ModernName's result, when that
 * is not empty, or appends Edition's suffix and the service pack. Either way it ends with the
 * build in parentheses. IsUnsupportedOs works on the finished name alone.
 */
#include "app/os_name.h"
#include "platform/text.h"

namespace morvanta::app {
namespace {

constexpr uint32_t kWin32s = 0, kWindows9x = 1, kWindowsNt = 2;
constexpr uint8_t kWorkstation = 1, kDomainController = 2, kServer = 3;
constexpr uint16_t kSuiteEnterprise = 0x0002, kSuiteDatacenter = 0x0080,
                   kSuitePersonal = 0x0200, kSuiteBlade = 0x0400;

const char kHotfix6aKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Hotfix\\Q246009";

// Both major and minor must match exactly; the build plays no part.
bool Is(const platform::OsVersion& v, uint32_t major, uint32_t minor) {
  return v.major == major && v.minor == minor;
}

// For example, a Windows 95 record whose pack text is " B" gives 'B', which BaseName reads as
// OSR2.
char SecondChar(const std::string& text) { return text.size() > 1 ? text[1] : '\0'; }

// Windows 7 and later, and the servers from 2008 on, by their own names: version 6.1 is
// Windows 7, 6.2 Windows 8, 6.3 Windows 8.1; 10.0 is Windows 10, or Windows 11 from build
// 22000 on. A server (a domain controller too) is told by its product type. Empty for the
// versions the older rows name.
std::string ModernName(const platform::OsVersion& v) {
  const bool server = v.productType == kServer || v.productType == kDomainController;
  if (Is(v, 6, 0)) return server ? "Microsoft Windows Server 2008" : "";
  if (Is(v, 6, 1)) return server ? "Microsoft Windows Server 2008 R2" : "Microsoft Windows 7";
  if (Is(v, 6, 2)) return server ? "Microsoft Windows Server 2012" : "Microsoft Windows 8";
  if (Is(v, 6, 3)) return server ? "Microsoft Windows Server 2012 R2" : "Microsoft Windows 8.1";
  if (Is(v, 10, 0)) {
    // Only the low 16 bits count as the build: a 10.0 workstation with build 22631 reads as
    // Windows 11, and one with 19045 as Windows 10.
    const uint32_t build = v.build & 0xFFFF;
    if (!server) return build >= 22000 ? "Microsoft Windows 11" : "Microsoft Windows 10";
    if (build >= 26100) return "Microsoft Windows Server 2025";
    if (build >= 20348) return "Microsoft Windows Server 2022";
    if (build >= 17763) return "Microsoft Windows Server 2019";
    return "Microsoft Windows Server 2016";
  }
  // Any other version above 6 that is not 10.0 gets a name built from its numbers, so 11.0 on a
  // server gives "Microsoft Windows 11.0 Server".
  if (v.major > 10 || (v.major == 10 && v.minor > 0) || (v.major > 6 && v.major < 10))
    return "Microsoft Windows " + std::to_string(v.major) + "." + std::to_string(v.minor) +
           (server ? " Server" : "");
  // Empty for versions below 6, for a 6.0 workstation and for 6 with a minor above 3, which leaves
  // the name to BaseName and Edition.
  return "";
}

std::string BaseName(const platform::OsVersion& v, uint16_t architecture) {
  // An unknown platform id, or a 9x version other than 4.0, 4.10 and 4.90, gives an empty name.
  switch (v.platformId) {
    case kWin32s: return "Microsoft Win32s";
    case kWindows9x:
      if (Is(v, 4, 0)) {
        char c = SecondChar(v.servicePack);
        return std::string("Microsoft Windows 95") + (c == 'B' || c == 'C' ? " OSR2" : "");
      }
      if (Is(v, 4, 10))
        return std::string("Microsoft Windows 98") + (SecondChar(v.servicePack) == 'A' ? " SE" : "");
      if (Is(v, 4, 90)) return "Microsoft Windows Millennium Edition";
      return "";
    case kWindowsNt:
      // The 64-bit XP is an NT 5.2 workstation; 5.2 is otherwise Server 2003.
      if (Is(v, 5, 2) && v.productType == kWorkstation && architecture == platform::arch::Amd64)
        return "Microsoft Windows XP Professional x64 Edition ";
      if (Is(v, 5, 2)) return "Microsoft Windows Server 2003";
      if (Is(v, 5, 1)) return "Microsoft Windows XP";
      if (Is(v, 6, 0)) return "Microsoft Windows Vista";
      if (Is(v, 5, 0)) return "Microsoft Windows 2000";
      return "Microsoft Windows NT";
  }
  return "";
}

std::string Edition(const platform::OsVersion& v) {
  // The bits are tested in order, so a mask with both Datacenter and Enterprise set reads as
  // Datacenter.
  const bool enterprise = v.suiteMask & kSuiteEnterprise;
  const bool datacenter = v.suiteMask & kSuiteDatacenter;
  switch (v.productType) {
    case kWorkstation:
      if (v.major == 4) return " Workstation 4.0";
      return (v.suiteMask & kSuitePersonal) ? " Home Edition " : " Professional ";
    case kServer:
      if (Is(v, 5, 2)) {
        if (datacenter) return " Datacenter Edition ";
        if (enterprise) return " Enterprise Edition ";
        // Web Edition needs the Blade bit alone: any other bit set beside it falls through to
        // Standard.
        if (v.suiteMask == kSuiteBlade) return " Web Edition ";
        return " Standard Edition ";
      }
      if (Is(v, 5, 0)) {
        if (datacenter) return " Datacenter Server ";
        if (enterprise) return " Advanced Server ";
        return " Server ";
      }
      // Any other server version, such as NT 4.0 with the Enterprise bit, reads " Server 4.0,
      // Enterprise Edition ".
      return " Server " + std::to_string(v.major) + "." + std::to_string(v.minor) +
             (enterprise ? ", Enterprise Edition " : "");
    case kDomainController:
    default:
      // A domain controller gets no edition text.
      return "";
  }
}

}  // namespace

std::string ComposeOsName(const std::optional<platform::OsVersion>& version,
                          uint16_t nativeArchitecture, bool hotfix6a) {
  if (!version) return "";
  const platform::OsVersion& v = *version;
  std::string name = BaseName(v, nativeArchitecture);
  // Win32s and the 9x family get no edition, service pack or build.
  if (v.platformId != kWindowsNt) return name;
  // For example, XP Home (a 5.1 workstation with the Personal bit, pack "Service Pack 2", build
  // 2600) ends as "Microsoft Windows XP Home Edition Service Pack 2 (Build 2600)".
  const std::string build = " (Build " + std::to_string(v.build & 0xFFFF) + ")";
  if (const std::string modern = ModernName(v); !modern.empty()) {
    name = modern;
    // Here the processor architecture, not the version, adds " x64", and a non-empty service pack
    // gets a space before it.
    if (nativeArchitecture == platform::arch::Amd64) name += " x64";
    if (!v.servicePack.empty()) name += " " + v.servicePack;
    return name + build;
  }
  // The x64 edition names its edition itself.
  if (!(Is(v, 5, 2) && v.productType == kWorkstation)) name += Edition(v);
  // The 6a name replaces the pack text only when the pack matches in any letter case and the key
  // was found.
  if (v.major == 4 && platform::EqualsNoCase(v.servicePack, "Service Pack 6 ") && hotfix6a)
    name += " Service Pack 6a ";
  else
    name += v.servicePack;
  return name + build;
}

std::string OsDisplayName(platform::Platform p) {
  auto version = p.system.QueryVersion();
  // A failed query is tried once more; two failures leave the record empty, and the name with it.
  if (!version) version = p.system.QueryVersion();
  bool hotfix = false;
  // The key's presence is all that is read.
  if (version && version->platformId == kWindowsNt && version->major == 4)
    hotfix = p.registry.OpenKey(platform::RegRoot::LocalMachine, kHotfix6aKey,
                               platform::RegAccess::Read) != nullptr;
  return ComposeOsName(version, p.system.NativeProcessorArchitecture(), hotfix);
}

bool IsUnsupportedOs(const std::string& osName) {
  // The build number is no part of the judgement: Windows 11 has a build 22000.
  const std::string lower = platform::AsciiLower(osName.substr(0, osName.rfind(" (Build ")));
  for (const char* mark : {"95", "98", "millennium", "2000"})
    if (lower.find(mark) != std::string::npos) return true;
  return false;
}

}  // namespace morvanta::app
