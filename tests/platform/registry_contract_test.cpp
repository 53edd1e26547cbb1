/*
 * Checks the registry contract with a parameterized suite, keeping every key below the scratch key
 * of the current user root. Each test creates keys there, writes values through one handle and
 * reads them back through the same or another handle. Together the tests check letter case in
 * names, listing order, which access modes refuse which calls, and the error codes and texts left
 * on failure. A key is made read-only and later given its access back through the machine's calls.
 * ExpectValuesRoundTrip is shared by the typed-value test and the non-ASCII test.
 */
#include <algorithm>
#include <functional>
#include <set>

#include "contract_test.h"
#include "platform/text.h"

namespace morvanta::testing {
namespace {

using platform::RegAccess;
using platform::RegistryObject;
using platform::RegRoot;
using platform::RegType;
using platform::RegValue;

MORVANTA_CONTRACT_SUITE(RegistryContract);

// Compares exactly, letter case included, so a listed name must keep the case it was written with.
bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// One value to write under its name, as ExpectValuesRoundTrip takes them.
struct NamedValue {
  std::string name;
  RegValue value;
};

// Writes every value, then reads each back: same type, same bytes, listed by name.
void ExpectValuesRoundTrip(platform::RegistryKey& key, const std::vector<NamedValue>& cases) {
  // All writes come before the listing, so one listing covers every name. An ASSERT failing here
  // leaves only this helper, not the test that called it.
  for (const auto& c : cases) ASSERT_TRUE(key.WriteValue(c.name, c.value)) << c.name;
  const auto names = key.ListValueNames();
  for (const auto& c : cases) {
    auto read = key.ReadValue(c.name);
    ASSERT_TRUE(read) << c.name;
    EXPECT_EQ(read->type, c.value.type) << c.name;
    EXPECT_EQ(read->data, c.value.data) << c.name;
    EXPECT_TRUE(Contains(names, c.name)) << c.name;
  }
}

TEST_P(RegistryContract, TypedValuesReadBackAsWritten) {
  auto key = P().registry.CreateKey(RegRoot::CurrentUser, M().ScratchKey());
  ASSERT_TRUE(key);
  // One case per value type: plain, expandable and empty text, a DWORD, a multi-string and raw
  // bytes.
  ExpectValuesRoundTrip(*key, {
      {"text", RegValue::FromString("c:\\windows\\x.exe /s")},
      {"expand", RegValue::FromString("%SystemRoot%\\y.dll", RegType::ExpandString)},
      {"empty", RegValue::FromString("")},
      {"number", RegValue::FromDword(0xDEADBEEF)},
      {"multi", RegValue::FromMultiString({"kbdclass", "evilfilt"})},
      {"bytes", RegValue::FromBinary({1, 0, 2, 0xFF})},
  });
  // Expandable text reads back as written, with "%SystemRoot%" left in place rather than expanded.
  EXPECT_EQ(key->ReadValue("expand")->AsText(), "%SystemRoot%\\y.dll");
  // 0xDEADBEEF sets the top bit, so all 32 bits must survive the round trip.
  EXPECT_EQ(key->ReadValue("number")->AsDword(), 0xDEADBEEFu);
  EXPECT_FALSE(key->ReadValue("missing"));
}

TEST_P(RegistryContract, KeyAndValueNamesIgnoreLetterCase) {
  // The key is created as "Run" and opened as the upper-cased scratch path plus "rUN", so the
  // lookup must ignore case.
  ASSERT_TRUE(P().registry.CreateKey(RegRoot::CurrentUser, M().ScratchKey() + "\\Run"));
  auto key = P().registry.OpenKey(RegRoot::CurrentUser, platform::AsciiUpper(M().ScratchKey()) + "\\rUN");
  ASSERT_TRUE(key);
  ASSERT_TRUE(key->WriteValue("Agent", RegValue::FromString("one")));
  // "AGENT" overwrites the value named "Agent". The list keeps the first-written case, {"Agent"},
  // and reads give "two".
  ASSERT_TRUE(key->WriteValue("AGENT", RegValue::FromString("two")));
  EXPECT_EQ(key->ListValueNames(), std::vector<std::string>{"Agent"});
  EXPECT_EQ(key->ReadValue("agent")->AsText(), "two");
  EXPECT_TRUE(key->DeleteValue("aGeNt"));
  // The first delete removed the value under every spelling, so deleting again fails.
  EXPECT_FALSE(key->DeleteValue("agent"));
  EXPECT_TRUE(key->ListValueNames().empty());
}

TEST_P(RegistryContract, ListsValuesAndSubkeys) {
  auto key = P().registry.CreateKey(RegRoot::CurrentUser, M().ScratchKey());
  ASSERT_TRUE(key);
  // Names are written out of order and in mixed case, so the listing must not rely on write order.
  for (const char* name : {"zeta", "alpha", "Mid"})
    ASSERT_TRUE(key->WriteValue(name, RegValue::FromDword(1)));
  for (const char* sub : {"Zulu", "alpha", "Bravo"})
    ASSERT_TRUE(P().registry.CreateKey(RegRoot::CurrentUser, M().ScratchKey() + "\\" + sub));
  // Windows lists values in the order they were written, Wine sorted; both list all.
  auto values = key->ListValueNames();
  // Checking the count as well as each name catches a listing that repeats a name.
  EXPECT_EQ(values.size(), 3u);
  for (const char* name : {"zeta", "alpha", "Mid"}) EXPECT_TRUE(Contains(values, name)) << name;
  // Subkeys come sorted without regard to case, with their own letter case.
  EXPECT_EQ(key->ListSubKeys(), (std::vector<std::string>{"alpha", "Bravo", "Zulu"}));
}

TEST_P(RegistryContract, OpenDoesNotCreateAndCreateMakesParents) {
  const std::string deep = M().ScratchKey() + "\\a\\b\\c";
  // Opening a missing path must not create it; one CreateKey call then makes a, b and c together.
  EXPECT_FALSE(P().registry.OpenKey(RegRoot::CurrentUser, deep));
  EXPECT_TRUE(P().registry.CreateKey(RegRoot::CurrentUser, deep));
  EXPECT_TRUE(P().registry.OpenKey(RegRoot::CurrentUser, deep));
  EXPECT_TRUE(P().registry.OpenKey(RegRoot::CurrentUser, M().ScratchKey() + "\\a"));
  // An empty path opens the root key itself.
  EXPECT_TRUE(P().registry.OpenKey(RegRoot::LocalMachine, ""));  // the root itself
}

TEST_P(RegistryContract, KeyOpenedForReadingRefusesChanges) {
  auto key = P().registry.CreateKey(RegRoot::CurrentUser, M().ScratchKey());
  ASSERT_TRUE(key->WriteValue("keep", RegValue::FromString("1")));
  auto reader = P().registry.OpenKey(RegRoot::CurrentUser, M().ScratchKey(), RegAccess::Read);
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->ReadValue("keep")->AsText(), "1");
  // A handle opened with RegAccess::Read refuses both writing and deleting, and the value stays
  // visible through the handle that created it.
  EXPECT_FALSE(reader->WriteValue("new", RegValue::FromString("2")));
  EXPECT_FALSE(reader->DeleteValue("keep"));
  EXPECT_TRUE(key->ReadValue("keep"));
}

// A key everyone may read and no one change, as a standard user meets the machine-wide
// keys: it opens for reading and lists; asking for more fails with the system's reason.
TEST_P(RegistryContract, AReadOnlyKeyReadsAndSaysWhyItCannotBeChanged) {
  const std::string path = M().ScratchKey() + "\\locked";
  ASSERT_TRUE(P().registry.CreateKey(RegRoot::CurrentUser, path)
                  ->WriteValue("keep", RegValue::FromString("1")));
  // Replaces the key's access list with one that grants only reading. RestoreKeyAccess at the end
  // gives back the saved list; the Win32 machine also restores any key still listed when it is
  // destroyed.
  ASSERT_TRUE(M().MakeKeyReadOnly(RegRoot::CurrentUser, path));

  auto reader = P().registry.OpenKey(RegRoot::CurrentUser, path, RegAccess::Read);
  ASSERT_TRUE(reader);
  // A read-only open that succeeds leaves no error on the registry.
  EXPECT_FALSE(P().registry.LastError().Failed());
  EXPECT_EQ(reader->ListValueNames(), std::vector<std::string>{"keep"});
  EXPECT_EQ(reader->ReadValue("keep")->AsText(), "1");
  EXPECT_FALSE(reader->WriteValue("new", RegValue::FromString("2")));
  // The refused write leaves access denied on the key's own LastError, together with the system's
  // text.
  EXPECT_EQ(reader->LastError().code, platform::kErrorAccessDenied);
  EXPECT_FALSE(reader->LastError().text.empty());

  // Each attempt asks for more than reading: the default access of OpenKey, write access, or
  // CreateKey on the existing path. Each must fail on the registry's LastError.
  const struct {
    const char* what;
    std::function<bool()> attempt;
  } refused[] = {
      {"open for all", [&] { return P().registry.OpenKey(RegRoot::CurrentUser, path) != nullptr; }},
      {"open for writing",
       [&] { return P().registry.OpenKey(RegRoot::CurrentUser, path, RegAccess::Write) != nullptr; }},
      {"create", [&] { return P().registry.CreateKey(RegRoot::CurrentUser, path) != nullptr; }},
  };
  // Creating a subkey below it is not pinned: Windows refuses it (the parent gives no right
  // to create subkeys), Wine lets it through.
  for (const auto& r : refused) {
    EXPECT_FALSE(r.attempt()) << r.what;
    EXPECT_EQ(P().registry.LastError().code, platform::kErrorAccessDenied) << r.what;
    EXPECT_FALSE(P().registry.LastError().text.empty()) << r.what;
  }
  RegistryObject object(P().registry);
  // With false, OpenKey does not create the key, so this is a plain open for writing that must be
  // refused.
  EXPECT_FALSE(object.OpenKey(path, false, RegAccess::Write));
  EXPECT_EQ(object.LastError().code, platform::kErrorAccessDenied);
  // ERROR_ACCESS_DENIED is 5 in Win32, so the description must carry that number.
  EXPECT_NE(platform::DescribeError(object.LastError()).find("(error 5)"), std::string::npos)
      << platform::DescribeError(object.LastError());

  // After the old list is back, a default open, which asks for all access, succeeds and can write.
  ASSERT_TRUE(M().RestoreKeyAccess(RegRoot::CurrentUser, path));
  auto writer = P().registry.OpenKey(RegRoot::CurrentUser, path);
  ASSERT_TRUE(writer);
  EXPECT_FALSE(P().registry.LastError().Failed());
  EXPECT_TRUE(writer->WriteValue("new", RegValue::FromString("2")));
  EXPECT_FALSE(writer->LastError().Failed());
}

TEST_P(RegistryContract, WhatIsNotThereFailsAsNotFound) {
  // A missing key opened only for reading still fails as not found, not as access denied.
  EXPECT_FALSE(P().registry.OpenKey(RegRoot::CurrentUser, M().ScratchKey() + "\\none", RegAccess::Read));
  EXPECT_EQ(P().registry.LastError().code, platform::kErrorFileNotFound);
  auto key = P().registry.CreateKey(RegRoot::CurrentUser, M().ScratchKey());
  ASSERT_TRUE(key);
  // Deleting a value that was never written fails the same way and leaves a text as well as the
  // code.
  EXPECT_FALSE(key->DeleteValue("none"));
  EXPECT_EQ(key->LastError().code, platform::kErrorFileNotFound);
  EXPECT_FALSE(key->LastError().text.empty());
}

TEST_P(RegistryContract, KeyOpenedForWritingCannotBeRead) {
  auto key = P().registry.CreateKey(RegRoot::CurrentUser, M().ScratchKey());
  ASSERT_TRUE(key->WriteValue("keep", RegValue::FromString("1")));
  auto writer = P().registry.OpenKey(RegRoot::CurrentUser, M().ScratchKey(), RegAccess::Write);
  ASSERT_TRUE(writer);
  // A write-only handle gets no value and an empty listing, yet its writes land and show through
  // the other handle.
  EXPECT_FALSE(writer->ReadValue("keep"));
  EXPECT_TRUE(writer->ListValueNames().empty());
  EXPECT_TRUE(writer->WriteValue("new", RegValue::FromString("2")));
  EXPECT_EQ(key->ReadValue("new")->AsText(), "2");
}

TEST_P(RegistryContract, RegistryObjectStartsOnCurrentUserAndReadsByType) {
  RegistryObject reg(P().registry);
  EXPECT_EQ(reg.RootKey(), RegRoot::CurrentUser);
  // With false a missing key stays missing; with true it is created.
  EXPECT_FALSE(reg.OpenKey(M().ScratchKey() + "\\Options", false));
  ASSERT_TRUE(reg.OpenKey(M().ScratchKey() + "\\Options", true));
  // The value named "0" holds 0, so the later EXPECT_EQ only passes if a stored zero reads as
  // present, not as a failure.
  ASSERT_TRUE(reg.WriteInteger("0", 0));
  ASSERT_TRUE(reg.WriteString("Language", "Deutsch.vlng"));
  reg.CloseKey();
  // After CloseKey there is no open key, so every read fails.
  EXPECT_FALSE(reg.ReadInteger("0"));  // no open key
  ASSERT_TRUE(reg.OpenKey(M().ScratchKey() + "\\Options", false));
  EXPECT_EQ(reg.ReadInteger("0"), 0u);
  // Typed reads refuse a value of the other type, both ways.
  EXPECT_FALSE(reg.ReadString("0"));  // a DWORD is not text
  EXPECT_EQ(reg.ReadString("Language"), "Deutsch.vlng");
  EXPECT_FALSE(reg.ReadInteger("Language"));
  EXPECT_EQ(reg.GetDataType("0"), RegType::Dword);
  // ValueExists ignores letter case like the other name lookups.
  EXPECT_TRUE(reg.ValueExists("language"));
  EXPECT_TRUE(reg.DeleteValue("Language"));
  EXPECT_FALSE(reg.ValueExists("Language"));
  // Under LocalMachine the scratch path does not exist, so opening without creating fails.
  reg.SetRootKey(RegRoot::LocalMachine);
  EXPECT_FALSE(reg.OpenKey(M().ScratchKey() + "\\Options", false));
}

// Names and text in Cyrillic, CJK, beyond U+FFFF and with accents, in every text type.
TEST_P(RegistryContract, TextOutsideAsciiRoundTrips) {
  const std::string pyotr = "\xD0\x9F\xD1\x91\xD1\x82\xD1\x80";                 // Пётр
  const std::string autorun = "\xD0\x90\xD0\xB2\xD1\x82\xD0\xBE\xD0\xB7\xD0\xB0\xD0\xBF"
                              "\xD1\x83\xD1\x81\xD0\xBA";                           // Автозапуск
  const std::string normal = "\xE6\xAD\xA3\xE5\xB8\xB8";                           // 正常
  const std::string smile = "\xF0\x9F\x98\x80";                                   // 😀
  const std::string keyPath = M().ScratchKey() + "\\" + pyotr + " " + smile;
  auto key = P().registry.CreateKey(RegRoot::CurrentUser, keyPath);
  ASSERT_TRUE(key);
  const std::vector<NamedValue> cases = {
      {autorun, RegValue::FromString("C:\\users\\" + pyotr + "\\" + smile + ".exe /s")},
      {normal, RegValue::FromString("%SystemRoot%\\" + normal + "\\Caf\xC3\xA9.dll", RegType::ExpandString)},
      {"M\xC3\xBCller " + smile, RegValue::FromMultiString({pyotr, normal, "", smile})},
      {"raw " + smile, RegValue::FromBinary({0xD0, 0x9F, 0x00, 0xFF})},  // stays as it is
  };
  ExpectValuesRoundTrip(*key, cases);
  // Other programs read the same text.
  EXPECT_EQ(M().StoredText(keyPath, autorun), cases[0].value.AsText());

  // Names without regard to case, for every script.
  const std::string autorunUpper = "\xD0\x90\xD0\x92\xD0\xA2\xD0\x9E\xD0\x97\xD0\x90\xD0\x9F"
                                   "\xD0\xA3\xD0\xA1\xD0\x9A";                      // АВТОЗАПУСК
  const std::string pyotrUpper = "\xD0\x9F\xD0\x81\xD0\xA2\xD0\xA0";              // ПЁТР
  // Reopens the key by an upper-case Cyrillic spelling, Ё included, so case folding must reach
  // beyond ASCII.
  auto again = P().registry.OpenKey(RegRoot::CurrentUser, M().ScratchKey() + "\\" + pyotrUpper + " " + smile);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->ReadValue(autorunUpper)->AsText(), cases[0].value.AsText());

  for (const std::string& sub : {normal, smile, std::string("Caf\xC3\xA9")})
    ASSERT_TRUE(P().registry.CreateKey(RegRoot::CurrentUser, keyPath + "\\" + sub)) << sub;
  auto subKeys = again->ListSubKeys();
  // Compared as sets because the sorted order of these names is not pinned.
  EXPECT_EQ(std::set<std::string>(subKeys.begin(), subKeys.end()),
            (std::set<std::string>{normal, smile, "Caf\xC3\xA9"}));
  // Deletes the "Café" subkey by its upper-case spelling with É, which leaves 2 subkeys.
  EXPECT_TRUE(M().DeleteKeyTree(RegRoot::CurrentUser, keyPath + "\\CAF\xC3\x89"));
  EXPECT_EQ(again->ListSubKeys().size(), 2u);
  // again and key name the same key, so a delete through one shows through the other.
  EXPECT_TRUE(again->DeleteValue(autorunUpper));
  EXPECT_FALSE(key->ReadValue(autorun));
  // Removes the key together with its remaining subkeys, after which it no longer opens.
  EXPECT_TRUE(M().DeleteKeyTree(RegRoot::CurrentUser, keyPath));
  EXPECT_FALSE(P().registry.OpenKey(RegRoot::CurrentUser, keyPath));
}

}  // namespace
}  // namespace morvanta::testing
