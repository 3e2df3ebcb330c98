// What a person does with a dialog, done from a second thread of the host's process: find the
// window the module opened, choose, type, press and read back. Every action goes through the
// controls' own messages, so the module's handlers run as they would for a real hand.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace korvane::dialogs {

// The checks of one run: each is printed, and a run with a failed check exits non-zero.
class Checks {
 public:
  void Expect(bool ok, const std::string& what);
  void Equal(int64_t got, int64_t want, const std::string& what);
  void Equal(const std::string& got, const std::string& want, const std::string& what);
  int failed() const { return failed_; }
  int passed() const { return passed_; }

 private:
  int failed_ = 0;
  int passed_ = 0;
};

class Ui {
 public:
  explicit Ui(DWORD uiThread);
  ~Ui();
  Ui(const Ui&) = delete;
  Ui& operator=(const Ui&) = delete;

  // The visible dialog owned by owner (nullptr: a top-level one), within a few seconds, or null.
  HWND WaitDialog(HWND owner) const;
  // Waits until the window is gone or hidden; false when it is still shown.
  bool WaitClosed(HWND window) const;
  // Returns once the dialog's thread has handled every message posted to it before.
  void Settle(HWND window) const;

  static HWND Control(HWND dialog, int id);
  // A choice in a list as a person makes it: the selection, then the list's notification.
  static void Choose(HWND dialog, int id, int index);
  static void DropDown(HWND dialog, int id, bool open);
  static void Press(HWND dialog, int id);  // posted: the button may open a dialog of its own
  static void SetText(HWND dialog, int id, const std::wstring& text);
  static void Focus(HWND dialog, int id);
  // A key pressed on the control that has the focus; the dialog's loop makes its character.
  static void Key(HWND dialog, int virtualKey);

  static std::string Text(HWND window);
  static std::string Text(HWND dialog, int id) { return Text(Control(dialog, id)); }
  static int Selection(HWND dialog, int id);
  static int ItemCount(HWND dialog, int id);
  static std::string ItemText(HWND dialog, int id, int item);  // plain or extended combo box
  static int ItemImage(HWND dialog, int id, int item);         // extended combo box; -1 when none
  static int SliderPosition(HWND dialog, int id);
  // The ids of the controls that Tab visits, from the first.
  static std::vector<int> TabOrder(HWND dialog);
  static bool Shown(HWND window) { return ::IsWindow(window) && ::IsWindowVisible(window); }

 private:
  static LRESULT CALLBACK MarkerHook(int code, WPARAM wParam, LPARAM lParam);
  DWORD uiThread_;
  HHOOK hook_ = nullptr;
};

// Waits ms milliseconds while handling what reaches this thread.
void Pause(DWORD ms);

std::string Narrow(const std::wstring& text);
std::wstring Widen(const std::string& text);

}  // namespace korvane::dialogs
