/*
 * Wraps Win32 child controls and menus in small view classes that speak only in design units and
 * std::string. Every control's Create goes through Control::Make: it builds a visible child at
 * coordinates scaled by ToScreen, gives it the parent's control font, and turns a failed creation
 * into a WindowCreationError through RequireCreated. Reads convert back with ToDesign and Narrow,
 * writes with Wide. Hover handlers and key dropping are hooked in as comctl32 window subclasses
 * that carry the view's address as reference data, so such a view must stay in place while its
 * control lives. Menus are HMENUs freed by their destructors, except a menu bar once a window
 * holds it.
 */
#include "ui/controls.h"

#include <commctrl.h>
#include <algorithm>
#include <iterator>
#include <exception>
#include <shellapi.h>
#include <windowsx.h>

#include "platform/win32/error_text.h"
#include "platform/win32/wide.h"
#include "ui/window.h"

namespace morvanta::ui {
namespace {

using platform::win32::Narrow;
using platform::win32::Wide;

// A menu item's text by command; the search goes into the drop-downs too.
std::string MenuItemText(HMENU menu, int command) {
  // The first call passes no buffer and only asks for the length in characters, without the
  // terminator; zero or less means no item has that command, or its text is empty, and both give
  // "".
  const int length = ::GetMenuStringW(menu, static_cast<UINT>(command), nullptr, 0, MF_BYCOMMAND);
  if (length <= 0) return "";
  // One extra character for the terminator GetMenuStringW writes: "Open" gives length 4 and a
  // buffer of 5, so the second call copies the whole text.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const int copied = ::GetMenuStringW(menu, static_cast<UINT>(command), text.data(), length + 1,
                                      MF_BYCOMMAND);
  // Cuts the buffer to what was copied, dropping the terminator; a failed second call, which
  // returns 0, gives an empty text.
  text.resize(static_cast<size_t>(std::max(copied, 0)));
  return Narrow(text);
}

}  // namespace

// The last error is read before any string is built, since WindowText and the other calls that
// build the message may change it.
HWND RequireCreated(HWND made, const std::string& what, HWND parent) {
  if (made) return made;
  const DWORD error = ::GetLastError();
  throw WindowCreationError("The control " + what + " of \"" + WindowText(parent) +
                            "\" could not be created: " + platform::win32::ErrorText(error));
}

std::string Control::Text() const { return WindowText(hwnd_); }

void Control::SetText(const std::string& text) { ::SetWindowTextW(hwnd_, Wide(text).c_str()); }

HWND Control::Make(HWND parent, const wchar_t* className, const std::string& text, DWORD style,
                   const Rect& r, int id, DWORD exStyle) {
  // WS_CHILD | WS_VISIBLE are always added, so every control made here is a visible child; the id
  // travels in the menu slot, as Win32 expects for child windows, and -1 is passed for controls
  // that no one looks up by id.
  hwnd_ = ::CreateWindowExW(exStyle, className, Wide(text).c_str(), WS_CHILD | WS_VISIBLE | style,
                            ToScreen(r.x), ToScreen(r.y), ToScreen(r.width), ToScreen(r.height),
                            parent,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                            ::GetModuleHandleW(nullptr), nullptr);
  // Throws when creation failed, so nothing below ever runs on a null handle; the description
  // gives caption, class name and id for the error text.
  RequireCreated(hwnd_, "\"" + text + "\" (" + Narrow(className) + " " + std::to_string(id) + ")",
                 parent);
  ::SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(ControlFontFor(parent)), FALSE);
  return hwnd_;
}

void Button::Create(HWND parent, int id, const std::string& caption, const Rect& r) {
  // The subclass, with id 1 and this view's address as its data, sees every message of the button,
  // so the Button object must not move or be destroyed while the button exists.
  Make(parent, WC_BUTTONW, caption, WS_TABSTOP | BS_PUSHBUTTON, r, id);
  ::SetWindowSubclass(hwnd_, &Button::Subclass, 1, reinterpret_cast<DWORD_PTR>(this));
}

void Button::OnHover(std::function<void()> handler) { hover_ = std::move(handler); }

// On each mouse move it runs the hover handler, catching every exception so that none crosses the
// window procedure, then always passes the message on so the button keeps its normal behaviour.
LRESULT CALLBACK Button::Subclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                  UINT_PTR, DWORD_PTR data) {
  auto* self = reinterpret_cast<Button*>(data);
  if (message == WM_MOUSEMOVE && self->hover_) {
    try {
      self->hover_();
    } catch (const std::exception& e) {
      TraceHandlerFailure("hover", e.what());
    } catch (...) {
      TraceHandlerFailure("hover", "unknown exception");
    }
  }
  return ::DefSubclassProc(hwnd, message, wParam, lParam);
}

void CheckBox::Create(HWND parent, int id, const std::string& caption, const Rect& r) {
  Make(parent, WC_BUTTONW, caption, WS_TABSTOP | BS_AUTOCHECKBOX, r, id);
}

void Label::Create(HWND parent, const std::string& text, const Rect& r, DWORD style) {
  Make(parent, WC_STATICW, text, style, r, -1);
}

void ProgressBar::Create(HWND parent, const Rect& r) {
  // The range is set right after creation, so positions are percentages from 0 to 100.
  Make(parent, PROGRESS_CLASSW, "", 0, r, -1);
  ::SendMessageW(hwnd_, PBM_SETRANGE32, 0, 100);
}

void ListBox::Create(HWND parent, int id, const Rect& r) {
  // LBS_NOTIFY makes the box report selection changes to its parent; LBS_NOINTEGRALHEIGHT keeps
  // the exact height given instead of rounding it to whole rows.
  Make(parent, WC_LISTBOXW, "", WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, r,
       id, WS_EX_CLIENTEDGE);
}

void ListBox::AddItem(const std::string& text) {
  const std::wstring wide = Wide(text);
  ::SendMessageW(hwnd_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
}

std::string ListBox::ItemText(int index) const {
  // LB_GETTEXTLEN gives the length without the terminator, or LB_ERR for an index out of range,
  // which yields "".
  const LRESULT length = ::SendMessageW(hwnd_, LB_GETTEXTLEN, index, 0);
  if (length == LB_ERR) return "";
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const LRESULT copied = ::SendMessageW(hwnd_, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
  // LB_GETTEXT returns the characters copied; the resize drops the terminator, and an error gives
  // an empty text.
  text.resize(copied == LB_ERR ? 0 : static_cast<size_t>(copied));
  return Narrow(text);
}

void GroupBox::Create(HWND parent, const std::string& caption, const Rect& r) {
  Make(parent, WC_BUTTONW, caption, BS_GROUPBOX, r, -1);
}

void Memo::Create(HWND parent, int id, const Rect& r, bool readOnly) {
  Make(parent, WC_EDITW, "",
       WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | (readOnly ? ES_READONLY : 0), r, id,
       WS_EX_CLIENTEDGE);
}

void Memo::AppendLine(const std::string& line) {
  // Putting an empty selection at the end and replacing it appends the line without rewriting the
  // text already in the box.
  const int end = ::GetWindowTextLengthW(hwnd_);
  ::SendMessageW(hwnd_, EM_SETSEL, end, end);
  // A line break goes in front only when the box already holds text, so the first line has none:
  // "a" then "b" gives "a\r\nb".
  const std::wstring text = Wide((end > 0 ? "\r\n" : "") + line);
  ::SendMessageW(hwnd_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

void ListView::Create(HWND parent, int id, const Rect& r, const std::vector<Column>& columns,
                      bool checkBoxes, DWORD extraStyle) {
  Make(parent, WC_LISTVIEWW, "", WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | extraStyle, r, id,
       WS_EX_CLIENTEDGE);
  // Full-row selection is always on; the check boxes chosen here can be switched later with
  // SetCheckBoxes.
  DWORD ex = LVS_EX_FULLROWSELECT | (checkBoxes ? LVS_EX_CHECKBOXES : 0);
  ListView_SetExtendedListViewStyle(hwnd_, ex);
  // Each column is inserted at its position in the vector, with its width scaled from design
  // units; the caption's wide string lives until the message returns.
  for (size_t i = 0; i < columns.size(); ++i) {
    std::wstring caption = Wide(columns[i].caption);
    LVCOLUMNW column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = caption.data();
    column.cx = ToScreen(columns[i].width);
    ::SendMessageW(hwnd_, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
  }
}

int ListView::ColumnCount() const {
  // The count comes from the list's header control, since the list view has no message of its own
  // for it.
  HWND header = reinterpret_cast<HWND>(::SendMessageW(hwnd_, LVM_GETHEADER, 0, 0));
  return static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
}

Column ListView::ColumnAt(int index) const {
  // A caption longer than the 255 characters that fit with the terminator comes back cut short.
  wchar_t caption[256] = {};
  LVCOLUMNW column = {};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.pszText = caption;
  column.cchTextMax = static_cast<int>(std::size(caption));
  ::SendMessageW(hwnd_, LVM_GETCOLUMNW, index, reinterpret_cast<LPARAM>(&column));
  // The width is converted back to design units, so ColumnAt undoes what Create did, up to
  // rounding.
  return {Narrow(caption, std::size(caption)), ToDesign(column.cx)};
}

int ListView::AddItem(const std::string& caption) {
  std::wstring text = Wide(caption);
  LVITEMW item = {};
  item.mask = LVIF_TEXT;
  // Inserting at the current count appends; in a sorted list the control may place the row
  // elsewhere, and the returned index is where it went, or -1 when it failed.
  item.iItem = ItemCount();
  item.pszText = text.data();
  return static_cast<int>(::SendMessageW(hwnd_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

void ListView::SetSubItemText(int item, int subItem, const std::string& text) {
  std::wstring wide = Wide(text);
  LVITEMW lv = {};
  // LVM_SETITEMTEXTW reads only the sub-item and the text from the structure; the row travels in
  // wParam.
  lv.iSubItem = subItem;
  lv.pszText = wide.data();
  ::SendMessageW(hwnd_, LVM_SETITEMTEXTW, item, reinterpret_cast<LPARAM>(&lv));
}

std::string ListView::ItemText(int item, int subItem) const {
  // The control copies what fits and says how much it copied: grow until the text fits.
  std::wstring text(256, L'\0');
  for (;;) {
    LVITEMW lv = {};
    lv.iSubItem = subItem;
    lv.pszText = text.data();
    lv.cchTextMax = static_cast<int>(text.size());
    const auto copied = static_cast<size_t>(
        ::SendMessageW(hwnd_, LVM_GETITEMTEXTW, item, reinterpret_cast<LPARAM>(&lv)));
    // Example: with 256 characters and a 300-character text the control copies 255 and reports
    // 255; 255 + 1 is not below 256, so the buffer doubles to 512, the next round copies 300, and
    // 301 < 512 returns it. Once the buffer has reached 1 << 20 characters, what fits is returned.
    if (copied + 1 < text.size() || text.size() >= (size_t{1} << 20)) {
      // The min keeps the size within the buffer whatever count the control reports.
      text.resize(std::min(copied, text.size()));
      return Narrow(text);
    }
    text.assign(text.size() * 2, L'\0');
  }
}

bool ListView::IsChecked(int item) const { return ListView_GetCheckState(hwnd_, item) != 0; }

void ListView::SetChecked(int item, bool checked) { ListView_SetCheckState(hwnd_, item, checked); }

int ListView::SelectedIndex() const {
  // Searching from -1 starts at the top, so the first selected row is returned, or -1 when none is
  // selected.
  return static_cast<int>(::SendMessageW(hwnd_, LVM_GETNEXTITEM, -1, LVNI_SELECTED));
}

int ListView::AddItem(const std::string& caption, int image) {
  std::wstring text = Wide(caption);
  LVITEMW item = {};
  item.mask = LVIF_TEXT | LVIF_IMAGE;
  item.iItem = ItemCount();
  item.iImage = image;
  item.pszText = text.data();
  return static_cast<int>(::SendMessageW(hwnd_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

// Only the image index is asked for; if the row cannot be read, iImage keeps its initial 0.
int ListView::ItemImage(int index) const {
  LVITEMW item = {};
  item.mask = LVIF_IMAGE;
  item.iItem = index;
  ::SendMessageW(hwnd_, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  return item.iImage;
}

void ListView::SetItemData(int index, LPARAM data) {
  LVITEMW item = {};
  item.mask = LVIF_PARAM;
  item.iItem = index;
  item.lParam = data;
  ::SendMessageW(hwnd_, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

// As with ItemImage, a row that cannot be read gives the initial 0.
LPARAM ListView::ItemData(int index) const {
  LVITEMW item = {};
  item.mask = LVIF_PARAM;
  item.iItem = index;
  ::SendMessageW(hwnd_, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  return item.lParam;
}

void ListView::Select(int index) {
  // Selection and focus are first cleared from every row (-1), so only the given row ends up
  // selected and focused.
  ListView_SetItemState(hwnd_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_SetItemState(hwnd_, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void ListView::SetCheckBoxes(bool on) {
  // Only the check box bit of the extended style changes; full-row selection and grid lines stay
  // as they are.
  ListView_SetExtendedListViewStyleEx(hwnd_, LVS_EX_CHECKBOXES, on ? LVS_EX_CHECKBOXES : 0);
}

bool ListView::HasCheckBoxes() const {
  return (ListView_GetExtendedListViewStyle(hwnd_) & LVS_EX_CHECKBOXES) != 0;
}

void ListView::SetSmallImages(HIMAGELIST images) {
  ::SetWindowLongPtrW(hwnd_, GWL_STYLE, ::GetWindowLongPtrW(hwnd_, GWL_STYLE) | LVS_SHAREIMAGELISTS);
  ListView_SetImageList(hwnd_, images, LVSIL_SMALL);
}

int ListView::ItemAt(POINT point) const {
  LVHITTESTINFO hit = {};
  hit.pt = point;
  // The point is in the list's client coordinates; LVM_HITTEST returns the row's index, or -1 when
  // no row is under it.
  return static_cast<int>(::SendMessageW(hwnd_, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
}

// Subclass id 2 with no data, since the procedure reads no state of the view.
void ListView::DiscardKeys() { ::SetWindowSubclass(hwnd_, &ListView::KeySubclass, 2, 0); }

LRESULT CALLBACK ListView::KeySubclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR, DWORD_PTR) {
  // Returning 0 without DefSubclassProc swallows the key, so the list gets no keyboard navigation
  // and a space never toggles a check box.
  if (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR) return 0;
  return ::DefSubclassProc(hwnd, message, wParam, lParam);
}

// The handler is stored before the subclass with id 3 is installed, so the first mouse move finds
// it; the view's address is the subclass data, so the view must outlive the list's messages.
void ListView::OnHover(std::function<void(int item)> handler) {
  hover_ = std::move(handler);
  ::SetWindowSubclass(hwnd_, &ListView::HoverSubclass, 3, reinterpret_cast<DWORD_PTR>(this));
}

LRESULT CALLBACK ListView::HoverSubclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR, DWORD_PTR data) {
  auto* self = reinterpret_cast<ListView*>(data);
  if (message == WM_MOUSEMOVE && self->hover_) {
    try {
      // The client coordinates in lParam are signed, and GET_X_LPARAM and GET_Y_LPARAM keep
      // negative values.
      self->hover_(self->ItemAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}));
    } catch (const std::exception& e) {
      TraceHandlerFailure("hover", e.what());
    } catch (...) {
      TraceHandlerFailure("hover", "unknown exception");
    }
  }
  return ::DefSubclassProc(hwnd, message, wParam, lParam);
}

void ImageList::Create() {
  // Room for 8 images at first, growing by 8; 32-bit colour with a mask keeps the icons'
  // transparent parts.
  images_.Reset(::ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 8, 8));
  // 0 the default program picture, 3 a service, 6 a service not marked as Microsoft's; the
  // indices between are kept free so that these numbers stay as the lists expect them.
  for (int index = 0; index <= kNonMicrosoftServiceImage; ++index) {
    // Each index from 0 to 6 gets a stock icon, the free ones the application icon, so the list
    // starts with 7 images and the first program icon added lands at index 7.
    LPCWSTR icon = IDI_APPLICATION;
    if (index == kServiceImage) icon = IDI_INFORMATION;
    if (index == kNonMicrosoftServiceImage) icon = IDI_WARNING;
    ::ImageList_AddIcon(images_.Get(), ::LoadIconW(nullptr, icon));
  }
}

int ImageList::AddIconOf(const std::string& path) {
  // 0 is the default program picture, so every failure below falls back to it.
  if (!images_ || path.empty()) return 0;
  HICON extracted = ::ExtractIconW(::GetModuleHandleW(nullptr), Wide(path).c_str(), 0);
  // ExtractIcon gives 1 for a file that is no program, library or icon file.
  if (extracted == reinterpret_cast<HICON>(1)) return 0;
  // The handle is wrapped right after the check for 1, so the extracted icon is destroyed on
  // return; ImageList_AddIcon keeps a copy of its own.
  const IconHandle icon(extracted);
  if (!icon) return 0;
  const int index = ::ImageList_AddIcon(images_.Get(), icon.Get());
  // A failed add, -1, also falls back to 0.
  return index < 0 ? 0 : index;
}

// Removes from the end one image at a time, so the images below `count` keep their indices: Count
// 12 and TrimTo(7) remove 11 down to 7. A count at or above Count removes nothing.
void ImageList::TrimTo(int count) {
  while (Count() > count) ::ImageList_Remove(images_.Get(), Count() - 1);
}

void TabControl::Create(HWND parent, int id, const Rect& r, const std::vector<std::string>& tabs) {
  // WS_CLIPSIBLINGS keeps the tab control from painting over the page windows that lie over it.
  Make(parent, WC_TABCONTROLW, "", WS_TABSTOP | WS_CLIPSIBLINGS, r, id);
  for (size_t i = 0; i < tabs.size(); ++i) {
    std::wstring text = Wide(tabs[i]);
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    item.pszText = text.data();
    ::SendMessageW(hwnd_, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
  }
}

std::string TabControl::TabText(int index) const {
  // A tab caption longer than 511 characters comes back cut short.
  wchar_t text[512] = {};
  TCITEMW item = {};
  item.mask = TCIF_TEXT;
  item.pszText = text;
  item.cchTextMax = static_cast<int>(std::size(text));
  ::SendMessageW(hwnd_, TCM_GETITEMW, index, reinterpret_cast<LPARAM>(&item));
  // The text is read through item.pszText rather than the array, since the control may point it at
  // its own copy of the text.
  return Narrow(item.pszText, std::size(text));
}

Rect TabControl::PageArea() const {
  RECT r = {};
  ::GetWindowRect(hwnd_, &r);
  ::MapWindowPoints(nullptr, ::GetParent(hwnd_), reinterpret_cast<POINT*>(&r), 2);
  RECT inner = r;
  ::SendMessageW(hwnd_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&inner));
  return {ToDesign(inner.left), ToDesign(inner.top), ToDesign(inner.right - inner.left),
          ToDesign(inner.bottom - inner.top)};
}

PopupMenu::~PopupMenu() {
  if (menu_) ::DestroyMenu(menu_);
}

void PopupMenu::Create() {
  // A second call keeps the existing menu.
  if (!menu_) menu_ = ::CreatePopupMenu();
}

void PopupMenu::AddItem(int command, const std::string& caption) {
  ::AppendMenuW(menu_, MF_STRING, static_cast<UINT_PTR>(command), Wide(caption).c_str());
}

void PopupMenu::EnableItem(int command, bool enabled) {
  ::EnableMenuItem(menu_, static_cast<UINT>(command), MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

bool PopupMenu::IsItemEnabled(int command) const {
  const UINT state = ::GetMenuState(menu_, static_cast<UINT>(command), MF_BYCOMMAND);
  // GetMenuState returns -1 when no item has the command, which counts as not enabled.
  return state != static_cast<UINT>(-1) && (state & (MF_GRAYED | MF_DISABLED)) == 0;
}

std::string PopupMenu::ItemText(int command) const { return MenuItemText(menu_, command); }

void PopupMenu::SetItemText(int command, const std::string& caption) {
  ::ModifyMenuW(menu_, static_cast<UINT>(command), MF_BYCOMMAND | MF_STRING,
                static_cast<UINT_PTR>(command), Wide(caption).c_str());
}

int PopupMenu::Track(HWND owner, POINT p) const {
  // TPM_RETURNCMD makes the call return the chosen command instead of posting WM_COMMAND to the
  // owner, and 0 when the menu is dismissed.
  return static_cast<int>(::TrackPopupMenu(menu_, TPM_RETURNCMD | TPM_RIGHTBUTTON, p.x, p.y, 0,
                                           owner, nullptr));
}

MenuBar::~MenuBar() {
  // Once attached, the window destroys the menu with itself, so it is left alone here.
  if (menu_ && !attached_) ::DestroyMenu(menu_);
}

void MenuBar::Create() {
  if (!menu_) menu_ = ::CreateMenu();
}

int MenuBar::AddDropDown(const std::string& caption) {
  // The drop-down becomes part of the bar and is destroyed with it.
  HMENU dropDown = ::CreatePopupMenu();
  ::AppendMenuW(menu_, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(dropDown),
                Wide(caption).c_str());
  // The new drop-down is the last item, so its position, the index DropDown and AddItem take, is
  // the count minus one.
  return ::GetMenuItemCount(menu_) - 1;
}

void MenuBar::AddItem(int dropDown, int command, const std::string& caption) {
  ::AppendMenuW(DropDown(dropDown), MF_STRING, static_cast<UINT_PTR>(command),
                Wide(caption).c_str());
}

void MenuBar::AddCommand(int command, const std::string& caption) {
  ::AppendMenuW(menu_, MF_STRING, static_cast<UINT_PTR>(command), Wide(caption).c_str());
}

void MenuBar::AttachTo(HWND window) {
  // Ownership passes to the window only when SetMenu succeeds; otherwise the destructor still
  // frees the menu.
  if (::SetMenu(window, menu_)) attached_ = true;
}

std::string MenuBar::ItemText(int command) const { return MenuItemText(menu_, command); }

namespace {

constexpr wchar_t kPageClass[] = L"MorvantaNotebookPage";

LRESULT CALLBACK PageProcedure(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  // Controls notify their direct parent, the page; forwarding lets the form handle every control
  // on its pages in one place, and the form's return value goes back to the control.
  if (message == WM_COMMAND || message == WM_NOTIFY)
    return ::SendMessageW(::GetParent(page), message, wParam, lParam);
  return ::DefWindowProcW(page, message, wParam, lParam);
}

}  // namespace

HWND CreateNotebookPage(HWND parent, const Rect& r) {
  // The class is registered on the first call and reused by every later page.
  static bool registered = false;
  if (!registered) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = PageProcedure;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    // A system colour index plus one is the Win32 form for a system colour background brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kPageClass;
    ::RegisterClassExW(&wc);
    registered = true;
  }
  // WS_EX_CONTROLPARENT lets Tab move focus into the page's controls; without WS_VISIBLE the page
  // starts hidden.
  return RequireCreated(
      ::CreateWindowExW(WS_EX_CONTROLPARENT, kPageClass, L"", WS_CHILD | WS_CLIPCHILDREN,
                        ToScreen(r.x), ToScreen(r.y), ToScreen(r.width), ToScreen(r.height),
                        parent, nullptr, ::GetModuleHandleW(nullptr), nullptr),
      "page", parent);
}

void StatusBar::Create(HWND parent, const std::vector<int>& widths) {
  // Zero size and position: the status bar places and sizes itself along the bottom of its parent.
  hwnd_ = RequireCreated(::CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE, 0, 0,
                                           0, 0, parent, nullptr, ::GetModuleHandleW(nullptr),
                                           nullptr),
                         "status bar", parent);
  ::SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(ControlFontFor(parent)), FALSE);
  SetWidths(widths);
}

int StatusBar::TextWidth(const std::string& text) const {
  return TextWidthIn(hwnd_, text);
}

void StatusBar::SetWidths(const std::vector<int>& widths) {
  std::vector<int> edges;
  int right = 0;
  // SB_SETPARTS takes right edges, not widths: at a scale of 1, widths {100, 50, 80} give edges
  // {100, 150, 230}, and the last becomes -1 so that panel reaches the window's edge.
  for (int w : widths) edges.push_back(right += ToScreen(w));
  if (!edges.empty()) edges.back() = -1;
  ::SendMessageW(hwnd_, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
}

void StatusBar::SetPanelText(int panel, const std::string& text) {
  const std::wstring wide = Wide(text);
  ::SendMessageW(hwnd_, SB_SETTEXTW, panel, reinterpret_cast<LPARAM>(wide.c_str()));
}

std::string StatusBar::PanelText(int panel) const {
  // The low word is the text's length in characters; the high word holds how the panel draws it.
  const LRESULT info = ::SendMessageW(hwnd_, SB_GETTEXTLENGTHW, panel, 0);
  std::wstring text(static_cast<size_t>(LOWORD(info)) + 1, L'\0');
  ::SendMessageW(hwnd_, SB_GETTEXTW, panel, reinterpret_cast<LPARAM>(text.data()));
  // The resize drops the terminator SB_GETTEXTW wrote.
  text.resize(LOWORD(info));
  return Narrow(text);
}

int StatusBar::Height() const {
  RECT r = {};
  ::GetWindowRect(hwnd_, &r);
  // Returned in design units, so layouts can subtract it from their design heights.
  return ToDesign(r.bottom - r.top);
}

}  // namespace morvanta::ui
