/*
 * Keeps the ignore-list window's two check lists in step with the session's file and registry
 * ignore lists. The lists are loaded when the window is created and shown and saved when it
 * closes, and each check list is rebuilt with every row's id set to its entry's position. Deletion
 * goes through RemoveCheckedLines, which drops an entry and its row at the same position, so rows
 * and entries stay aligned.
 */
#include "runs/ignore_list_manager.h"

namespace morvanta::runs {

using common::Msg;
using common::PromptKind;

IgnoreListManager::IgnoreListManager(app::Session& session, IgnoreListViews views)
    : session_(session), v_(views) {}

void IgnoreListManager::FormCreate() { session_.LoadIgnoreLists(); }

void IgnoreListManager::FormShow() {
  session_.LoadIgnoreLists();
  RebuildFiles();
  RebuildValues();
}

void IgnoreListManager::FormClose() { session_.SaveIgnoreLists(); }

void IgnoreListManager::RebuildFiles() {
  v_.files.Clear();
  const auto& files = session_.Ignore().Files();
  // Row ids are list positions and every row starts unchecked, so checks made earlier are lost on
  // a rebuild.
  for (size_t i = 0; i < files.size(); ++i) v_.files.AddRow(i, files[i].EntryPath, {}, false);
}

void IgnoreListManager::RebuildValues() {
  v_.registry.Clear();
  const auto& values = session_.Ignore().Registry();
  for (size_t i = 0; i < values.size(); ++i) v_.registry.AddRow(i, values[i].DisplayLine(), {}, false);
}

bool IgnoreListManager::AnyChecked(const common::CheckList& list) {
  for (int row = 0; row < list.RowCount(); ++row)
    if (list.IsChecked(row)) return true;
  // Nothing to ask about, and nothing to call deleted.
  v_.prompts.Tell({PromptKind::Information, Msg::NothingSelected,
                   session_.Catalog().Text(Msg::NothingSelected), kInformationCaption});
  return false;
}

std::optional<size_t> IgnoreListManager::DeleteCheckedFiles() {
  if (!AnyChecked(v_.files)) return std::nullopt;
  if (!v_.prompts.Ask({PromptKind::PlainQuestion, Msg::None, kDeleteFilesQuestion, kQuestionCaption}))
    return std::nullopt;
  // With rows 1 and 3 of four checked, row 1 goes first, old row 3 becomes row 2 and goes next,
  // and 2 is returned.
  const size_t removed = RemoveCheckedLines([this](size_t i) { session_.Ignore().RemoveFileAt(i); }, v_.files);
  v_.prompts.Tell({PromptKind::Information, Msg::None, kFilesDeleted, kInformationCaption});
  return removed;
}

void IgnoreListManager::ClearFiles() {
  v_.files.Clear();
  // Clears without asking; the emptied list is saved only when the window closes.
  session_.Ignore().ReplaceFiles({});
}

void IgnoreListManager::CheckAllFiles(bool checked) {
  for (int row = 0; row < v_.files.RowCount(); ++row) v_.files.SetChecked(row, checked);
}

void IgnoreListManager::AddFolder(const std::optional<std::string>& chosen) {
  // A cancelled chooser or an empty folder name adds nothing.
  if (!chosen || chosen->empty()) return;
  session_.Ignore().AddFile(remedy::TFileIgnoreList::Folder(*chosen));
  RebuildFiles();
}

std::optional<size_t> IgnoreListManager::DeleteCheckedValues() {
  if (!AnyChecked(v_.registry)) return std::nullopt;
  if (!v_.prompts.Ask({PromptKind::PlainQuestion, Msg::None, kDeleteValuesQuestion, kQuestionCaption}))
    return std::nullopt;
  const size_t removed = RemoveCheckedLines([this](size_t i) { session_.Ignore().RemoveValueAt(i); }, v_.registry);
  v_.prompts.Tell({PromptKind::Information, Msg::None, kValuesDeleted, kInformationCaption});
  return removed;
}

void IgnoreListManager::ClearValues() {
  v_.registry.Clear();
  session_.Ignore().ReplaceValues({});
}

void IgnoreListManager::CheckAllValues(bool checked) {
  for (int row = 0; row < v_.registry.RowCount(); ++row) v_.registry.SetChecked(row, checked);
}

}  // namespace morvanta::runs
