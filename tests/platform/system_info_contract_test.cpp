#include <algorithm>

#include "contract_test.h"
#include "platform/environment.h"
#include "platform/text.h"
#include "test_paths.h"

namespace morvanta::testing {
namespace {

MORVANTA_CONTRACT_SUITE(SystemInfoContract);

TEST_P(SystemInfoContract, DescribesAnNtSystem) {
  auto p = P();
  auto version = p.system.QueryVersion();
  ASSERT_TRUE(version);
  EXPECT_EQ(version->platformId, 2u);
  EXPECT_GE(version->major, 5u);
  EXPECT_GT(version->build, 0u);
  EXPECT_EQ(p.system.PackedVersion() & 0x80000000u, 0u);  // not the 9x family
  EXPECT_EQ(p.system.PackedVersion() & 0xFF, version->major);
  EXPECT_FALSE(p.system.UserName().empty());
  EXPECT_GE(p.system.ProcessorCount(), 1u);
  EXPECT_LE(p.system.ProcessorCount(), 4096u);
  const std::string module = platform::AsciiLower(p.system.ModulePath());
  ASSERT_GT(module.size(), 4u);
  EXPECT_EQ(module.substr(module.size() - 4), ".exe");
  EXPECT_NE(p.system.LongTimeText().find(':'), std::string::npos);
  // A date has its three numbers, whatever the separators.
  const std::string date = p.system.ShortDateText();
  EXPECT_GE(std::count_if(date.begin(), date.end(), [](char c) { return c >= '0' && c <= '9'; }), 4)
      << date;
}

// Variables expand as the system expands an autostart value: names without regard to case,
// unknown names and lone percent signs left as they are.
TEST_P(SystemInfoContract, ExpandsTheEnvironmentsVariables) {
  auto p = P();
  const std::string value = "C:\\Mv Expand \xC3\xA9t\xC3\xA9";  // été
  M().SetEnvironmentValue("MV_EXPAND_TEST", value);
  struct Removed {
    Machine& m;
    ~Removed() { m.SetEnvironmentValue("MV_EXPAND_TEST", ""); }
  } removed{M()};
  const std::string windows = p.folders.WindowsDirectory();
  const struct {
    std::string text, expanded;
  } cases[] = {
      {"%MV_EXPAND_TEST%\\x.exe -k", value + "\\x.exe -k"},
      {"\"%mv_expand_test%\\x.exe\" /s", "\"" + value + "\\x.exe\" /s"},
      {"%MV_EXPAND_TEST%%MV_EXPAND_TEST%", value + value},
      {"%MV_NO_SUCH_VARIABLE%\\x.exe", "%MV_NO_SUCH_VARIABLE%\\x.exe"},
      {"100% sure", "100% sure"},
      {"no variables", "no variables"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(p.system.ExpandEnvironment(c.text), c.expanded) << c.text;
  // The system's own: the Windows folder, whatever letter case the platform writes it in.
  EXPECT_TRUE(platform::EqualsNoCase(p.system.ExpandEnvironment("%SystemRoot%"), windows))
      << p.system.ExpandEnvironment("%SystemRoot%") << " " << windows;
  EXPECT_EQ(p.system.ExpandEnvironment("%APPDATA%").find('%'), std::string::npos);
  EXPECT_EQ(p.system.ExpandEnvironment("%TEMP%").find('%'), std::string::npos);
  EXPECT_EQ(p.system.ExpandEnvironment("%ProgramFiles%").find('%'), std::string::npos);
  M().SetEnvironmentValue("MV_EXPAND_TEST", "");
  EXPECT_EQ(p.system.ExpandEnvironment("%MV_EXPAND_TEST%"), "%MV_EXPAND_TEST%");
}

// A variable only the machine's stored environment defines, as a program started with
// another environment (a service's, another user's) meets it: expanded from the stored
// value, a REG_EXPAND_SZ one by the process's variables; the process's own comes first.
TEST_P(SystemInfoContract, ExpandsTheMachinesStoredVariablesTheProcessLacks) {
  auto p = P();
  using platform::RegRoot;
  using platform::RegType;
  using platform::RegValue;
  const std::string tag = M().Tag();
  const std::string plain = "MV_MACHINE_PLAIN_" + tag, expand = "MV_MACHINE_EXPAND_" + tag,
                    both = "MV_MACHINE_BOTH_" + tag;
  struct Removed {
    Machine& m;
    platform::Registry& registry;
    std::vector<std::string> names;
    ~Removed() {
      m.SetEnvironmentValue(names.back(), "");
      if (auto key = registry.OpenKey(RegRoot::LocalMachine, platform::kMachineEnvironmentKey))
        for (const std::string& name : names) key->DeleteValue(name);
    }
  } removed{M(), p.registry, {plain, expand, both}};
  {
    auto key = p.registry.CreateKey(RegRoot::LocalMachine, platform::kMachineEnvironmentKey);
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->WriteValue(plain, RegValue::FromString("C:\\Mv Machine")));
    ASSERT_TRUE(key->WriteValue(expand, RegValue::FromString("%SystemRoot%\\mv machine", RegType::ExpandString)));
    ASSERT_TRUE(key->WriteValue(both, RegValue::FromString("C:\\machine's")));
  }
  M().SetEnvironmentValue(both, "C:\\process's");
  const std::string windows = p.system.ExpandEnvironment("%SystemRoot%");
  const auto expanded = [&](const std::string& text) {
    return platform::ExpandWithMachineEnvironment(p.system, p.registry, text);
  };
  const struct {
    std::string text, expanded;
  } cases[] = {
      {"%" + plain + "%\\x.exe -k", "C:\\Mv Machine\\x.exe -k"},
      {"\"%" + platform::AsciiLower(plain) + "%\\x.exe\" /s", "\"C:\\Mv Machine\\x.exe\" /s"},
      {"%" + expand + "%\\x.exe", windows + "\\mv machine\\x.exe"},
      {"%" + both + "%\\x.exe", "C:\\process's\\x.exe"},
      {"%SystemRoot%\\%" + plain + "%", windows + "\\C:\\Mv Machine"},
      {"%MV_NO_SUCH_VARIABLE%\\x.exe", "%MV_NO_SUCH_VARIABLE%\\x.exe"},
      {"100% sure %" + plain + "%", "100% sure C:\\Mv Machine"},
      {"no variables", "no variables"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(expanded(c.text), c.expanded) << c.text;
  // The process's expansion alone knows nothing of them.
  EXPECT_EQ(p.system.ExpandEnvironment("%" + plain + "%"), "%" + plain + "%");
}

TEST_P(SystemInfoContract, ReadsVersionStringsOfAProgram) {
  auto p = P();
  auto resource = p.system.OpenVersionResource(M().HelperPath("test_service.exe"));
  ASSERT_TRUE(resource);
  auto translations = resource->Translations();
  ASSERT_FALSE(translations.empty());
  EXPECT_EQ(translations[0].first, 0x0409);
  EXPECT_EQ(translations[0].second, 1252);
  EXPECT_EQ(resource->QueryString("\\StringFileInfo\\040904E4\\CompanyName"), "Morvanta Test");
  EXPECT_EQ(resource->QueryString("\\StringFileInfo\\040904E4\\LegalCopyright"),
            "Copyright (C) Morvanta Test");
  EXPECT_FALSE(resource->QueryString("\\StringFileInfo\\040904E4\\NoSuchKey"));
  EXPECT_FALSE(p.system.OpenVersionResource(M().HelperPath("sleeper.exe")));
  EXPECT_FALSE(p.system.OpenVersionResource(M().ScratchPath("missing.exe")));
}

// A program's version strings are read wherever it lies: in a folder named outside ASCII,
// and beyond MAX_PATH.
TEST_P(SystemInfoContract, ReadsVersionStringsWhereverTheProgramLies) {
  auto p = P();
  const std::string exe = "\xD0\xBF\xD1\x80\xD0\xBE\xD0\xB3\xD1\x80\xD0\xB0\xD0\xBC\xD0\xBC\xD0\xB0 "
                          "\xF0\x9F\x98\x80.exe";  // программа 😀.exe
  const std::string paths[] = {
      M().ScratchPath("\xD0\x92\xD0\xB5\xD1\x80\xD1\x81\xD0\xB8\xD1\x8F \xE6\xAD\xA3\xE5\xB8\xB8\\" + exe),  // Версия 正常
      PathOfUnits(M().Scratch(), 300, exe),
  };
  for (const std::string& path : paths) {
    ASSERT_TRUE(MakeParents(p.files, M().Scratch(), path)) << path;
    ASSERT_TRUE(M().CopyHelper("test_service.exe", path)) << path;
    auto resource = p.system.OpenVersionResource(path);
    ASSERT_TRUE(resource) << Units(path) << " units: " << path;
    EXPECT_EQ(resource->QueryString("\\StringFileInfo\\040904E4\\CompanyName"), "Morvanta Test");
    EXPECT_EQ(resource->QueryString("\\stringfileinfo\\040904e4\\companyname"), "Morvanta Test");
  }
}

TEST_P(SystemInfoContract, TheDecimalSeparatorIsOneCharacter) {
  const std::string separator = P().system.DecimalSeparator();
  ASSERT_EQ(separator.size(), 1u);
  EXPECT_TRUE(separator == "." || separator == ",") << separator;
}

// The test runners (ctest, scripts/wine-run) take the standard error into a pipe or a file:
// no console, so nothing is drawn in place there.
TEST_P(SystemInfoContract, AStandardErrorTakenByTheRunnerIsNoConsole) {
  EXPECT_FALSE(P().system.ErrorOutputIsConsole());
}

TEST_P(SystemInfoContract, ClockMovesWithSleep) {
  auto p = P();
  uint32_t before = p.system.TickCount();
  p.system.Sleep(60);
  EXPECT_GT(p.system.TickCount() - before, 0u);
}

}  // namespace
}  // namespace morvanta::testing
