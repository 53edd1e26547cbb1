/*
 * Keeps the chosen language's name as a string value under the options key, and lists and applies
 * files in the program's Languages folder. ApplySavedLanguage reads the name and then applies the
 * file. ApplyAndRememberLanguage applies the file first and writes the name only when the file was
 * applied.
 */
#include "app/language_setting.h"

namespace morvanta::app {

const char kLanguageOptionsKey[] = "Software\\Quorrin\\Morvanta Pro v4\\Options";
const char kLanguageValue[] = "Language";
const char kDefaultLanguage[] = "Default";

std::optional<std::string> ReadLanguageSetting(platform::Registry& registry) {
  platform::RegistryObject reg(registry);
  // Opened with false, so reading the setting never creates the key.
  if (!reg.OpenKey(kLanguageOptionsKey, false)) return std::nullopt;
  return reg.ReadString(kLanguageValue);
}

bool WriteLanguageSetting(platform::Registry& registry, const std::string& name) {
  platform::RegistryObject reg(registry);
  // Short-circuits: the value is written only when the key could be opened or created.
  return reg.OpenKey(kLanguageOptionsKey, true) && reg.WriteString(kLanguageValue, name);
}

std::string LanguageFilePath(const std::string& programFolder, const std::string& name) {
  // No separator is added before the folder, so programFolder must end in a backslash. The name is
  // used as given, extension included.
  return programFolder + kLanguageFolder + "\\" + name;
}

std::vector<std::string> ListLanguageFiles(platform::Files& files, const std::string& programFolder,
                                           const std::function<void()>& eachEntry) {
  std::vector<std::string> names;
  // The pattern is the folder plus "Languages\*.vlng"; a failed search gives an empty list.
  auto entries = files.List(programFolder + kLanguageFolder + "\\*" + kLanguageExtension);
  if (!entries) return names;
  for (const platform::DirEntry& entry : *entries) {
    if (!entry.IsDirectory()) names.push_back(entry.name);
    // Runs for folder entries too, even though they are skipped.
    if (eachEntry) eachEntry();
  }
  return names;
}

std::optional<LanguageOutcome> ApplySavedLanguage(platform::Registry& registry,
                                                  platform::Files& files,
                                                  const std::string& programFolder,
                                                  ComponentTexts& components,
                                                  common::MessageCatalog& catalog) {
  const auto name = ReadLanguageSetting(registry);
  // "Default" is looked up like any other name; without such a file nothing changes.
  if (!name) return std::nullopt;
  return ApplyLanguageFile(files, LanguageFilePath(programFolder, *name), components, catalog);
}

LanguageOutcome ApplyAndRememberLanguage(platform::Registry& registry, platform::Files& files,
                                         const std::string& programFolder, const std::string& name,
                                         ComponentTexts& components,
                                         common::MessageCatalog& catalog) {
  LanguageOutcome outcome =
      ApplyLanguageFile(files, LanguageFilePath(programFolder, name), components, catalog);
  // The write's result is ignored, so the outcome reports Applied even if storing the name fails.
  if (outcome.Applied()) WriteLanguageSetting(registry, name);
  return outcome;
}

std::string LanguageRefusalText(const std::string& name, const LanguageOutcome& outcome,
                                const common::MessageCatalog& catalog) {
  // A blank line separates the file name from the reason; for an applied file the reason is empty.
  return catalog.Text(common::Msg::LanguageNotApplied) + name + "\r\n\r\n" +
         ExplainLanguageOutcome(outcome, catalog);
}

}  // namespace morvanta::app
