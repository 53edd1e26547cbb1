// TfrmMain: creation, the tabs and their pages, the message trap, message dispatch, and the
// services and filters tabs.
#include "ui/frm_main.h"
#include "platform/text.h"

#include <commctrl.h>

#include "app/window_components.h"

namespace morvanta::ui {
namespace {

// The client size in design units; the tab control fills it less a 6-unit margin on each side.
constexpr int kClientWidth = 640;
constexpr int kClientHeight = 480;

// Pages are siblings of the tab control, not its children, and show only when above it in the
// z-order.
HWND CreatePage(HWND parent, const Rect& r) {
  HWND page = CreateNotebookPage(parent, r);
  // Above the tab control, which is created first.
  ::SetWindowPos(page, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  return page;
}

}  // namespace

// The order matters: the window exists before the prompts take it as owner, and the controls exist
// before the subscription and FormCreate's first reload, whose changes the Show methods draw into
// them.
TfrmMain::TfrmMain(HWND owner, app::Session& session)
    : session_(session), prompts_(session.Platform().dialogs, session.Catalog()) {
  WindowArgs args;
  args.caption = "Runtime & Process Manager";
  args.width = kClientWidth;
  args.height = kClientHeight;
  args.owner = owner;
  Create(args);
  prompts_.SetOwner(Handle());
  CreateControls();
  // Kept in lists_ for the window's life.
  lists_ = Lists().Subscribe(*this);
  FormCreate();
}

TfrmMain::~TfrmMain() = default;

// The first load fills every list; RefreshFromMain later reloads only the tool tab lists.
void TfrmMain::FormCreate() { Lists().Reload(pump_, prompts_); }

// `which` is a bit set, so several lists can be redrawn in one call; a new service list redraws
// the rows with their states, so the states alone are redrawn only when the list itself is
// unchanged.
void TfrmMain::ListsChanged(app::ListSet which) {
  if (which & app::kStartupLists) ShowStartupPrograms();
  if (which & app::kKeyboardFiltersList) ShowKeyboardFilters();
  if (which & app::kSystemIniList) ShowIniLines(true);
  if (which & app::kWinIniList) ShowIniLines(false);
  if (which & app::kServicesList) ShowServiceRows();
  else if (which & app::kServiceStates) ShowServiceStates();
}

// An index out of range is ignored; selecting a tab in the control sends no TCN_SELCHANGE, so the
// pages are shown and hidden here.
void TfrmMain::ShowTab(int tab) {
  if (tab < 0 || tab >= kTabCount) return;
  activeTab_ = tab;
  PageControl1.SetSelected(tab);
  for (int i = 0; i < kTabCount; ++i) ::ShowWindow(pages_[i], i == tab ? SW_SHOW : SW_HIDE);
}

bool TfrmMain::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  // The message trap comes first, so it is in place from creation.
  switch (message) {
    case WM_COMMAND:
      if (OnCommand(wParam, lParam)) {
        result = 0;
        return true;
      }
      return false;
    // Posting the quit message ends the message loop.
    case kEndApplicationMessage:
      ::PostQuitMessage(0);
      result = 0;
      return true;
    case kReloadIniMessage:
      // wParam is 1 for System.ini and 0 for Win.ini, as IniMouseUp posts it.
      ScanSystemINI(wParam ? "System.ini" : "Win.ini");
      result = 0;
      return true;
    case kTickChangedMessage:
      // wParam is the list number and lParam the row, as OnCheckChanged posts them.
      OnTickChanged(wParam, static_cast<int>(lParam));
      result = 0;
      return true;
    case WM_NOTIFY:
      // A null lParam is passed on unread.
      if (lParam && OnNotify(*reinterpret_cast<const NMHDR*>(lParam))) {
        result = 0;
        return true;
      }
      return false;
    case WM_CONTEXTMENU:
      OnContextMenu(lParam);
      result = 0;
      return true;
  }
  return false;
}

bool TfrmMain::OnNotify(const NMHDR& header) {
  // The user chose another tab.
  if (header.hwndFrom == PageControl1.Handle() && header.code == TCN_SELCHANGE) {
    ShowTab(PageControl1.Selected());
    return true;
  }
  // Changes on the three lists with check boxes go to the tick handling.
  if (header.code == LVN_ITEMCHANGED &&
      (header.hwndFrom == ListView1.Handle() || header.hwndFrom == ListView4.Handle() ||
       header.hwndFrom == ListView5.Handle()))
    return OnCheckChanged(reinterpret_cast<const NMLISTVIEW&>(header));
  if (header.hwndFrom == ListView2.Handle()) {
    if (header.code == LVN_ITEMCHANGED) {
      const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
      // Only a change of the selected bit updates the buttons; other state changes, such as focus,
      // are still taken as handled.
      if ((change.uChanged & LVIF_STATE) && ((change.uNewState ^ change.uOldState) & LVIS_SELECTED))
        ListView2SelectItem();
      return true;
    }
    if (header.code == NM_DBLCLK) {
      ListView2DblClick();
      return true;
    }
  }
  return false;
}

bool TfrmMain::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Only button clicks that come from a control, whose handle is lParam, are handled here;
  // commands with lParam 0 go to default handling.
  if (HIWORD(wParam) != BN_CLICKED || lParam == 0) return false;
  const HWND from = reinterpret_cast<HWND>(lParam);
  if (from == cmdServiceStart.Handle()) cmdServiceStartClick();
  else if (from == cmdServiceStop.Handle()) cmdServiceStopClick();
  else if (from == cmdServiceRestart.Handle()) cmdServiceRestartClick();
  else if (from == cmdServiceChangeStartupMode.Handle()) cmdServiceChangeStartupModeClick();
  else return false;
  return true;
}

bool TfrmMain::OnCheckChanged(const NMLISTVIEW& change) {
  // Act on the state change itself, after the list has toggled the box: a click
  // notification comes before it. Keys are discarded, so what the program does not set, the
  // mouse did.
  const bool checkChanged = (change.uChanged & LVIF_STATE) &&
                            ((change.uNewState ^ change.uOldState) & LVIS_STATEIMAGEMASK) &&
                            (change.uOldState & LVIS_STATEIMAGEMASK) != 0;
  // Checks set by the program while settingChecks_ is on are ignored, and an old state image of 0
  // means the row only now got its box, not that a user ticked it.
  if (!checkChanged || settingChecks_ || change.iItem < 0) return false;
  // Maps the sending list to the number OnTickChanged expects; 0 for any other list.
  const WPARAM list = change.hdr.hwndFrom == ListView1.Handle()   ? 1
                      : change.hdr.hwndFrom == ListView4.Handle() ? 4
                      : change.hdr.hwndFrom == ListView5.Handle() ? 5
                                                                  : 0;
  // Posted rather than called, so the handler runs after the notification has returned and the
  // list has finished toggling.
  if (list) ::PostMessageW(Handle(), kTickChangedMessage, list, change.iItem);
  return true;
}

void TfrmMain::OnTickChanged(WPARAM list, int row) {
  if (list == 1) ListView1MouseUp(row);
  if (list == 4) ListView4MouseUp(row);
  if (list == 5) ListView5MouseUp(row);
}

// The previous flag is restored rather than cleared, so a quiet set inside another keeps the outer
// one in force.
void TfrmMain::SetCheckQuietly(ListView& list, int row, bool checked) {
  const bool was = settingChecks_;
  settingChecks_ = true;
  list.SetChecked(row, checked);
  settingChecks_ = was;
}

void TfrmMain::OnContextMenu(LPARAM lParam) {
  // The casts to short keep negative screen coordinates, as on a monitor left of or above the
  // primary one.
  POINT at = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  if (lParam == -1) ::GetCursorPos(&at);  // from the keyboard
  // PopupMenu1Popup runs before every showing of the menu.
  PopupMenu1Popup();
  switch (PopupMenu1.Track(Handle(), at)) {
    case kRemoveCommand: mnuDelClick(); break;
    case kDetailCommand: mnuInfClick(); break;
    default: break;
  }
}

void TfrmMain::CreateControls() {
  // Control ids come from nextId_ in creation order.
  PageControl1.Create(Handle(), nextId_++, {6, 6, kClientWidth - 12, kClientHeight - 12},
                      {"&Startup Programs", "Services &Manager",
                       "&Keyboard Filter Drivers / Win.ini && System.ini (Special key)"});
  // Every page gets the same area inside the tab frame.
  const Rect area = PageControl1.PageArea();
  for (auto& page : pages_) page = CreatePage(Handle(), area);
  images_.Create();
  // The design images' count, 7 after ImageList::Create, marks where program icons begin.
  designImages_ = images_.Count();
  PopupMenu1.Create();
  mnuServiceStartupType.Create();
  // Each menu item gets its design caption and is registered under its design name in components_.
  const struct {
    const char* name;
    PopupMenu& menu;
    int command;
  } items[] = {{"mnuDel", PopupMenu1, kRemoveCommand},
               {"mnuInf", PopupMenu1, kDetailCommand},
               {"mnuAutomatic", mnuServiceStartupType, kAutomaticCommand},
               {"mnuManual", mnuServiceStartupType, kManualCommand},
               {"mnuDisabled", mnuServiceStartupType, kDisabledCommand}};
  for (const auto& item : items) {
    item.menu.AddItem(item.command, Design(item.name));
    components_.Add(item.name, item.menu, item.command);
  }
  CreateStartupTab(pages_[kStartupTab]);
  CreateServicesTab(pages_[kServicesTab]);
  CreateFiltersTab(pages_[kFiltersTab]);
  // The pages stay hidden until this shows the startup tab.
  ShowTab(kStartupTab);
}

void TfrmMain::CreateServicesTab(HWND page) {
  RECT r = {};
  ::GetClientRect(page, &r);
  // The client rectangle is turned into design units so the layout below works in design
  // coordinates; left and top are 0.
  r.right = ToDesign(r.right);
  r.bottom = ToDesign(r.bottom);
  const int width = r.right - 16;
  // The list leaves 84 units below it for the legend and the buttons.
  ListView2.Create(page, nextId_++, {8, 8, width, r.bottom - 84},
                   {{"Name", 130}, {"Path", 280}, {"Status", 60}, {"StartupType", 70}}, false,
                   LVS_SORTASCENDING | LVS_SINGLESEL);
  // Only the grid line bit is added; the full-row selection set by Create stays.
  ListView_SetExtendedListViewStyleEx(ListView2.Handle(), LVS_EX_GRIDLINES, LVS_EX_GRIDLINES);
  ListView2.SetSmallImages(images_.Handle());
  // Image 6 of the list at the list's size; the control keeps its own 16 x 16 size.
  legendIcon_ = RequireCreated(
      ::CreateWindowExW(0, WC_STATICW, L"", WS_CHILD | WS_VISIBLE | SS_ICON | SS_REALSIZECONTROL,
                        ToScreen(8), ToScreen(r.bottom - 71), 16, 16, page, nullptr, nullptr,
                        nullptr),
      "legend icon", Handle());
  // ImageList_GetIcon makes a new icon; legendPicture_ keeps it as long as the static shows it.
  legendPicture_.Reset(::ImageList_GetIcon(images_.Handle(),
                                           ImageList::kNonMicrosoftServiceImage, ILD_NORMAL));
  ::SendMessageW(legendIcon_, STM_SETICON, reinterpret_cast<WPARAM>(legendPicture_.Get()), 0);
  AddLabel("legendLabel", legendLabel, page, {30, r.bottom - 70, 300, 18});
  // Four buttons 110 wide with 6-unit gaps: x runs 8, 124, 240, 356.
  const int y = r.bottom - 40, w = 110, h = 26;
  const struct {
    const char* name;
    Button& button;
  } buttons[] = {{"cmdServiceStart", cmdServiceStart},
                 {"cmdServiceStop", cmdServiceStop},
                 {"cmdServiceRestart", cmdServiceRestart},
                 {"cmdServiceChangeStartupMode", cmdServiceChangeStartupMode}};
  int x = 8;
  for (const auto& b : buttons) {
    b.button.Create(page, nextId_++, Design(b.name), {x, y, w, h});
    components_.Add(b.name, b.button);
    x += w + 6;
  }
  // Every button starts disabled; ChangeCmdStatus enables them for the selected row.
  for (Button* b : {&cmdServiceStart, &cmdServiceStop, &cmdServiceRestart,
                    &cmdServiceChangeStartupMode})
    b->Enable(false);
}

void TfrmMain::CreateFiltersTab(HWND page) {
  RECT r = {};
  ::GetClientRect(page, &r);
  r.right = ToDesign(r.right);
  r.bottom = ToDesign(r.bottom);
  const int width = r.right - 16;
  AddLabel("filterLabel", filterLabel, page, {8, 6, 300, 16});
  ListView3.Create(page, nextId_++, {8, 24, width, 110}, {{"Name", 150}, {"Path", 400}}, false,
                   LVS_SINGLESEL);
  // Keys are dropped on this list too, though it has no check boxes.
  ListView3.DiscardKeys();
  AddLabel("filterNote", filterNote, page, {8, 138, width, 32});
  // Example: width 600 gives half 296, so the left list spans 8 to 304 and the right one 312 to
  // 608.
  const int half = (width - 8) / 2;
  AddLabel("systemIniLabel", systemIniLabel, page, {8, 176, half, 16});
  AddLabel("winIniLabel", winIniLabel, page, {16 + half, 176, half, 16});
  // Both lists stop 44 units above the bottom, leaving room for iniNote at 38 above it.
  ListView4.Create(page, nextId_++, {8, 194, half, r.bottom - 194 - 44}, {{"Item", 260}}, true);
  ListView5.Create(page, nextId_++, {16 + half, 194, half, r.bottom - 194 - 44}, {{"Item", 260}},
                   true);
  ListView4.DiscardKeys();
  ListView5.DiscardKeys();
  AddLabel("iniNote", iniNote, page, {8, r.bottom - 38, width, 32});
}

// Captions come from the tool window's design table, by component name.
std::string TfrmMain::Design(const std::string& name) const {
  return app::DesignCaption(app::WindowId::ToolWindow, name);
}

void TfrmMain::AddLabel(const std::string& name, Label& label, HWND page, const Rect& r) {
  label.Create(page, Design(name), r);
  components_.Add(name, label);
}

// Reloads only the tool tab lists.
void TfrmMain::RefreshFromMain() { Lists().Reload(app::kToolTabLists, pump_, prompts_); }

// Services tab.

void TfrmMain::SetServiceCells(int item, const inspect::ServiceRow& row) {
  // The failure notice has the same text fixed here as catalogue entry 111 on refresh.
  ListView2.SetSubItemText(item, 1, inspect::PathCellText(row, "Can not get Service List!"));
  // Cell 2 is the Status column, cell 3 the StartupType column.
  ListView2.SetSubItemText(item, 2, inspect::StatusCellText(row));
  ListView2.SetSubItemText(item, 3, inspect::StartTypeCellText(row));
}

void TfrmMain::ShowServiceRows() {
  const inspect::ServiceListing& listing = Lists().Services();
  ListView2.Clear();
  for (size_t index = 0; index < listing.rows.size(); ++index) {
    const auto& row = listing.rows[index];
    // Services not marked as Microsoft's show the warning image. The data word is the row's index
    // plus one, so it is never 0, the value ItemData gives for a row it cannot read.
    const int item = ListView2.AddItem(row.displayName, row.nonMicrosoft
                                                            ? ImageList::kNonMicrosoftServiceImage
                                                            : ImageList::kServiceImage);
    // The list sorts its items: the data word leads back to the row.
    ListView2.SetItemData(item, static_cast<LPARAM>(index + 1));
    SetServiceCells(item, row);
  }
  ::EnableWindow(ListView2.Handle(), listing.listEnabled ? TRUE : FALSE);
  // The buttons follow the current selection; with none selected, the index is -1.
  ChangeCmdStatus(true, ListView2.SelectedIndex());
}

void TfrmMain::ShowServiceStates() {
  // The same rows in the same places: the selection and the scroll stay.
  for (int item = 0; item < ListView2.ItemCount(); ++item)
    if (const inspect::ServiceRow* row = ServiceRowOf(item)) SetServiceCells(item, *row);
  // Not while a step of this window's own runs: it puts the buttons back at its end.
  if (::IsWindowEnabled(ListView2.Handle())) ChangeCmdStatus(true, ListView2.SelectedIndex());
}

// The list item is mapped back to its row through the data word; null when none matches.
const inspect::ServiceRow* TfrmMain::ServiceRowOf(int item) {
  return ItemOf(ListView2, Lists().Services().rows, item);
}

// With enable false the buttons' states come from inspect::ChangeCmdStatus for a locked list; with
// true they follow the row.
void TfrmMain::ChangeCmdStatus(bool enable, int item) {
  const auto states = inspect::ChangeCmdStatus(enable, ServiceRowOf(item));
  cmdServiceStart.Enable(states.start);
  cmdServiceStop.Enable(states.stop);
  cmdServiceRestart.Enable(states.restart);
  cmdServiceChangeStartupMode.Enable(states.startupMode);
}

void TfrmMain::RunServiceStep(int item, int cell, const ServiceStep& op) {
  // A list item that matches no current row gives no index, and nothing happens.
  const auto index = ElementIndexOf(ListView2, Lists().Services().rows.size(), item);
  if (!index) return;
  ChangeCmdStatus(false, item);
  // The changing cell is blanked while the step runs: cell 1 is subitem 2, Status, and cell 2 is
  // subitem 3, StartupType.
  ListView2.SetSubItemText(item, cell + 1, "");
  // The wait cursor, the disabled list and the immediate repaint show the blanked cell while the
  // step blocks the message loop; ShowServiceStates sees the disabled list and leaves the buttons
  // alone.
  HCURSOR cursor = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  ::EnableWindow(ListView2.Handle(), FALSE);
  ::UpdateWindow(ListView2.Handle());
  // The step runs here, before anything is put back.
  op(*index, Lists().Services().rows[*index]);
  // The row holds its new state on success and its old one on failure.
  SetServiceCells(item, Lists().Services().rows[*index]);
  // The buttons return for the same item, then the list is enabled, focused, and the old cursor
  // comes back.
  ChangeCmdStatus(true, item);
  ::EnableWindow(ListView2.Handle(), TRUE);
  ::SetFocus(ListView2.Handle());
  ::SetCursor(cursor);
}

void TfrmMain::TellServiceRefusal(const std::string& what, const inspect::ServiceRow& row,
                                  const platform::SystemError& why) {
  // A user without the rights for the service learns why its state stayed; the other
  // refusals (a stop of a stopped service on a restart) say nothing, as before.
  if (why.code != platform::kErrorAccessDenied) return;
  // The message names the service and the system's description of the error.
  prompts_.Tell({common::PromptKind::Error, common::Msg::None,
                 "Cannot " + what + " [" + row.displayName + "]!\r\n" + platform::DescribeError(why)});
}

void TfrmMain::cmdServiceStartClick() {
  // Cell 1, the Status column, is the one that changes.
  RunServiceStep(ListView2.SelectedIndex(), 1, [this](size_t index, const inspect::ServiceRow& row) {
    platform::SystemError why;
    Lists().StartListedService(index, &why);
    TellServiceRefusal("start", row, why);
  });
}

void TfrmMain::cmdServiceStopClick() {
  RunServiceStep(ListView2.SelectedIndex(), 1, [this](size_t index, const inspect::ServiceRow& row) {
    platform::SystemError why;
    Lists().StopListedService(index, &why);
    TellServiceRefusal("stop", row, why);
  });
}

void TfrmMain::cmdServiceRestartClick() {
  // A stop, then a start, each a step of its own with its own refusal check; the start runs even
  // when the stop was refused.
  cmdServiceStopClick();
  cmdServiceStartClick();
}

void TfrmMain::cmdServiceChangeStartupModeClick() {
  ::SetFocus(ListView2.Handle());
  // The menu opens at the mouse, since a button click gives no point.
  POINT at = {};
  ::GetCursorPos(&at);
  switch (mnuServiceStartupType.Track(Handle(), at)) {
    case kAutomaticCommand: mnuServiceStartupTypeClick(platform::StartType::Automatic); break;
    case kManualCommand: mnuServiceStartupTypeClick(platform::StartType::Manual); break;
    case kDisabledCommand: mnuServiceStartupTypeClick(platform::StartType::Disabled); break;
    default: break;
  }
}

void TfrmMain::mnuServiceStartupTypeClick(platform::StartType type) {
  // Cell 2, the StartupType column, is the one that changes.
  RunServiceStep(ListView2.SelectedIndex(), 2,
                 [this, type](size_t index, const inspect::ServiceRow& row) {
                   platform::SystemError why;
                   Lists().SetListedServiceStartType(index, type, &why);
                   TellServiceRefusal("change the start type of", row, why);
                 });
}

void TfrmMain::ListView2DblClick() {
  const inspect::ServiceRow* row = ServiceRowOf(ListView2.SelectedIndex());
  // Only a complete row whose image path is not blank opens the properties.
  if (!row || !row->IsComplete()) return;
  const std::string image = row->imagePath;
  if (image.find_first_not_of(" \t\r\n") == std::string::npos) return;
  HCURSOR cursor = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  P().shell.ShowProperties(inspect::ServiceImageFile(image, false), Handle());
  // For half a second after the properties are asked for, the window keeps dispatching its own
  // messages under the wait cursor, looking every 10 ms.
  const DWORD start = ::GetTickCount();
  MSG msg;
  while (::GetTickCount() - start < 500) {
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    ::Sleep(10);
  }
  ::SetCursor(cursor);
}

// True or false as StopListedServiceByImagePath reports it.
bool TfrmMain::StopServiceByImagePath(const std::string& pathPrefix) {
  // The stopped row's new status comes back through ListsChanged.
  return Lists().StopListedServiceByImagePath(pathPrefix, pump_);
}

// Filters tab.

void TfrmMain::ScanKeyboardFilterDriver() { Lists().ReloadKeyboardFilters(); }

void TfrmMain::ShowKeyboardFilters() {
  ListView3.Clear();
  for (const auto& row : Lists().KeyboardFilters().rows) {
    // The path cell is set only when its text is not empty.
    const int item = ListView3.AddItem(row.name);
    const std::string path = inspect::FilterPathCellText(row);
    if (!path.empty()) ListView3.SetSubItemText(item, 1, path);
  }
}

void TfrmMain::DelKBf() {
  const auto& filters = Lists().KeyboardFilters();
  const int item = ListView3.SelectedIndex();
  // Nothing happens with no selection, when the listing is a notice, or past the last row.
  if (item < 0 || filters.notice || item >= static_cast<int>(filters.rows.size())) return;
  // `filters` refers into the lists, so RemoveKeyboardFilter gets a copy and the name is kept
  // before the call.
  inspect::KeyboardFilterListing listing = filters;
  const std::string name = filters.rows[static_cast<size_t>(item)].name;
  platform::SystemError why;
  const auto removal =
      inspect::RemoveKeyboardFilter(P(), filters.rows[static_cast<size_t>(item)], prompts_, listing, &why);
  if (removal == inspect::FilterRemoval::ClassDriver)
    prompts_.Tell({common::PromptKind::Information, common::Msg::None,
                   "The keyboard class driver is needed by the keyboard and is never removed."});
  // Without the rights for the keyboard class key the user learns why nothing changed.
  if ((removal == inspect::FilterRemoval::NoAccess || removal == inspect::FilterRemoval::NotRemoved) &&
      why.code == platform::kErrorAccessDenied)
    prompts_.Tell({common::PromptKind::Error, common::Msg::None,
                   "Cannot disable [" + name + "]!\r\n" + platform::DescribeError(why)});
  // The list is scanned again whatever the outcome.
  ScanKeyboardFilterDriver();
}

void TfrmMain::ScanSystemINI(const std::string& fileName) { Lists().ReloadIni(fileName, prompts_); }

void TfrmMain::ShowIniLines(bool system) {
  const inspect::IniListing& listing = system ? Lists().SystemIni() : Lists().WinIni();
  ListView& list = system ? ListView4 : ListView5;
  // settingChecks_ is on while the list is refilled, so the program's ticks are not taken as a
  // user's; a notice listing is shown without boxes.
  const bool was = settingChecks_;
  settingChecks_ = true;
  list.Clear();
  list.SetCheckBoxes(!listing.notice);
  for (const auto& row : listing.rows) {
    const int item = list.AddItem(row.line);
    if (!listing.notice) list.SetChecked(item, row.ticked);
  }
  settingChecks_ = was;
}

void TfrmMain::IniMouseUp(const std::string& fileName, ListView& list, const inspect::IniListing& rows,
                          int row) {
  // A row out of range, or a notice listing, is ignored.
  if (row < 0 || rows.notice || row >= static_cast<int>(rows.rows.size())) return;
  // The row is copied, since the reload that follows replaces the listing.
  const inspect::IniRow current = rows.rows[static_cast<size_t>(row)];
  // No new line for this tick means nothing to change.
  auto changed = inspect::IniLineAfterCheck(current, list.IsChecked(row));
  if (!changed) return;
  list.Select(row);
  inspect::ChangeIniLine(P(), fileName, current.line, *changed, prompts_);
  // The list shows the file as it now is, whatever the rewrite did. Not from inside the
  // list's own notification: the reload waits for the window's next turn.
  ::PostMessageW(Handle(), kReloadIniMessage, fileName == "System.ini" ? 1 : 0, 0);
  ::SetFocus(list.Handle());
}

}  // namespace morvanta::ui
