/*
 * Tests ComposeOsName, which turns a reported platform, version, build, service pack, product
 * type, suite mask, processor architecture and NT4 hotfix flag into a display name. It also tests
 * IsUnsupportedOs, which refuses the 95, 98, Millennium and 2000 names by searching the composed
 * name. Each table row is one parameterised case named by its label. OsDisplayName gathers the
 * same inputs from a fake platform: it asks for the version twice and looks up the NT4 hotfix key
 * in the registry.
 */
#include <gtest/gtest.h>

#include "app/os_name.h"
#include "platform/fake/fake_platform.h"

namespace morvanta::app {
namespace {

using platform::OsVersion;

// Builds a version with productType 1 and no suite bits by default; the rows name 1 a workstation
// and treat 2 and 3 as servers.
OsVersion Make(uint32_t platformId, uint32_t major, uint32_t minor, uint32_t build,
               std::string servicePack, uint8_t productType = 1, uint16_t suite = 0) {
  OsVersion v;
  v.platformId = platformId;
  v.major = major;
  v.minor = minor;
  v.build = build;
  v.servicePack = std::move(servicePack);
  v.productType = productType;
  v.suiteMask = suite;
  return v;
}

struct NameCase {
  const char* label;
  OsVersion version;
  uint16_t architecture;
  bool hotfix;
  const char* name;
  // Whether IsUnsupportedOs refuses the composed name.
  bool refused;
};

const uint16_t x86 = platform::arch::Intel, x64 = platform::arch::Amd64;

class OsNameTable : public ::testing::TestWithParam<NameCase> {};

TEST_P(OsNameTable, ComposesAndJudges) {
  const NameCase& c = GetParam();
  // IsUnsupportedOs judges this composed name, so each row checks both functions together.
  std::string name = ComposeOsName(c.version, c.architecture, c.hotfix);
  EXPECT_EQ(name, c.name);
  EXPECT_EQ(IsUnsupportedOs(name), c.refused);
}

// On platform 1 the service-pack letter picks the release: B or C makes 95 OSR2, and A makes 98
// SE; a minor of 20 yields an empty name, which is not refused. An empty service pack leaves two
// blanks before "(Build" in the XP, 2000 and 2003 names, and NT4 joins "4.0" to its service pack
// with no blank. Only the build's low 16 bits show, so 0x12340000 + 2698 prints 2698.
INSTANTIATE_TEST_SUITE_P(
    EveryRow, OsNameTable,
    ::testing::Values(
        NameCase{"Win32s", Make(0, 3, 10, 0, ""), x86, false, "Microsoft Win32s", false},
        NameCase{"Win95", Make(1, 4, 0, 950, " A "), x86, false, "Microsoft Windows 95", true},
        NameCase{"Win95Osr2B", Make(1, 4, 0, 1111, " B "), x86, false, "Microsoft Windows 95 OSR2", true},
        NameCase{"Win95Osr2C", Make(1, 4, 0, 1212, " C"), x86, false, "Microsoft Windows 95 OSR2", true},
        NameCase{"Win98", Make(1, 4, 10, 1998, " "), x86, false, "Microsoft Windows 98", true},
        NameCase{"Win98Se", Make(1, 4, 10, 2222, " A "), x86, false, "Microsoft Windows 98 SE", true},
        NameCase{"WinMe", Make(1, 4, 90, 3000, ""), x86, false, "Microsoft Windows Millennium Edition", true},
        NameCase{"Win9xOther", Make(1, 4, 20, 1, ""), x86, false, "", false},
        NameCase{"Server2003Enterprise", Make(2, 5, 2, 3790, "Service Pack 2", 3, 0x0002), x86, false,
                 "Microsoft Windows Server 2003 Enterprise Edition Service Pack 2 (Build 3790)", false},
        NameCase{"Server2003Datacenter", Make(2, 5, 2, 3790, "", 3, 0x0082), x86, false,
                 "Microsoft Windows Server 2003 Datacenter Edition  (Build 3790)", false},
        NameCase{"Server2003Web", Make(2, 5, 2, 3790, "", 3, 0x0400), x86, false,
                 "Microsoft Windows Server 2003 Web Edition  (Build 3790)", false},
        NameCase{"Server2003Standard", Make(2, 5, 2, 3790, "", 3, 0x0410), x86, false,
                 "Microsoft Windows Server 2003 Standard Edition  (Build 3790)", false},
        NameCase{"XpProSp2", Make(2, 5, 1, 2600, "Service Pack 2"), x86, false,
                 "Microsoft Windows XP Professional Service Pack 2 (Build 2600)", false},
        NameCase{"XpHome", Make(2, 5, 1, 2600, "Service Pack 3", 1, 0x0200), x86, false,
                 "Microsoft Windows XP Home Edition Service Pack 3 (Build 2600)", false},
        // The x64 edition of XP is an NT 5.2 workstation; a 64-bit system of another version
        // is no XP.
        NameCase{"Xp64", Make(2, 5, 2, 3790, "Service Pack 2"), x64, false,
                 "Microsoft Windows XP Professional x64 Edition Service Pack 2 (Build 3790)", false},
        NameCase{"Win7x64", Make(2, 6, 1, 7601, "Service Pack 1"), x64, false,
                 "Microsoft Windows 7 x64 Service Pack 1 (Build 7601)", false},
        NameCase{"VistaX64", Make(2, 6, 0, 6002, "Service Pack 2"), x64, false,
                 "Microsoft Windows Vista Professional Service Pack 2 (Build 6002)", false},
        NameCase{"Vista", Make(2, 6, 0, 6002, "Service Pack 2"), x86, false,
                 "Microsoft Windows Vista Professional Service Pack 2 (Build 6002)", false},
        NameCase{"Win2000", Make(2, 5, 0, 2195, "Service Pack 4"), x86, false,
                 "Microsoft Windows 2000 Professional Service Pack 4 (Build 2195)", true},
        NameCase{"Win2000AdvancedServer", Make(2, 5, 0, 2195, "", 3, 0x0002), x86, false,
                 "Microsoft Windows 2000 Advanced Server  (Build 2195)", true},
        NameCase{"Win2000Datacenter", Make(2, 5, 0, 2195, "", 3, 0x0080), x86, false,
                 "Microsoft Windows 2000 Datacenter Server  (Build 2195)", true},
        NameCase{"Win2000Server", Make(2, 5, 0, 2195, "", 3), x86, false,
                 "Microsoft Windows 2000 Server  (Build 2195)", true},
        NameCase{"Win7", Make(2, 6, 1, 7601, "Service Pack 1"), x86, false,
                 "Microsoft Windows 7 Service Pack 1 (Build 7601)", false},
        NameCase{"Win7Home", Make(2, 6, 1, 7600, "", 1, 0x0200), x86, false,
                 "Microsoft Windows 7 (Build 7600)", false},
        NameCase{"Win8", Make(2, 6, 2, 9200, ""), x64, false, "Microsoft Windows 8 x64 (Build 9200)", false},
        NameCase{"Win81", Make(2, 6, 3, 9600, ""), x86, false, "Microsoft Windows 8.1 (Build 9600)", false},
        NameCase{"Win10", Make(2, 10, 0, 19045, ""), x64, false, "Microsoft Windows 10 x64 (Build 19045)", false},
        NameCase{"Win10LastBefore11", Make(2, 10, 0, 21999, ""), x64, false,
                 "Microsoft Windows 10 x64 (Build 21999)", false},
        // Windows 11 reports version 10.0 too; its build tells it, and "2000" in the build
        // number refuses nothing.
        NameCase{"Win11First", Make(2, 10, 0, 22000, ""), x64, false, "Microsoft Windows 11 x64 (Build 22000)", false},
        NameCase{"Win11", Make(2, 10, 0, 26100, ""), x64, false, "Microsoft Windows 11 x64 (Build 26100)", false},
        NameCase{"Server2008Enterprise", Make(2, 6, 0, 6001, "Service Pack 1", 3, 0x0002), x86, false,
                 "Microsoft Windows Server 2008 Service Pack 1 (Build 6001)", false},
        NameCase{"Server2008R2", Make(2, 6, 1, 7601, "Service Pack 1", 3), x64, false,
                 "Microsoft Windows Server 2008 R2 x64 Service Pack 1 (Build 7601)", false},
        NameCase{"DomainController", Make(2, 6, 1, 7600, "", 2), x86, false,
                 "Microsoft Windows Server 2008 R2 (Build 7600)", false},
        NameCase{"Server2012", Make(2, 6, 2, 9200, "", 3), x64, false, "Microsoft Windows Server 2012 x64 (Build 9200)", false},
        NameCase{"Server2012R2", Make(2, 6, 3, 9600, "", 3), x64, false,
                 "Microsoft Windows Server 2012 R2 x64 (Build 9600)", false},
        NameCase{"Server2016", Make(2, 10, 0, 14393, "", 3), x64, false,
                 "Microsoft Windows Server 2016 x64 (Build 14393)", false},
        NameCase{"Server2019", Make(2, 10, 0, 17763, "", 2), x64, false,
                 "Microsoft Windows Server 2019 x64 (Build 17763)", false},
        NameCase{"Server2022", Make(2, 10, 0, 20348, "", 3), x64, false,
                 "Microsoft Windows Server 2022 x64 (Build 20348)", false},
        NameCase{"Server2025", Make(2, 10, 0, 26100, "", 3), x64, false,
                 "Microsoft Windows Server 2025 x64 (Build 26100)", false},
        NameCase{"ServerVersion23H2", Make(2, 10, 0, 25398, "", 3), x64, false,
                 "Microsoft Windows Server 2022 x64 (Build 25398)", false},
        NameCase{"Nt4Workstation", Make(2, 4, 0, 1381, "Service Pack 5"), x86, false,
                 "Microsoft Windows NT Workstation 4.0Service Pack 5 (Build 1381)", false},
        NameCase{"Nt4Sp6aWithHotfix", Make(2, 4, 0, 1381, "service pack 6 "), x86, true,
                 "Microsoft Windows NT Workstation 4.0 Service Pack 6a  (Build 1381)", false},
        NameCase{"Nt4Sp6WithoutHotfix", Make(2, 4, 0, 1381, "Service Pack 6 "), x86, false,
                 "Microsoft Windows NT Workstation 4.0Service Pack 6  (Build 1381)", false},
        // The name is searched without its build number: "95" or "98" there refuses nothing.
        NameCase{"BuildWith95", Make(2, 5, 1, 2953, ""), x86, false,
                 "Microsoft Windows XP Professional  (Build 2953)", false},
        NameCase{"BuildWith98LowBits", Make(2, 5, 1, 0x12340000u + 2698, ""), x86, false,
                 "Microsoft Windows XP Professional  (Build 2698)", false}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return info.param.label; });

TEST(OsDisplayName, QueriesTwiceThenGivesAnEmptyName) {
  platform::fake::FakePlatform machine;
  // The fake reports this version with a second argument of 1, and OsDisplayName asks for it
  // twice.
  machine.system.SetVersion(Make(2, 5, 1, 2600, "Service Pack 2"), 1);
  EXPECT_EQ(OsDisplayName(machine.Get()),
            "Microsoft Windows XP Professional Service Pack 2 (Build 2600)");
  EXPECT_EQ(machine.system.VersionQueries(), 2);

  // With that second argument at 2, the same version gives an empty name.
  machine.system.SetVersion(Make(2, 5, 1, 2600, "Service Pack 2"), 2);
  EXPECT_EQ(OsDisplayName(machine.Get()), "");
  EXPECT_FALSE(IsUnsupportedOs(""));  // an empty name lets the program start
}

TEST(OsDisplayName, LooksForTheNt4HotfixKey) {
  platform::fake::FakePlatform machine;
  // Service Pack 6 without the hotfix key gets no "a" and no blank after "4.0".
  machine.system.SetVersion(Make(2, 4, 0, 1381, "Service Pack 6 "));
  EXPECT_EQ(OsDisplayName(machine.Get()),
            "Microsoft Windows NT Workstation 4.0Service Pack 6  (Build 1381)");
  // Creating the Q246009 hotfix key under LocalMachine turns the same version into " Service Pack
  // 6a ", as the hotfix flag does in ComposeOsName.
  machine.registry.CreateKey(platform::RegRoot::LocalMachine,
                             "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Hotfix\\Q246009");
  EXPECT_EQ(OsDisplayName(machine.Get()),
            "Microsoft Windows NT Workstation 4.0 Service Pack 6a  (Build 1381)");
}

}  // namespace
}  // namespace morvanta::app
