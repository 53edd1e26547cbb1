/*
 * Implements the window-side views the run classes use. ListViewRows stores each row's RowId as
 * item data and keys its disabled set and hints by that ID, not by row index, so both follow a row
 * when others are added or deleted. WindowPrompts shows message boxes built from the catalogue and
 * owned by the window. WindowPump dispatches pending messages during long work.
 */
#include "ui/window_views.h"

#include "app/prompt_boxes.h"

namespace morvanta::ui {

// The side tables are cleared with the rows, so no disabled mark or hint outlives the row it
// belonged to.
void ListViewRows::Clear() {
  list_.Clear();
  disabled_.clear();
  hints_.clear();
}

int ListViewRows::AddRow(common::RowId id, const std::string& caption,
                         const std::vector<std::string>& subItems, bool checked) {
  const int row = list_.AddItem(caption);
  list_.SetItemData(row, static_cast<LPARAM>(id));
  for (size_t i = 0; i < subItems.size(); ++i)
    list_.SetSubItemText(row, static_cast<int>(i) + 1, subItems[i]);
  if (checked) list_.SetChecked(row, true);
  return row;
}

common::RowId ListViewRows::IdAt(int row) const {
  return static_cast<common::RowId>(list_.ItemData(row));
}

// On a disabled row, a tick change is dropped and the row keeps its tick.
void ListViewRows::SetChecked(int row, bool checked) {
  if (IsEnabled(row)) list_.SetChecked(row, checked);
}

void ListViewRows::SetEnabled(int row, bool enabled) {
  if (enabled)
    disabled_.erase(IdAt(row));
  else
    disabled_.insert(IdAt(row));
  ::InvalidateRect(list_.Handle(), nullptr, TRUE);
}

bool ListViewRows::IsEnabled(int row) const { return disabled_.count(IdAt(row)) == 0; }

void ListViewRows::SetHint(int row, const std::string& hint) {
  if (hint.empty())
    hints_.erase(IdAt(row));
  else
    hints_[IdAt(row)] = hint;
}

std::string ListViewRows::Hint(int row) const {
  // Rows out of range give an empty hint without reading item data.
  if (row < 0 || row >= RowCount()) return {};
  const auto found = hints_.find(IdAt(row));
  return found == hints_.end() ? std::string() : found->second;
}

// The side entries are erased before DeleteItem, while IdAt can still read the row's ID.
void ListViewRows::DeleteRow(int row) {
  disabled_.erase(IdAt(row));
  hints_.erase(IdAt(row));
  list_.DeleteItem(row);
}

bool WindowPrompts::Ask(const common::Prompt& question) {
  platform::Message m = app::MessageBoxFor(question, catalog_);
  m.owner = owner_;
  // Only a Yes answer counts as true; every other answer is false.
  return dialogs_.Show(m) == platform::MessageAnswer::Yes;
}

void WindowPrompts::Tell(const common::Prompt& notice) {
  platform::Message m = app::MessageBoxFor(notice, catalog_);
  m.owner = owner_;
  dialogs_.Show(m);
}

void WindowPump::ProcessPendingMessages() {
  MSG message;
  // WM_QUIT is posted again so the main loop still ends, and the pump returns at once without
  // dispatching anything more.
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      quitAsked_ = true;
      ::PostQuitMessage(static_cast<int>(message.wParam));  // for the main loop to see
      return;
    }
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

}  // namespace morvanta::ui
