// Modal dialogs from the templates in this module's resources, over the system's dialog manager and
// the common controls. The dialog's hooks see control ids and UTF-8, never a window handle.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h, which these need.
#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "platform/dialog.h"
#include "platform/win32/text.h"

namespace korvane::platform {

struct DialogAccess {
  static HWND Window(const Dialog& d) { return static_cast<HWND>(d.window_); }
  static void Attach(Dialog& d, HWND w) { d.window_ = w; }
  static void Init(Dialog& d) { d.OnInit(); }
  static bool Command(Dialog& d, int32_t id, int32_t n) { return d.OnCommand(id, n); }
  static void Slider(Dialog& d, int32_t id) { d.OnSliderMoved(id); }
  static void FocusLeft(Dialog& d, int32_t id) { d.OnFocusLeft(id); }
  static bool Key(Dialog& d, int32_t id, int32_t key) { return d.OnKeyDown(id, key); }
  // The pictures of button id (up, down, focused, disabled), or null when it is no picture button.
  static void* const* Pictures(const Dialog& d, int32_t id) {
    for (const Dialog::PictureButton& button : d.pictureButtons_) {
      if (button.id == id) return button.pictures;
    }
    return nullptr;
  }
};

namespace {

HMODULE ThisModule() {
  HMODULE module = nullptr;
  ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ThisModule), &module);
  return module;
}

// The dialogs that are open on this thread, innermost last: the key hook hands a key to the
// innermost one, as the dialog manager's own loop would.
std::vector<Dialog*>& OpenDialogs() {
  static thread_local std::vector<Dialog*> dialogs;
  return dialogs;
}

bool IsComboEx(HWND control) {
  wchar_t name[32] = {};
  ::GetClassNameW(control, name, 32);
  return ::lstrcmpiW(name, WC_COMBOBOXEXW) == 0;
}

// Keys reach the focused control before the dialog manager turns Enter into OK: a dialog may
// swallow them on the way, which is what the paper dialog's edits and its Enter need.
LRESULT CALLBACK KeyHook(int code, WPARAM wParam, LPARAM lParam) {
  MSG* msg = reinterpret_cast<MSG*>(lParam);
  if (code == HC_ACTION && wParam == PM_REMOVE && msg->message == WM_KEYDOWN && !OpenDialogs().empty()) {
    Dialog* dialog = OpenDialogs().back();
    HWND window = DialogAccess::Window(*dialog);
    if (window && (msg->hwnd == window || ::IsChild(window, msg->hwnd))) {
      HWND focus = ::GetFocus();
      // The edit of a combo box counts as the combo box.
      while (focus && ::GetParent(focus) != window && ::IsChild(window, focus)) focus = ::GetParent(focus);
      const int32_t focusId = focus ? ::GetDlgCtrlID(focus) : 0;
      if (DialogAccess::Key(*dialog, focusId, static_cast<int32_t>(msg->wParam))) msg->message = WM_NULL;
    }
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

// A picture button shows the whole of one bitmap, frame included, chosen by its state: a pressed
// button looks pressed even while it has the focus, and one that cannot be pressed looks grey.
bool DrawPictureButton(const Dialog& dialog, const DRAWITEMSTRUCT& item) {
  void* const* pictures = DialogAccess::Pictures(dialog, static_cast<int32_t>(item.CtlID));
  if (!pictures || item.CtlType != ODT_BUTTON) return false;
  enum { kUp, kDown, kFocused, kDisabled };
  int picture = kUp;
  if (item.itemState & ODS_SELECTED) {
    picture = kDown;
  } else if (item.itemState & ODS_FOCUS) {
    picture = kFocused;
  } else if (item.itemState & ODS_DISABLED) {
    picture = kDisabled;
  }
  HBITMAP bitmap = static_cast<HBITMAP>(pictures[picture]);
  const RECT& r = item.rcItem;
  ::FillRect(item.hDC, &r, ::GetSysColorBrush(COLOR_BTNFACE));
  if (!bitmap) return true;
  HDC source = ::CreateCompatibleDC(item.hDC);
  HGDIOBJ old = ::SelectObject(source, bitmap);
  BITMAP size{};
  ::GetObjectW(bitmap, sizeof size, &size);
  ::BitBlt(item.hDC, r.left, r.top, std::min<LONG>(size.bmWidth, r.right - r.left),
           std::min<LONG>(size.bmHeight, r.bottom - r.top), source, 0, 0, SRCCOPY);
  ::SelectObject(source, old);
  ::DeleteDC(source);
  return true;
}

INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Dialog* dialog = reinterpret_cast<Dialog*>(::GetWindowLongPtrW(window, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      dialog = reinterpret_cast<Dialog*>(lParam);
      ::SetWindowLongPtrW(window, DWLP_USER, lParam);
      DialogAccess::Attach(*dialog, window);
      DialogAccess::Init(*dialog);
      return TRUE;
    case WM_COMMAND: {
      if (!dialog) return FALSE;
      const int32_t id = LOWORD(wParam);
      const int32_t notification = HIWORD(wParam);
      if (notification == EN_KILLFOCUS) DialogAccess::FocusLeft(*dialog, id);
      if (DialogAccess::Command(*dialog, id, notification)) return TRUE;
      if (id == IDOK || id == IDCANCEL) ::EndDialog(window, id);
      return TRUE;
    }
    case WM_DRAWITEM:
      return dialog && DrawPictureButton(*dialog, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)) ? TRUE
                                                                                                    : FALSE;
    case WM_HSCROLL:
      if (dialog && lParam) DialogAccess::Slider(*dialog, ::GetDlgCtrlID(reinterpret_cast<HWND>(lParam)));
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

int32_t Dialog::RunModal(int32_t templateId) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_UPDOWN_CLASS |
                                                     ICC_USEREX_CLASSES | ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&controls);
  HHOOK hook = ::SetWindowsHookExW(WH_GETMESSAGE, KeyHook, nullptr, ::GetCurrentThreadId());
  OpenDialogs().push_back(this);
  templateId_ = templateId;
  const INT_PTR result = ::DialogBoxParamW(ThisModule(), MAKEINTRESOURCEW(templateId), ::GetActiveWindow(),
                                           DialogProc, reinterpret_cast<LPARAM>(this));
  OpenDialogs().pop_back();
  if (hook) ::UnhookWindowsHookEx(hook);
  if (listImages_) ImageList_Destroy(static_cast<HIMAGELIST>(listImages_));
  listImages_ = nullptr;
  for (PictureButton& button : pictureButtons_) {
    for (void* bitmap : button.pictures) {
      if (bitmap) ::DeleteObject(static_cast<HGDIOBJ>(bitmap));
    }
  }
  pictureButtons_.clear();
  window_ = nullptr;
  return result <= 0 ? -1 : static_cast<int32_t>(result);
}

void Dialog::End(int32_t result) {
  if (window_) ::EndDialog(static_cast<HWND>(window_), result);
}

bool Dialog::HasControl(int32_t id) const {
  return window_ && ::GetDlgItem(static_cast<HWND>(window_), id) != nullptr;
}

void Dialog::SetTitle(std::string_view text) {
  if (window_) ::SetWindowTextW(static_cast<HWND>(window_), Widen(text).c_str());
}

void Dialog::SetText(int32_t id, std::string_view text) {
  if (window_) ::SetDlgItemTextW(static_cast<HWND>(window_), id, Widen(text).c_str());
}

std::string Dialog::Text(int32_t id) const {
  HWND control = window_ ? ::GetDlgItem(static_cast<HWND>(window_), id) : nullptr;
  if (!control) return {};
  const int length = ::GetWindowTextLengthW(control);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const int n = ::GetWindowTextW(control, text.data(), length + 1);
  text.resize(static_cast<size_t>(n > 0 ? n : 0));
  return Narrow(text);
}

void Dialog::SetNumbersOnly(int32_t id, bool numbersOnly) {
  HWND control = window_ ? ::GetDlgItem(static_cast<HWND>(window_), id) : nullptr;
  if (!control) return;
  const LONG_PTR style = ::GetWindowLongPtrW(control, GWL_STYLE);
  ::SetWindowLongPtrW(control, GWL_STYLE, numbersOnly ? (style | ES_NUMBER) : (style & ~ES_NUMBER));
}

void Dialog::Message(std::string_view text) {
  std::wstring title(256, L'\0');
  title.resize(static_cast<size_t>(::GetWindowTextW(static_cast<HWND>(window_), title.data(), 256)));
  ::MessageBoxW(static_cast<HWND>(window_), Widen(text).c_str(), title.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

void Dialog::Redraw(bool on) {
  if (!window_) return;
  ::SendMessageW(static_cast<HWND>(window_), WM_SETREDRAW, on ? TRUE : FALSE, 0);
  if (on)
    ::RedrawWindow(static_cast<HWND>(window_), nullptr, nullptr,
                   RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void Dialog::ListImages(int32_t bitmapId, int32_t imageWidth) {
  HIMAGELIST images = ImageList_LoadImageW(ThisModule(), MAKEINTRESOURCEW(bitmapId), imageWidth, 2,
                                           RGB(255, 255, 255), IMAGE_BITMAP, LR_CREATEDIBSECTION);
  if (!images) return;
  if (listImages_) ImageList_Destroy(static_cast<HIMAGELIST>(listImages_));
  listImages_ = images;
  for (HWND child = ::GetWindow(static_cast<HWND>(window_), GW_CHILD); child;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (IsComboEx(child)) ::SendMessageW(child, CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
  }
}

void Dialog::ListAdd(int32_t id, std::string_view text) {
  HWND control = window_ ? ::GetDlgItem(static_cast<HWND>(window_), id) : nullptr;
  if (!control) return;
  std::wstring wide = Widen(text);
  if (IsComboEx(control)) {
    COMBOBOXEXITEMW item{};
    item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE;
    item.iItem = -1;
    item.pszText = wide.data();
    ::SendMessageW(control, CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  } else {
    ::SendMessageW(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
  }
}

void Dialog::ListSelect(int32_t id, int32_t index) {
  if (window_)
    ::SendDlgItemMessageW(static_cast<HWND>(window_), id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

int32_t Dialog::ListSelection(int32_t id) const {
  if (!window_) return -1;
  return static_cast<int32_t>(::SendDlgItemMessageW(static_cast<HWND>(window_), id, CB_GETCURSEL, 0, 0));
}

void Dialog::ListMark(int32_t id, int32_t index, bool marked) {
  HWND control = window_ ? ::GetDlgItem(static_cast<HWND>(window_), id) : nullptr;
  if (!control || index < 0 || !IsComboEx(control)) return;
  COMBOBOXEXITEMW item{};
  item.mask = CBEIF_IMAGE | CBEIF_SELECTEDIMAGE;
  item.iItem = index;
  item.iImage = item.iSelectedImage = marked ? 1 : 0;
  ::SendMessageW(control, CBEM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  ::InvalidateRect(control, nullptr, TRUE);
}

void Dialog::ListFitDropWidth(int32_t id, int32_t extraPixels) {
  HWND control = window_ ? ::GetDlgItem(static_cast<HWND>(window_), id) : nullptr;
  if (!control) return;
  HWND list = IsComboEx(control) ? reinterpret_cast<HWND>(::SendMessageW(control, CBEM_GETCOMBOCONTROL, 0, 0))
                                 : control;
  HDC dc = ::GetDC(list);
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(list, WM_GETFONT, 0, 0)));
  int widest = 0;
  const int count = static_cast<int>(::SendMessageW(list, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    const int length = static_cast<int>(::SendMessageW(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0));
    if (length <= 0) continue;
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    ::SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.c_str(), length, &size);
    widest = std::max<int>(widest, size.cx);
  }
  ::SelectObject(dc, old);
  ::ReleaseDC(list, dc);
  ::SendMessageW(list, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(widest + extraPixels), 0);
}

void Dialog::SliderSetup(int32_t id, int32_t low, int32_t high, int32_t tick, int32_t page, int32_t line) {
  if (!window_) return;
  HWND slider = ::GetDlgItem(static_cast<HWND>(window_), id);
  ::SendMessageW(slider, TBM_SETRANGEMIN, FALSE, low);
  ::SendMessageW(slider, TBM_SETRANGEMAX, TRUE, high);
  ::SendMessageW(slider, TBM_SETTICFREQ, static_cast<WPARAM>(tick), 0);
  ::SendMessageW(slider, TBM_SETPAGESIZE, 0, page);
  ::SendMessageW(slider, TBM_SETLINESIZE, 0, line);
}

void Dialog::SliderSetPosition(int32_t id, int32_t position) {
  if (window_) ::SendDlgItemMessageW(static_cast<HWND>(window_), id, TBM_SETPOS, TRUE, position);
}

int32_t Dialog::SliderPosition(int32_t id) const {
  if (!window_) return 0;
  return static_cast<int32_t>(::SendDlgItemMessageW(static_cast<HWND>(window_), id, TBM_GETPOS, 0, 0));
}

void Dialog::UpDownSetup(int32_t id, int32_t buddyId, int32_t low, int32_t high) {
  if (!window_) return;
  HWND updown = ::GetDlgItem(static_cast<HWND>(window_), id);
  ::SendMessageW(updown, UDM_SETBUDDY,
                 reinterpret_cast<WPARAM>(::GetDlgItem(static_cast<HWND>(window_), buddyId)), 0);
  ::SendMessageW(updown, UDM_SETRANGE32, static_cast<WPARAM>(low), high);
}

int32_t Dialog::UpDownPosition(int32_t id) const {
  if (!window_) return 0;
  // The whole answer: a field the control cannot read sets the high word, which no range holds.
  return static_cast<int32_t>(::SendDlgItemMessageW(static_cast<HWND>(window_), id, UDM_GETPOS, 0, 0));
}

void Dialog::SetButtonPictures(int32_t id, const ButtonPictures& names) {
  HWND control = window_ ? ::GetDlgItem(static_cast<HWND>(window_), id) : nullptr;
  if (!control) return;
  PictureButton button{id, {}};
  const char* const order[4] = {names.up, names.down, names.focused, names.disabled};
  for (int i = 0; i < 4; ++i) {
    button.pictures[i] =
        ::LoadImageW(ThisModule(), Widen(order[i]).c_str(), IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS);
  }
  pictureButtons_.push_back(button);
  // The button draws itself from the pictures and takes the size of the one it shows first.
  const LONG_PTR style = ::GetWindowLongPtrW(control, GWL_STYLE);
  ::SetWindowLongPtrW(control, GWL_STYLE, (style & ~static_cast<LONG_PTR>(BS_TYPEMASK)) | BS_OWNERDRAW);
  BITMAP size{};
  if (button.pictures[0] && ::GetObjectW(static_cast<HBITMAP>(button.pictures[0]), sizeof size, &size)) {
    ::SetWindowPos(control, nullptr, 0, 0, size.bmWidth, size.bmHeight,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ::InvalidateRect(control, nullptr, TRUE);
}

bool Dialog::ShiftDown() {
  return (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
}

}  // namespace korvane::platform
