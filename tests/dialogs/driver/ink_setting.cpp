// The Ink Setting dialog. With no printer to ask the user chooses, and only OK leaves; a printer
// that reports matte black ink of the second kind settles the combination as the dialog opens.
#include <thread>

#include "fixture.h"

namespace korvane::dialogs {
namespace {

constexpr int kList = 1052, kLabel = 1054, kNote = 1053;
// Planted before the dialog opens. It differs from the 2 that both runs must end with, so a value
// the dialog left alone can be told from a stored choice.
constexpr DWORD kSentinel = 7;

const wchar_t kPrinterKey[] = L"Software\\VANTO\\Korvane\\Printer";

// The type filter makes a value that is not a DWORD fail just as an absent one does.
bool ReadInkCombination(DWORD& value) {
  DWORD size = sizeof value;
  return ::RegGetValueW(HKEY_LOCAL_MACHINE, kPrinterKey, L"InkCombination", RRF_RT_REG_DWORD, nullptr, &value,
                        &size) == ERROR_SUCCESS;
}

// Creates the key when it is absent, so a run needs no prepared registry.
void WriteInkCombination(DWORD value) {
  HKEY key = nullptr;
  if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kPrinterKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) == ERROR_SUCCESS) {
    ::RegSetValueExW(key, L"InkCombination", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                     sizeof value);
    ::RegCloseKey(key);
  }
}

// The printer reported combination 2: the list offers it alone, and it is stored as the dialog
// opens, before any choice.
void DriveReported(Checks& checks, const Fixture& fixture, Ui& ui, HWND dialog) {
  checks.Equal(Ui::Text(dialog, kNote), fixture.String(1307), "the note for a reported combination");
  checks.Equal(Ui::ItemCount(dialog, kList), 1, "only the reported combination is offered");
  // List row and combination number differ here: row 0 shows option 2 of group 0.
  checks.Equal(Ui::ItemText(dialog, kList, 0), fixture.Option(0, 2), "the reported combination");
  // Read before OK is pressed, since afterwards the button could account for the stored 2.
  DWORD stored = 0;
  checks.Expect(ReadInkCombination(stored) && stored == 2, "the reported combination is stored on opening");
  Ui::Press(dialog, IDOK);
  checks.Expect(ui.WaitClosed(dialog), "OK closes the dialog");
}

void Drive(Checks& checks, const Fixture& fixture, bool reported) {
  Ui ui(fixture.uiThread);
  HWND dialog = ui.WaitDialog(nullptr);
  checks.Expect(dialog != nullptr, "the ink setting dialog opens");
  if (!dialog) return;
  if (gPictures) {
    PauseForPicture(fixture, dialog, "ink-setting");
    // OK and not Cancel: this dialog stays open on Cancel, so the export would not return and the
    // join after it would not be reached.
    Ui::Press(dialog, IDOK);
    return;
  }
  checks.Equal(Ui::Text(dialog), fixture.String(1301), "title");
  checks.Equal(Ui::Text(dialog, kLabel), fixture.String(1305), "label");
  checks.Expect(!::IsWindowVisible(Ui::Control(dialog, IDCANCEL)), "Cancel is hidden");
  if (reported) {
    DriveReported(checks, fixture, ui, dialog);
    return;
  }
  checks.Equal(Ui::Text(dialog, kNote), fixture.String(1308), "the note for a choice by hand");
  const int count = fixture.table[0].optionCount;
  checks.Equal(Ui::ItemCount(dialog, kList), count, "every combination is offered");
  for (int option = 0; option < count; ++option)
    checks.Equal(Ui::ItemText(dialog, kList, option), fixture.Option(0, option),
                 "combination " + std::to_string(option));
  checks.Equal(Ui::Selection(dialog, kList), 0, "the first combination is chosen");

  // Escape, the Cancel command and closing all leave the dialog where it is.
  Ui::Focus(dialog, kList);
  Ui::Key(dialog, VK_ESCAPE);
  // The dialog handles its input on another thread, so each attempt is let through before its
  // check; looking at once could pass merely because the dialog had not reacted yet.
  ui.Settle(dialog);
  checks.Expect(Ui::Shown(dialog), "Escape does not close the dialog");
  Ui::Press(dialog, IDCANCEL);
  ui.Settle(dialog);
  checks.Expect(Ui::Shown(dialog), "the Cancel command does not close the dialog");
  ::PostMessageW(dialog, WM_CLOSE, 0, 0);
  ui.Settle(dialog);
  checks.Expect(Ui::Shown(dialog), "closing does not close the dialog");
  DWORD stored = 0;
  checks.Expect(ReadInkCombination(stored) && stored == kSentinel, "nothing is stored before OK");

  // Row 2 is not the preselected row 0, so the 2 found in the registry later comes from this
  // choice.
  Ui::Choose(dialog, kList, 2);
  Ui::Press(dialog, IDOK);
  checks.Expect(ui.WaitClosed(dialog), "OK closes the dialog");
}

}  // namespace

void DriveInkSetting(Checks& checks, const Fixture& fixture, bool reported) {
  auto call = fixture.host->module().Entry<int32_t (*)(UIGroup*)>("CallInitPrinterOptionInfo");
  checks.Expect(call != nullptr, "CallInitPrinterOptionInfo is exported");
  if (!call) return;
  WriteInkCombination(kSentinel);
  // Has to start before the export is called, which holds this thread until the dialog closes. The
  // lambda borrows the arguments by reference, and this thread records nothing in checks until the
  // join, so the two do not write to it at once.
  std::thread driver([&] { Drive(checks, fixture, reported); });
  const int32_t result = call(fixture.table.get());
  driver.join();
  // With pictures OK takes whatever row is selected, so there is no stored choice to judge.
  if (gPictures) return;
  checks.Equal(result, 0, "the export answers 0");
  DWORD stored = 0;
  checks.Expect(ReadInkCombination(stored), "InkCombination is in the registry");
  checks.Equal(stored, 2,
               reported ? "OK leaves the reported combination" : "the third combination is stored as 2");
}

}  // namespace korvane::dialogs
