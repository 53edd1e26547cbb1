/*
 * Keeps shown_, the quarantine index as last read, beside the rows; each row's id is its entry's
 * place in shown_, so EntryOf leads a row back to the entry it was made for. Restore and remove
 * walk the ticked rows in order, setting the row's caption before and after and serving the
 * window's messages between. They pass the shown entry to the quarantine store and gather each
 * failure with its reason for one summary. RunGuard keeps running_ set through every action, so a
 * click served meanwhile starts nothing and RefreshList does nothing. Clear and add reload the
 * rows afterwards; restore and remove leave them with their captions.
 */
#include "runs/quarantine_manager.h"

#include <string_view>

#include "platform/text.h"

namespace morvanta::runs {

using common::Msg;
using common::PromptKind;
using remedy::RemoveOutcome;
using remedy::RestoreOutcome;
using remedy::TQFileList;

// Marks a run as under way for as long as it lasts: the window's messages are served during
// it, and a click there must not start another one over the same rows.
class QuarantineManager::RunGuard {
 public:
  explicit RunGuard(bool& running) : running_(running) { running_ = true; }
  // Resets the flag on every return, including the early ones that follow the guard's creation.
  ~RunGuard() { running_ = false; }
  RunGuard(const RunGuard&) = delete;
  RunGuard& operator=(const RunGuard&) = delete;

 private:
  bool& running_;
};

QuarantineManager::QuarantineManager(app::Session& session, QuarantineManagerViews views)
    : session_(session), v_(views) {}

const TQFileList* QuarantineManager::EntryOf(int row) const {
  if (row < 0 || row >= v_.rows.RowCount()) return nullptr;
  const common::RowId id = v_.rows.IdAt(row);
  // After a reload of three entries, ids 0 to 2 map into shown_; a row with any other id gives
  // null.
  return id < shown_.size() ? &shown_[id] : nullptr;
}

void QuarantineManager::RefreshList() {
  // Skipped during a run: Reload replaces shown_, and the loops hold pointers into it from
  // EntryOf.
  if (!running_) Reload();
}

void QuarantineManager::Reload() {
  // A missing file empties the index too: the entries it had are gone from the disk.
  session_.Quarantine().LoadQuarantineIndex();
  v_.rows.Clear();
  shown_ = session_.Quarantine().Index();
  for (size_t i = 0; i < shown_.size(); ++i)
    v_.rows.AddRow(i, shown_[i].SourcePath, {shown_[i].TaskName, shown_[i].AddedAt}, true);
}

QuarantineRun QuarantineManager::RestoreSelectedTasks() {
  QuarantineRun run;
  if (running_) return run;
  RunGuard guard(running_);
  if (!AnyTicked()) return run;
  if (!Ask(PromptKind::Question, Msg::RestoreQuestion)) return run;
  run.confirmed = true;
  const auto& catalog = session_.Catalog();
  // Handed to the store, which asks through it before putting a file over a different one at the
  // destination.
  const remedy::ReplaceQuestion mayReplace = [this](const std::string& destination) {
    return v_.prompts.Ask({PromptKind::Irreversible, Msg::None,
                           "Replace [" + destination +
                               "] with the file from the quarantine? The file there now is a "
                               "different one, and it will be lost."});
  };
  std::vector<std::string> failures;
  for (int row = 0; row < v_.rows.RowCount(); ++row) {
    if (!v_.rows.IsChecked(row)) continue;
    v_.rows.SetCaption(row, catalog.Text(Msg::RestoringDots));
    const TQFileList* shown = EntryOf(row);
    // A row with no entry still needs a path for the status and failure lines; it gets an empty
    // one and NotInQuarantine without the store being asked.
    const TQFileList entry = shown ? *shown : TQFileList{};
    v_.status.SetText(catalog.Text(Msg::Restoring) + entry.SourcePath);
    v_.pump.ProcessPendingMessages();
    const RestoreOutcome outcome =
        shown ? session_.Quarantine().RestoreEntry(entry, platform::FolderPart(entry.SourcePath),
                                                   &v_.pump, mayReplace)
              : RestoreOutcome::NotInQuarantine;
    const bool restored = outcome == RestoreOutcome::Restored;
    v_.rows.SetCaption(row, catalog.Text(restored ? Msg::FileRestored : Msg::CannotRestoreFile));
    // The conditional picks run.done or run.failed for this row.
    ++(restored ? run.done : run.failed);
    if (!restored) failures.push_back(entry.SourcePath + ": " + remedy::Explain(outcome));
  }
  Summarize(Msg::TasksRestored, Msg::CannotRestoreFile, failures);
  return run;
}

QuarantineRun QuarantineManager::RemoveSelectedTasks() {
  QuarantineRun run;
  if (running_) return run;
  RunGuard guard(running_);
  if (!AnyTicked()) return run;
  if (!Ask(PromptKind::PlainQuestion, Msg::DeleteTasksQuestion)) return run;
  run.confirmed = true;
  const auto& catalog = session_.Catalog();
  std::vector<std::string> failures;
  for (int row = 0; row < v_.rows.RowCount(); ++row) {
    if (!v_.rows.IsChecked(row)) continue;
    v_.rows.SetCaption(row, catalog.Text(Msg::DeletingStatus));
    const TQFileList* shown = EntryOf(row);
    const TQFileList entry = shown ? *shown : TQFileList{};
    v_.status.SetText(catalog.Text(Msg::Deleting) + entry.SourcePath);
    v_.pump.ProcessPendingMessages();
    // The entry leaves the index even when its stored copy stays.
    const RemoveOutcome outcome =
        shown ? session_.Quarantine().RemoveEntry(entry) : RemoveOutcome::NotInQuarantine;
    const bool removed = outcome == RemoveOutcome::Removed;
    v_.rows.SetCaption(row, catalog.Text(removed ? Msg::TaskRemoved : Msg::CannotRemoveTask));
    ++(removed ? run.done : run.failed);
    if (!removed) failures.push_back(entry.SourcePath + ": " + remedy::Explain(outcome));
  }
  Summarize(Msg::TasksRemoved, Msg::CannotRemoveTask, failures);
  return run;
}

bool QuarantineManager::ClearQuarantine() {
  if (running_) return false;
  RunGuard guard(running_);
  if (!Ask(PromptKind::PlainQuestion, Msg::ClearQuarantineQuestion)) return false;
  auto& store = session_.Quarantine();
  // Every entry the file has now goes, not only those the rows showed, and so does every
  // copy in the folder, named by an entry or not.
  const remedy::ClearOutcome outcome = store.ClearQuarantine(&v_.pump);
  // Reloaded before the outcome is told, so the rows show what the index has left even after a
  // partial clear; the return is true whatever was left.
  Reload();
  if (outcome) {
    Tell(PromptKind::Plain, Msg::QuarantineCleared);
  } else {
    std::string text = "The quarantine was not cleared completely. Left in " + store.Folder() + ":";
    for (const std::string& line : outcome.left) text += "\r\n" + line;
    v_.prompts.Tell({PromptKind::Error, Msg::None, text});
  }
  return true;
}

AddOutcome QuarantineManager::AddTask(const std::optional<std::string>& chosen) {
  // These cases return before the guard is made and tell the user nothing.
  if (running_ || !chosen || !session_.Platform().files.FileExists(*chosen))
    return AddOutcome::Nothing;
  RunGuard guard(running_);
  auto& store = session_.Quarantine();
  // A path already in the quarantine is reported and not added again.
  if (store.IsInQuarantine(*chosen)) {
    Tell(PromptKind::Plain, Msg::AlreadyInQuarantine);
    return AddOutcome::AlreadyInQuarantine;
  }
  // An index file that cannot be read is not saved over with an entry added.
  if (!store.AddToQuarantine(*chosen, kHandAddedTask, &v_.pump)) {
    Tell(PromptKind::Plain, Msg::CannotAddToQuarantine);
    return AddOutcome::Failed;
  }
  Tell(PromptKind::Plain, Msg::FileAddedToQuarantine);
  // The rows are rebuilt only after a successful add.
  Reload();
  return AddOutcome::Added;
}

void QuarantineManager::Summarize(Msg allDone, Msg failed, const std::vector<std::string>& failures) {
  if (failures.empty()) {
    Tell(PromptKind::UrgentInformation, allDone);
    return;
  }
  // Two failures give the failed text, a blank line, then one line each, joined with CR LF.
  std::string text = session_.Catalog().Text(failed) + "\r\n";
  for (const std::string& line : failures) text += "\r\n" + line;
  v_.prompts.Tell({PromptKind::UrgentError, failed, text});
}

bool QuarantineManager::AnyTicked() {
  for (int row = 0; row < v_.rows.RowCount(); ++row)
    if (v_.rows.IsChecked(row)) return true;
  // Nothing to ask about, and nothing to call done.
  Tell(PromptKind::Information, Msg::NothingSelected);
  return false;
}

bool QuarantineManager::Ask(PromptKind kind, Msg entry) {
  return v_.prompts.Ask({kind, entry, session_.Catalog().Text(entry)});
}

void QuarantineManager::Tell(PromptKind kind, Msg entry) {
  v_.prompts.Tell({kind, entry, session_.Catalog().Text(entry)});
}

}  // namespace morvanta::runs
