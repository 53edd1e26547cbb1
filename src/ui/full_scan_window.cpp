/*
 * Runs the full-scan drive dialog. On each showing it disables the main window and fills a check
 * list with the offered drives. It keeps a ";"-joined string of the ticked roots in step with the
 * ticks and shows that string in the label. "Scan" arms a one-second timer and closes; the tick
 * hands the string to the main window's full scan unless the dialog was aborted. "Abort" or the
 * close box closes with the aborted flag set, and closing then asks the main window what to do:
 * scan anyway re-arms the timer, fix runs the fix, and back leaves things as they are.
 */
#include "ui/full_scan_window.h"

#include <commctrl.h>

#include "app/window_components.h"
#include "runs/full_drive_scan.h"
#include "ui/main_window.h"
#include "ui/window_views.h"

namespace morvanta::ui {
namespace {

constexpr UINT_PTR kTimer1 = 1;
constexpr UINT kTimer1Interval = 1000;  // the scan starts a second after the window closed
// Ids follow in order from 10: list 10, scan 11, refresh 12, abort 13. WM_COMMAND and WM_NOTIFY
// dispatch on them.
enum { kListId = 10, kScanId, kRefreshId, kAbortId };
// Posted when a tick changed: the list tells of the change before it reads as changed.
constexpr UINT kTicksChangedMessage = WM_APP + 1;
// After the root of a drive that is not ticked because it is the host's whole file system.
constexpr char kHostRootCaption[] = "  (the host's whole file system)";

}  // namespace

TForm3::TForm3(app::Session& session, TForm1& main) : session_(session), main_(main) {
  WindowArgs args;
  args.caption = "Full scan process!";
  args.width = 420;
  args.height = 290;
  args.owner = main.Handle();
  args.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  Create(args);
  HWND w = Handle();
  auto design = [](const char* name) { return app::DesignCaption(app::WindowId::FullScan, name); };
  GroupBox group;
  group.Create(w, "Please select drives for full scan:", {10, 8, 400, 122});
  cList1.Create(w, kListId, {22, 30, 376, 88}, {{"", 352}}, true, LVS_NOCOLUMNHEADER);
  Label1.Create(w, design("Label1"), {10, 138, 400, 18}, SS_NOPREFIX);
  Memo1.Create(w, 0, {10, 160, 400, 84});
  xpButton1.Create(w, kScanId, design("xpButton1"), {10, 254, 126, 26});
  xpButton2.Create(w, kRefreshId, design("xpButton2"), {147, 254, 126, 26});
  xpButton3.Create(w, kAbortId, design("xpButton3"), {284, 254, 126, 26});
  // Only these four are registered by name, so only they can be looked up in the registry by the
  // names given; the list and the memo cannot.
  components_.Add("xpButton1", xpButton1);
  components_.Add("xpButton2", xpButton2);
  components_.Add("xpButton3", xpButton3);
  components_.Add("Label1", Label1);
}

void TForm3::FormShow() {
  // Both flags are reset on every showing, so an abort or a fix choice from an earlier opening
  // does not carry over to this opening's timer tick or close.
  driveDialogAborted_ = false;
  closingForFix_ = false;
  main_.Enable(false);
  dsButton2Click();
}

void TForm3::dsButton2Click() {
  // The list is rebuilt from a fresh set of offered drives, not from the old items.
  drives_ = runs::OfferedDrives(session_.Platform());
  std::string memo = session_.Catalog().Text(common::Msg::FullScanPrompt);
  // The fill is bracketed so that the check changes raised by AddItem and SetChecked post no tick
  // message.
  fillingList_ = true;
  cList1.Clear();
  for (size_t i = 0; i < drives_.size(); ++i) {
    const runs::OfferedDrive& drive = drives_[i];
    const int item = cList1.AddItem(drive.ticked ? drive.root : drive.root + kHostRootCaption);
    // The data word is the drive's index plus one (drive 0 stores 1); ItemOf uses it to lead from
    // an item back to drives_.
    cList1.SetItemData(item, static_cast<LPARAM>(i + 1));
    cList1.SetChecked(item, drive.ticked);
    // Each unticked drive adds its own note to the prompt, after a blank line.
    if (!drive.ticked) memo += "\r\n\r\n" + runs::HostRootNote(drive.root);
  }
  fillingList_ = false;
  Memo1.SetText(memo);
  // The selection is taken from the drives themselves, because the fill posted no tick message
  // that would have rebuilt it.
  selectedDrives_ = runs::TickedDrives(drives_);
  ShowSelection();
}

void TForm3::cList1ClickCheck() {
  // The string is rebuilt from scratch from every item's check. With roots A and B ticked it
  // becomes "A;B;". Items for which ItemOf finds no drive are skipped.
  selectedDrives_.clear();
  for (int i = 0; i < cList1.ItemCount(); ++i) {
    const runs::OfferedDrive* drive = ItemOf(cList1, drives_, i);
    if (drive && cList1.IsChecked(i)) selectedDrives_ += drive->root + ";";
  }
  ShowSelection();
}

void TForm3::ShowSelection() {
  Label1.SetText(session_.Catalog().Text(common::Msg::ScanDrives) + selectedDrives_);
}

void TForm3::xpButton1Click() {
  // The timer is armed before closing. With the aborted flag false, FormClose asks nothing, and
  // the tick a second later starts the scan.
  StartTimer();
  Close();
}

void TForm3::Timer1Timer() {
  // The timer fires once: it is stopped on its first tick. If the dialog was aborted meanwhile, no
  // scan starts.
  StopTimer();
  if (driveDialogAborted_) return;
  // The session's abort state is cleared so that the new scan does not stop at once.
  session_.Abort().Clear();
  main_.RunFullDriveScan(selectedDrives_);
}

void TForm3::xpButton3Click() {
  // Any armed timer is stopped, so a scan queued by an earlier "Scan anyway" cannot start. Close
  // then leads to the abort prompt in FormClose.
  driveDialogAborted_ = true;
  StopTimer();
  Close();
}

void TForm3::Close() {
  // An already hidden window returns at once, so a second close does not run FormClose and its
  // prompt again.
  if (!IsVisible()) return;
  // The owner first, so that it, not another program, becomes the active window.
  main_.Enable(true);
  Hide();
  FormClose();
}

void TForm3::FormClose() {
  main_.Enable(true);
  // The closingForFix_ check stops the prompt from being asked again once "Fix" was chosen, until
  // the next showing resets the flag.
  if (driveDialogAborted_ && !closingForFix_) {
    switch (main_.AbortFullScan()) {
      case runs::AbortChoice::ScanAnyway:
        // The flag is cleared so that the re-armed tick is not skipped.
        driveDialogAborted_ = false;
        StartTimer();
        break;
      case runs::AbortChoice::Fix:
        closingForFix_ = true;
        main_.FixAlerts();
        break;
      case runs::AbortChoice::Back:
        break;
    }
  }
  main_.Enable(true);
}

void TForm3::StartTimer() {
  ::SetTimer(Handle(), kTimer1, kTimer1Interval, nullptr);
  timerRunning_ = true;
}

void TForm3::StopTimer() {
  ::KillTimer(Handle(), kTimer1);
  timerRunning_ = false;
}

bool TForm3::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_COMMAND:
      // Only button clicks are handled; any other command code falls through to default handling.
      if (HIWORD(wParam) != BN_CLICKED) return false;
      if (LOWORD(wParam) == kScanId) xpButton1Click();
      if (LOWORD(wParam) == kRefreshId) dsButton2Click();
      if (LOWORD(wParam) == kAbortId) xpButton3Click();
      result = 0;
      return true;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (!header || header->hwndFrom != cList1.Handle() || header->code != LVN_ITEMCHANGED)
        return false;
      const auto& change = *reinterpret_cast<const NMLISTVIEW*>(lParam);
      // A check-box click changes the state-image bits. The change counts only if the item already
      // had a state image, so the first image set when an item is added is ignored. For example,
      // old image 1 (unchecked) to new image 2 (checked) counts.
      const bool checkChanged = (change.uChanged & LVIF_STATE) &&
                                ((change.uNewState ^ change.uOldState) & LVIS_STATEIMAGEMASK) &&
                                (change.uOldState & LVIS_STATEIMAGEMASK) != 0;
      if (checkChanged && !fillingList_) ::PostMessageW(Handle(), kTicksChangedMessage, 0, 0);
      result = 0;
      return true;
    }
    case kTicksChangedMessage:
      cList1ClickCheck();
      result = 0;
      return true;
    case WM_SHOWWINDOW:
      // The handler returns false, so default processing also runs. Hiding does not call FormShow.
      if (wParam) FormShow();
      return false;
    case WM_TIMER:
      // Only timer id 1 is acted on, but every WM_TIMER is marked handled.
      if (wParam == kTimer1) Timer1Timer();
      result = 0;
      return true;
  }
  return false;
}

}  // namespace morvanta::ui
