/*
 * Builds the report manager window and routes its Win32 messages to a runs::ReportManager, which
 * fills the table and steps memo through the row, prompt, pump and memo views it is handed. The
 * constructor lays out the table, memo, three buttons and four popup menus. Button clicks, menu
 * commands, table notifications and context-menu requests all arrive through OnMessage. Selection
 * changes and clicks store in menu_ the menu the manager picks, and a right click opens that menu.
 * Custom draw asks the manager for each row and ColoursOf for each cell's colours.
 */
#include "ui/report_manager_window.h"

#include <commctrl.h>
#include <windowsx.h>

namespace morvanta::ui {
namespace {

// Control IDs run from 10 to 14 and menu commands start at 100, so a WM_COMMAND's low word never
// mixes a button with a menu item.
enum { kListId = 10, kRefreshId, kDeleteId, kSaveReportId, kStepsId };
constexpr int kClientWidth = 640, kClientHeight = 520;
// The table gives up this height to the memo: the table is 520 - 64 - 80 = 376 tall, from y 8 to
// 384, and the memo runs from 392 to 472, above the buttons.
constexpr int kStepsHeight = 80;
// Posted by a click in the table: its tick changes only after the click's notification.
constexpr UINT kClickedMessage = WM_APP + 1;

constexpr COLORREF kTickedBackground = RGB(255, 255, 0);

// Falling out of the switch also covers any value outside the enum, which gets the system's window
// text colour.
COLORREF TextColourOf(runs::CellText text) {
  switch (text) {
    case runs::CellText::EmptyFile: return RGB(255, 0, 0);
    case runs::CellText::MissingFile: return RGB(0, 0, 255);
    case runs::CellText::Normal: break;
  }
  return ::GetSysColor(COLOR_WINDOWTEXT);
}

}  // namespace

// List1, StepsMemo, rows_, steps_, prompts_ and pump_ are all declared before manager_, so the
// views it is handed exist first, though the controls behind them are created only in the body
// below.
TFormR::TFormR(app::Session& session, HWND owner, std::function<void()> showLogOptimizer)
    : session_(session),
      showLogOptimizer_(std::move(showLogOptimizer)),
      prompts_(session.Platform().dialogs, session.Catalog()),
      manager_(session, {rows_, prompts_, pump_, steps_}) {
  WindowArgs args;
  args.caption = kCaption;
  args.width = kClientWidth;
  args.height = kClientHeight;
  args.owner = owner;
  Create(args);
  HWND w = Handle();
  // prompts_ was built before the window had a handle; from here on its message boxes are owned by
  // this window.
  prompts_.SetOwner(w);

  List1.Create(w, kListId, {8, 8, kClientWidth - 16, kClientHeight - 64 - kStepsHeight},
               {{"ID", 80}, {"FileName", 330}, {"File Size", 70}, {"Key", 300}}, true,
               LVS_SINGLESEL | LVS_SHOWSELALWAYS);
  ListView_SetExtendedListViewStyleEx(List1.Handle(), LVS_EX_FULLROWSELECT | LVS_EX_TRACKSELECT,
                                      LVS_EX_FULLROWSELECT | LVS_EX_TRACKSELECT);
  StepsMemo.Create(w, kStepsId, {8, kClientHeight - 48 - kStepsHeight, kClientWidth - 16, kStepsHeight});
  // The buttons sit 38 above the bottom and are 28 tall, which leaves a 10-pixel margin. The third
  // button is right-aligned at 640 - 178 = 462.
  const int y = kClientHeight - 38, h = 28;
  xpButton1.Create(w, kRefreshId, "Refresh", {8, y, 130, h});
  xpButton2.Create(w, kDeleteId, "Delete selected", {146, y, 130, h});
  xpButton3.Create(w, kSaveReportId, "Save full report log", {kClientWidth - 178, y, 170, h});

  GeneralMenu.Create();
  GeneralMenu.AddItem(kDeleteFiles, "Delete files");
  ProcessMenu.Create();
  ProcessMenu.AddItem(kTerminateProcesses, "Terminate proceses");
  ProcessMenu.AddItem(kDeleteProcesses, "Delete proceses");
  StartupValueMenu.Create();
  StartupValueMenu.AddItem(kDeleteValues, "Delete values");
  StartupValueMenu.AddItem(kDeleteValueFiles, "Delete files");
  ServiceMenu.Create();
  ServiceMenu.AddItem(kTerminateService, "Terminate service");
  ServiceMenu.AddItem(kDeleteServiceFile, "Delete file");
}

void TFormR::xpButton1Click() {
  session_.Lists().Reload(pump_, prompts_);
  manager_.Refresh();
}

// General, and any value outside the enum, both get the general menu.
PopupMenu& TFormR::MenuOf(runs::ReportMenu menu) {
  switch (menu) {
    case runs::ReportMenu::Process: return ProcessMenu;
    case runs::ReportMenu::StartupValue: return StartupValueMenu;
    case runs::ReportMenu::Service: return ServiceMenu;
    case runs::ReportMenu::General: break;
  }
  return GeneralMenu;
}

// Each menu ID maps to one manager action, and the general menu's "Delete files" runs the same
// action as the "Delete selected" button. Any other ID returns false, so OnMessage leaves it to
// the default procedure.
bool TFormR::Run(int command) {
  switch (command) {
    case kDeleteFiles: manager_.DeleteSelected(); break;
    case kTerminateProcesses: manager_.TerminateProcesses(); break;
    case kDeleteProcesses: manager_.DeleteProcesses(); break;
    case kDeleteValues: manager_.DeleteValues(); break;
    case kDeleteValueFiles: manager_.DeleteFiles(); break;
    case kTerminateService: manager_.TerminateService(); break;
    case kDeleteServiceFile: manager_.DeleteServiceFile(); break;
    default: return false;
  }
  return true;
}

// Only context requests aimed at the table open a menu. A request from the keyboard carries -1,-1
// as its position, so the menu is placed 8 pixels inside the table's top-left corner instead.
// Whatever Track returns goes to Run, which does nothing for a value that is not a command.
void TFormR::OnContextMenu(WPARAM wParam, LPARAM lParam) {
  if (reinterpret_cast<HWND>(wParam) != List1.Handle()) return;
  POINT at = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  if (at.x == -1 && at.y == -1) {
    RECT r = {};
    ::GetWindowRect(List1.Handle(), &r);
    at = {r.left + 8, r.top + 8};
  }
  Run(MenuOf(menu_).Track(Handle(), at));
}

bool TFormR::OnListNotify(const NMHDR& header, LRESULT& result) {
  switch (header.code) {
    case LVN_ITEMCHANGED: {
      const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
      // The XOR catches a row losing its selection as well as gaining it, and either change asks
      // the manager for the menu again.
      if ((change.uChanged & LVIF_STATE) && change.iItem >= 0 &&
          ((change.uNewState ^ change.uOldState) & LVIS_SELECTED))
        List1SelectItem(change.iItem);
      // The whole table is invalidated when a tick changes, because the tick decides the row's
      // colours and whether its selection highlight is dropped.
      if ((change.uChanged & LVIF_STATE) && change.iItem >= 0 &&
          ((change.uNewState ^ change.uOldState) & LVIS_STATEIMAGEMASK))
        ::InvalidateRect(List1.Handle(), nullptr, FALSE);  // the tick's colour
      // Returning false here and after NM_CLICK leaves these notifications to the default
      // processing.
      return false;
    }
    case NM_CLICK:
      ::PostMessageW(Handle(), kClickedMessage, 0, 0);
      return false;
    case NM_CUSTOMDRAW: {
      // The structure is written back to, both colours and uItemState, because the list reads it
      // after the notification returns.
      auto& draw = const_cast<NMLVCUSTOMDRAW&>(reinterpret_cast<const NMLVCUSTOMDRAW&>(header));
      const DWORD stage = draw.nmcd.dwDrawStage;
      // The prepaint stage asks for a notification per item, and each item stage asks for one per
      // cell.
      if (stage == CDDS_PREPAINT) {
        result = CDRF_NOTIFYITEMDRAW;
        return true;
      }
      if (stage == CDDS_ITEMPREPAINT || stage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) {
        // The item's stage stands for its first cell (some list views draw that cell with
        // the item's colours, whatever its own stage set); each cell's stage then sets its
        // own. Both colours every time, for every cell: the structure carries what one cell
        // was given on to the cells after it (and on some systems to the next row's first).
        const int column = (stage & CDDS_SUBITEM) ? draw.iSubItem : runs::kKindColumn;
        PaintCell(draw, static_cast<int>(draw.nmcd.dwItemSpec), column);
        result = stage == CDDS_ITEMPREPAINT ? CDRF_NOTIFYSUBITEMDRAW : CDRF_DODEFAULT;
        return true;
      }
      return false;
    }
  }
  return false;
}

// Painting starts from the system colours, so a row the manager no longer has (RowAt gives null)
// is drawn plainly rather than with the colours the previous cell left in the structure.
void TFormR::PaintCell(NMLVCUSTOMDRAW& draw, int item, int column) {
  draw.clrText = ::GetSysColor(COLOR_WINDOWTEXT);
  draw.clrTextBk = ::GetSysColor(COLOR_WINDOW);
  const runs::ReportRow* row = manager_.RowAt(item);
  if (!row) return;
  platform::Files& files = session_.Platform().files;
  const bool ticked = List1.IsChecked(item);
  const runs::CellColours colours = runs::ColoursOf(files, *row, ticked, column);
  draw.clrText = TextColourOf(colours.text);
  if (colours.yellow) draw.clrTextBk = kTickedBackground;
  // A selected row that the rules colour keeps its colours rather than the selection's,
  // in every cell alike.
  if (ticked || runs::ColoursOf(files, *row, ticked, runs::kSizeColumn).text != runs::CellText::Normal)
    draw.nmcd.uItemState &= ~CDIS_SELECTED;
}

bool TFormR::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_COMMAND:
      // A button's WM_COMMAND carries the control's handle in lParam, while a menu selection has
      // high word 0 and lParam 0. This is how the two are told apart.
      if (HIWORD(wParam) == BN_CLICKED && lParam != 0) {
        switch (LOWORD(wParam)) {
          case kRefreshId: xpButton1Click(); break;
          case kDeleteId: xpButton2Click(); break;
          case kSaveReportId: xpButton3Click(); break;
          default: return false;
        }
        result = 0;
        return true;
      }
      if (HIWORD(wParam) == 0 && lParam == 0 && Run(LOWORD(wParam))) {
        result = 0;
        return true;
      }
      return false;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      // Only notifications from the table are handled. Others, and a null header, go to the
      // default procedure.
      return header && header->hwndFrom == List1.Handle() && OnListNotify(*header, result);
    }
    case kClickedMessage:
      List1Click();
      result = 0;
      return true;
    case WM_CONTEXTMENU:
      OnContextMenu(wParam, lParam);
      result = 0;
      return true;
    // wParam true with lParam 0 means the window itself was shown, and Window::OnShowAgain sends
    // the same pair, so each showing rebuilds the table. Returning false still lets the default
    // procedure see the message.
    case WM_SHOWWINDOW:
      if (wParam && lParam == 0) FormShow();
      return false;
  }
  return false;
}

}  // namespace morvanta::ui
