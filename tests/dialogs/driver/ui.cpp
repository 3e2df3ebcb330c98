/*
 * Works the controls of a dialog on another thread through window messages, reads them back, and
 * prints and counts the checks. A Ui hooks the dialog's thread; Settle posts a numbered marker
 * there and keeps its own queue moving through Pause until the hook reports that number.
 * WaitDialog polls for a window and then settles it, so callers receive a dialog that has worked
 * through its queue. The marker counters are shared by every Ui in the process, so the numbers
 * keep rising from one to the next.
 */
#include "ui.h"

#include <commctrl.h>

#include <atomic>
#include <cstdio>
#include <vector>

namespace korvane::dialogs {
namespace {

constexpr UINT kMarker = WM_APP + 0x3A5;
constexpr DWORD kWaitMs = 8000;
constexpr DWORD kStepMs = 10;

// The highest marker reported by the hook, which can run on a different thread from Settle, hence
// atomic. gMarkerSent is a plain counter for the driving thread alone.
std::atomic<LPARAM> gMarkerSeen{0};
LPARAM gMarkerSent = 0;

bool IsClass(HWND window, const wchar_t* name) {
  wchar_t found[64] = {};
  ::GetClassNameW(window, found, 64);
  // Window class names ignore case. If the name cannot be read, found stays empty and matches no
  // class.
  return ::lstrcmpiW(found, name) == 0;
}

struct Search {
  HWND owner;
  HWND found;
};

BOOL CALLBACK FindOwned(HWND window, LPARAM lParam) {
  Search& search = *reinterpret_cast<Search*>(lParam);
  // #32770 is the class of system dialogs, message boxes included. An unowned window has a null
  // owner, so a null search.owner finds top-level dialogs.
  if (IsClass(window, L"#32770") && ::IsWindowVisible(window) &&
      ::GetWindow(window, GW_OWNER) == search.owner) {
    search.found = window;
    // FALSE stops the enumeration at the first match.
    return FALSE;
  }
  return TRUE;
}

}  // namespace

// The hook this thread set on the dialog's thread is called through this thread's queue, so every
// wait here keeps the queue moving.
void Pause(DWORD ms) {
  // Even Pause(0) empties the queue once. New input ends the wait early, so the loop drains the
  // queue again and waits only for the rest: woken after 40 of 100 ms, it waits at most 60 more.
  const ULONGLONG end = ::GetTickCount64() + ms;
  for (;;) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    const ULONGLONG now = ::GetTickCount64();
    // Tested before the subtraction below, which is unsigned and would wrap once the end has
    // passed.
    if (now >= end) return;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
  }
}

void Checks::Expect(bool ok, const std::string& what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
  // Flushed line by line, so the results so far survive if the process dies in the middle of a
  // dialog.
  std::fflush(stdout);
  ok ? ++passed_ : ++failed_;
}

void Checks::Equal(int64_t got, int64_t want, const std::string& what) {
  Expect(got == want, what + " (" + std::to_string(got) + ", expected " + std::to_string(want) + ")");
}

void Checks::Equal(const std::string& got, const std::string& want, const std::string& what) {
  Expect(got == want, what + " (\"" + got + "\", expected \"" + want + "\")");
}

std::string Narrow(const std::wstring& text) {
  // The conversion treats a length of 0 as an error, so empty text never reaches it.
  if (text.empty()) return {};
  // The first call only measures. The explicit length leaves out the terminator, so n counts text
  // bytes alone: a single é gives 2.
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                      nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr,
                        nullptr);
  return out;
}

std::wstring Widen(const std::string& text) {
  if (text.empty()) return {};
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

Ui::Ui(DWORD uiThread) : uiThread_(uiThread) {
  // No module handle is needed because the hook procedure and the hooked thread are in this
  // process.
  hook_ = ::SetWindowsHookExW(WH_GETMESSAGE, MarkerHook, nullptr, uiThread);
}

Ui::~Ui() {
  if (hook_) ::UnhookWindowsHookEx(hook_);
}

// The markers come back through the dialog thread's own loop, after all it was given before them.
LRESULT CALLBACK Ui::MarkerHook(int code, WPARAM wParam, LPARAM lParam) {
  const MSG* msg = reinterpret_cast<const MSG*>(lParam);
  // A peek that leaves the message in the queue also reaches the hook; only its removal shows that
  // the thread has got that far.
  if (code == HC_ACTION && wParam == PM_REMOVE && msg->message == kMarker) gMarkerSeen = msg->lParam;
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

HWND Ui::WaitDialog(HWND owner) const {
  // The limit counts the pauses, 800 of 10 ms, not the time spent in Settle.
  for (DWORD waited = 0; waited < kWaitMs; waited += kStepMs) {
    Search search{owner, nullptr};
    ::EnumThreadWindows(uiThread_, FindOwned, reinterpret_cast<LPARAM>(&search));
    if (search.found) {
      Settle(search.found);  // its initialisation is over
      return search.found;
    }
    Pause(kStepMs);
  }
  return nullptr;
}

bool Ui::WaitClosed(HWND window) const {
  for (DWORD waited = 0; waited < kWaitMs; waited += kStepMs) {
    if (!Shown(window)) return true;
    Pause(kStepMs);
  }
  return false;
}

void Ui::Settle(HWND window) const {
  const LPARAM marker = ++gMarkerSent;
  // Posting fails when the window is already gone, and then there is nothing to wait for.
  if (!::PostMessageW(window, kMarker, 0, marker)) return;
  // Posted messages come out in order, so a marker seen means the earlier ones were taken before
  // it. A later marker proves the same, hence the less-than. After kWaitMs steps it returns
  // without an answer.
  for (DWORD waited = 0; waited < kWaitMs && gMarkerSeen < marker; waited += 1) Pause(1);
}

HWND Ui::Control(HWND dialog, int id) {
  return ::GetDlgItem(dialog, id);
}

void Ui::Choose(HWND dialog, int id, int index) {
  // CB_SETCURSEL sends no notification itself, so the dialog would not notice the choice without
  // the second message. Both are sent, so the handler has finished on return.
  HWND list = Control(dialog, id);
  ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

void Ui::DropDown(HWND dialog, int id, bool open) {
  ::SendMessageW(Control(dialog, id), CB_SHOWDROPDOWN, open ? TRUE : FALSE, 0);
}

// Returns before the handler has run, so callers follow it with WaitDialog, WaitClosed or Settle
// before they read a result.
void Ui::Press(HWND dialog, int id) {
  ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(Control(dialog, id)));
}

void Ui::SetText(HWND dialog, int id, const std::wstring& text) {
  ::SendMessageW(Control(dialog, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// Unlike a bare change of focus, this message lets the dialog update its default button too.
void Ui::Focus(HWND dialog, int id) {
  ::SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Control(dialog, id)), TRUE);
}

void Ui::Key(HWND dialog, int virtualKey) {
  // GetFocus would answer only for the calling thread, so the focus is asked of the dialog's own.
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  ::GetGUIThreadInfo(::GetWindowThreadProcessId(dialog, nullptr), &info);
  HWND target = info.hwndFocus ? info.hwndFocus : dialog;
  // The scan code sits in bits 16 to 23 above a repeat count of 1; the release also sets bits 30
  // and 31. Tab, scan code 0x0F, gives 0x000F0001 down and 0xC00F0001 up.
  const LPARAM scan = static_cast<LPARAM>(::MapVirtualKeyW(static_cast<UINT>(virtualKey), MAPVK_VK_TO_VSC))
                      << 16;
  ::PostMessageW(target, WM_KEYDOWN, static_cast<WPARAM>(virtualKey), scan | 1);
  ::PostMessageW(target, WM_KEYUP, static_cast<WPARAM>(virtualKey), scan | 1 | (3u << 30));
}

std::string Ui::Text(HWND window) {
  if (!window) return {};
  wchar_t text[512] = {};
  ::SendMessageW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text));
  return Narrow(text);
}

int Ui::Selection(HWND dialog, int id) {
  return static_cast<int>(::SendMessageW(Control(dialog, id), CB_GETCURSEL, 0, 0));
}

int Ui::ItemCount(HWND dialog, int id) {
  return static_cast<int>(::SendMessageW(Control(dialog, id), CB_GETCOUNT, 0, 0));
}

std::string Ui::ItemText(HWND dialog, int id, int item) {
  HWND list = Control(dialog, id);
  wchar_t text[256] = {};
  if (IsClass(list, WC_COMBOBOXEXW)) {
    COMBOBOXEXITEMW entry{};
    entry.mask = CBEIF_TEXT;
    entry.iItem = item;
    entry.pszText = text;
    entry.cchTextMax = 256;
    if (!::SendMessageW(list, CBEM_GETITEMW, 0, reinterpret_cast<LPARAM>(&entry))) return {};
  } else {
    const LRESULT n = ::SendMessageW(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(item), 0);
    // CB_GETLBTEXT takes no buffer size, so the length is checked first: 255 characters and the
    // terminator just fit.
    if (n == CB_ERR || n >= 256) return {};
    ::SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(text));
  }
  return Narrow(text);
}

int Ui::ItemImage(HWND dialog, int id, int item) {
  COMBOBOXEXITEMW entry{};
  // Both images are read because they are stored apart: 1 with a selected image of 0 answers -1,
  // not a mark.
  entry.mask = CBEIF_IMAGE | CBEIF_SELECTEDIMAGE;
  entry.iItem = item;
  if (!::SendMessageW(Control(dialog, id), CBEM_GETITEMW, 0, reinterpret_cast<LPARAM>(&entry))) return -1;
  // An item shows one mark whether or not it is the selected one.
  return entry.iImage == entry.iSelectedImage ? entry.iImage : -1;
}

std::vector<int> Ui::TabOrder(HWND dialog) {
  std::vector<int> ids;
  HWND first = ::GetNextDlgTabItem(dialog, nullptr, FALSE);
  HWND at = first;
  // The walk normally ends on returning to first; the bound stops it if that never happens.
  for (int n = 0; at && n < 64; ++n) {
    HWND control = at;  // the edit inside an extended combo box counts as the box
    while (control && ::GetParent(control) != dialog) control = ::GetParent(control);
    const int id = control ? ::GetDlgCtrlID(control) : 0;
    // Neighbouring stops inside one control share its id and are listed once.
    if (ids.empty() || ids.back() != id) ids.push_back(id);
    at = ::GetNextDlgTabItem(dialog, at, FALSE);
    if (at == first) break;
  }
  return ids;
}

int Ui::SliderPosition(HWND dialog, int id) {
  return static_cast<int>(::SendMessageW(Control(dialog, id), TBM_GETPOS, 0, 0));
}

}  // namespace korvane::dialogs
