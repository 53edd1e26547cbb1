/*
 * Tests how the chosen language is stored and found. ReadLanguageSetting and WriteLanguageSetting
 * keep a file name as the text value "Language" under the current user's options key.
 * ListLanguageFiles finds the .vlng files in the program folder's Languages subfolder, and
 * LanguageFilePath builds their paths. ApplySavedLanguage applies the stored file at start-up;
 * ApplyAndRememberLanguage applies a chosen file and stores its name only when it was applied.
 * Files are put packed, as the program reads them, into a fake platform.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/language_setting.h"
#include "platform/fake/fake_platform.h"

namespace morvanta::app {
namespace {

using platform::RegRoot;
using platform::RegValue;

// The program folder with its trailing backslash; LanguageFilePath appends "Languages\\" and the
// name directly.
constexpr char kFolder[] = "C:\\Morvanta\\";

// Packs a plain language text into the string form the fake's PutFile takes.
std::string Packed(const std::string& plain) {
  const auto bytes = PackLanguage({plain.begin(), plain.end()});
  return {bytes.begin(), bytes.end()};
}

TEST(LanguageSetting, AbsentStoredAndWrongTyped) {
  platform::fake::FakePlatform machine;
  // With no key at all, there is no setting.
  EXPECT_EQ(ReadLanguageSetting(machine.registry), std::nullopt);
  // Reading never creates the key.
  EXPECT_FALSE(machine.Get().registry.OpenKey(RegRoot::CurrentUser, kLanguageOptionsKey));

  auto key = machine.registry.CreateKey(RegRoot::CurrentUser, kLanguageOptionsKey);
  EXPECT_EQ(ReadLanguageSetting(machine.registry), std::nullopt);  // value missing
  key->WriteValue("Language", RegValue::FromDword(1));
  EXPECT_EQ(ReadLanguageSetting(machine.registry), std::nullopt);  // not a text

  ASSERT_TRUE(WriteLanguageSetting(machine.registry, "Deutsch.vlng"));
  EXPECT_EQ(ReadLanguageSetting(machine.registry), "Deutsch.vlng");
  auto stored = machine.Get().registry.OpenKey(RegRoot::CurrentUser,
                                         "software\\quorrin\\morvanta pro v4\\options");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->ReadValue("Language")->AsText(), "Deutsch.vlng");
  // kDefaultLanguage is stored and read back as "Default".
  ASSERT_TRUE(WriteLanguageSetting(machine.registry, kDefaultLanguage));
  EXPECT_EQ(ReadLanguageSetting(machine.registry), "Default");
}

TEST(LanguageSetting, TheFolderListsItsLanguageFilesOnly) {
  platform::fake::FakePlatform machine;
  int pumped = 0;
  // With no Languages folder the list is empty; pumped ends at 3 after both listings, so this call
  // pumps nothing.
  EXPECT_TRUE(ListLanguageFiles(machine.files, kFolder, [&] { ++pumped; }).empty());

  machine.files.MakeFolders("C:\\Morvanta\\Languages\\Old.vlng");  // a folder: not listed
  machine.files.PutFile("C:\\Morvanta\\Languages\\Deutsch.vlng", "x");
  machine.files.PutFile("C:\\Morvanta\\Languages\\Espanol.vlng", "x");
  machine.files.PutFile("C:\\Morvanta\\Languages\\Deutsch.txt", "x");
  // A .vlng file outside Languages is not listed.
  machine.files.PutFile("C:\\Morvanta\\Deutsch.vlng", "x");
  auto names = ListLanguageFiles(machine.files, kFolder, [&] { ++pumped; });
  // Sorted so the comparison does not depend on listing order.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Deutsch.vlng", "Espanol.vlng"}));
  EXPECT_EQ(pumped, 3);  // once after every entry found
  EXPECT_EQ(LanguageFilePath(kFolder, "Deutsch.vlng"), "C:\\Morvanta\\Languages\\Deutsch.vlng");
}

TEST(LanguageSetting, StartUpAppliesTheSavedLanguageOrLeavesTheTexts) {
  ComponentTextTable design;
  const common::MessageCatalog english;
  std::string text = LanguageTemplate(design, english);
  // 18 is the length of "\r\nSending log...\r\n"; entry 0 gets a German text so that an applied
  // file shows.
  text.replace(text.find("\r\nSending log...\r\n"), 18, "\r\nProtokoll wird gesendet...\r\n");

  const struct {
    const char* setting;  // nullptr: nothing saved
    std::optional<ApplyResult> result;
    const char* entry0;
  } cases[] = {
      {nullptr, std::nullopt, "Sending log..."},
      {"Deutsch.vlng", ApplyResult::Applied, "Protokoll wird gesendet..."},
      {"Default", ApplyResult::CannotRead, "Sending log..."},
      {"Missing.vlng", ApplyResult::CannotRead, "Sending log..."},
      {"Broken.vlng", ApplyResult::NoMarker, "Sending log..."},
      {"Short.vlng", ApplyResult::TooFew, "Sending log..."},
  };
  // Each case starts from a fresh fake with the same three files: Deutsch.vlng ends with an empty
  // end line, Broken.vlng has no marker, and Short.vlng has one line after the marker, which is
  // read as the end.
  for (const auto& c : cases) {
    platform::fake::FakePlatform run;
    run.files.PutFile("C:\\Morvanta\\Languages\\Deutsch.vlng", Packed(text + "\r\n"));
    run.files.PutFile("C:\\Morvanta\\Languages\\Broken.vlng", Packed("no marker\r\n"));
    run.files.PutFile("C:\\Morvanta\\Languages\\Short.vlng", Packed("begin():\r\nEins\r\n"));
    // With nothing stored, ApplySavedLanguage returns no outcome at all.
    if (c.setting) WriteLanguageSetting(run.registry, c.setting);
    ComponentTextTable components;
    common::MessageCatalog catalog;
    const auto outcome = ApplySavedLanguage(run.registry, run.files, kFolder, components, catalog);
    // "Default" finds no file to read, so it gives CannotRead just as a missing file does.
    EXPECT_EQ(outcome ? std::optional<ApplyResult>(outcome->result) : std::nullopt, c.result)
        << (c.setting ? c.setting : "none");
    EXPECT_EQ(catalog.Text(0), c.entry0);
    // Entry 179 keeps its default in every case, applied or refused.
    EXPECT_EQ(catalog.Text(179), "Build log about");
  }
}

// "Apply": a refused file is not remembered, and the user learns which line is at fault.
TEST(LanguageSetting, ApplyRemembersOnlyAFileThatWasApplied) {
  ComponentTextTable design;
  const common::MessageCatalog english;
  const std::string text = LanguageTemplate(design, english);
  const struct {
    const char* name;
    std::string file;  // empty: no such file
    ApplyResult result;
    const char* setting;  // afterwards
    const char* why;      // in the refusal text
  } cases[] = {
      {"Deutsch.vlng", text + "\r\n", ApplyResult::Applied, "Deutsch.vlng", ""},
      {"Cut.vlng", "begin():\r\n", ApplyResult::NoMarker, "Espanol.vlng", "no \"begin():\" line"},
      {"Long.vlng", text + "extra\r\n\r\n", ApplyResult::TooMany, "Espanol.vlng",
       "Line 262 is left over after the last text. Texts: 261, expected: 260"},
      {"Wide.vlng", "begin():\r\n" + std::string(300, 'w') + "\r\n" + text.substr(10) + "\r\n",
       ApplyResult::LineTooLong, "Espanol.vlng", "Line 2 is longer than 254 characters"},
      {"Missing.vlng", "", ApplyResult::CannotRead, "Espanol.vlng", "cannot be read"},
  };
  // Every case starts with "Espanol.vlng" stored; only the applied Deutsch.vlng replaces it.
  for (const auto& c : cases) {
    platform::fake::FakePlatform run;
    WriteLanguageSetting(run.registry, "Espanol.vlng");
    // An empty file text means no file is put, which gives CannotRead.
    if (!c.file.empty())
      run.files.PutFile(std::string("C:\\Morvanta\\Languages\\") + c.name, Packed(c.file));
    ComponentTextTable components;
    common::MessageCatalog catalog;
    const LanguageOutcome outcome =
        ApplyAndRememberLanguage(run.registry, run.files, kFolder, c.name, components, catalog);
    EXPECT_EQ(outcome.result, c.result) << c.name;
    EXPECT_EQ(ReadLanguageSetting(run.registry), c.setting) << c.name;
    // The refusal text names the file and the reason, with the line and counts where the outcome
    // carries them.
    const std::string told = LanguageRefusalText(c.name, outcome, catalog);
    EXPECT_NE(told.find(c.name), std::string::npos) << told;
    EXPECT_NE(told.find(c.why), std::string::npos) << told;
    // A refused file sets no text.
    if (!outcome.Applied()) {
      EXPECT_EQ(catalog.Text(0), "Sending log...") << c.name;
    }
  }
}

}  // namespace
}  // namespace morvanta::app
