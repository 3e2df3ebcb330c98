// The printer setting dialog and the ink information it opens. The fixture's PPD forbids plain
// paper at 1440 dpi, matte paper on the roll and, while the printer holds matte black, photo
// paper whatever the other choices.
#include <array>
#include <cstring>
#include <thread>

#include "fixture.h"
#include "pictures.h"

namespace korvane::dialogs {
namespace {

// The combo box and label of each visible group, in the dialog's entry order.
struct Entry {
  int combo;
  int label;
};
constexpr std::array<Entry, 16> kEntries = {{{2000, 3012},
                                             {2001, 3013},
                                             {2002, 3015},
                                             {2003, 3027},
                                             {2007, 3019},
                                             {2008, 3020},
                                             {2005, 3017},
                                             {2006, 3018},
                                             {2004, 3016},
                                             {2012, 3024},
                                             {2010, 3023},
                                             {2009, 3021},
                                             {2011, 3022},
                                             {2015, 3028},
                                             {2014, 3025},
                                             {2013, 3026}}};
constexpr int kSource = 1, kMedia = 2, kResolution = 3, kBorderless = 13;
constexpr int kRoll = 0, kSheet = 1;
constexpr int kPlain = 0, kPhoto = 1, kMatte = 2;
constexpr int k720 = 0, k1440 = 1;
constexpr int kCopies = 2017, kInkButton = 1011;

int Combo(int entry) {
  return kEntries[static_cast<size_t>(entry)].combo;
}

// The marks on the selected item of every list, as a string of 0 and 1 in entry order.
std::string SelectedMarks(HWND dialog) {
  std::string marks;
  for (const Entry& e : kEntries)
    marks += Ui::ItemImage(dialog, e.combo, Ui::Selection(dialog, e.combo)) == 1 ? '1' : '0';
  return marks;
}

std::string MarksWhere(std::initializer_list<int> entries) {
  std::string marks(16, '0');
  for (int e : entries) marks[static_cast<size_t>(e)] = '1';
  return marks;
}

// OK is refused with the message of string id: the message box appears over the dialog, which
// stays once the box is closed.
void ExpectRefused(Checks& checks, const Fixture& fixture, Ui& ui, HWND dialog, int32_t id,
                   const std::string& why) {
  Ui::Press(dialog, IDOK);
  HWND box = ui.WaitDialog(dialog);
  checks.Expect(box != nullptr, why + ": OK shows a message");
  if (!box) return;
  checks.Equal(Ui::Text(box, 0xFFFF), fixture.String(id), why + ": the message");
  Ui::Press(box, IDOK);
  checks.Expect(ui.WaitClosed(box), why + ": the message closes");
  ui.Settle(dialog);
  checks.Expect(Ui::Shown(dialog), why + ": the dialog stays open");
}

void CheckOpened(Checks& checks, const Fixture& fixture, HWND dialog) {
  checks.Equal(Ui::Text(dialog), fixture.String(801), "title");
  checks.Equal(Ui::Text(dialog, IDCANCEL), fixture.String(803), "Cancel");
  checks.Equal(Ui::Text(dialog, 3011), fixture.String(804), "paper group box");
  checks.Equal(Ui::Text(dialog, 3014), fixture.String(805), "print group box");
  checks.Equal(Ui::Text(dialog, 2016), fixture.String(813), "copies label");
  for (int entry = 0; entry < 16; ++entry) {
    const UIGroup& group = fixture.table[entry + 1];
    const std::string name = "entry " + std::to_string(entry);
    checks.Equal(Ui::Text(dialog, kEntries[static_cast<size_t>(entry)].label), group.translation,
                 name + " label");
    // The page-size list leaves out the size the module appends for the user's own.
    checks.Equal(Ui::ItemCount(dialog, Combo(entry)), group.optionCount - (entry == 0 ? 1 : 0),
                 name + " items");
  }
  for (int option = 0; option < 3; ++option)
    checks.Equal(Ui::ItemText(dialog, Combo(kMedia), option), fixture.Visible(kMedia, option),
                 "media item text");
  checks.Equal(SelectedMarks(dialog), MarksWhere({}), "no marks before the first choice");
  // Tab runs down the paper lists, then the print lists, then along the bottom row.
  std::string order;
  for (int id : Ui::TabOrder(dialog)) order += std::to_string(id) + " ";
  checks.Equal(
      order,
      std::string("2000 2001 2002 2003 2015 2010 2009 2011 2007 2008 2004 2005 2006 2012 2014 2013 ") +
          "2017 1011 1 2 ",
      "tab order");
}

// The ink button draws one picture for each state: the pixels on screen are those of the bitmap.
void CheckInkButton(Checks& checks, Ui& ui, HWND dialog) {
  HWND button = Ui::Control(dialog, kInkButton);
  Ui::Focus(dialog, kCopies);
  ui.Settle(dialog);
  checks.Equal(ButtonPicture(button, "IIU"), std::string("IIU"), "ink button without the focus");
  Ui::Focus(dialog, kInkButton);
  ui.Settle(dialog);
  checks.Equal(ButtonPicture(button, "IIF"), std::string("IIF"), "ink button with the focus");
  ::SendMessageW(button, BM_SETSTATE, TRUE, 0);
  checks.Equal(ButtonPicture(button, "IID"), std::string("IID"), "ink button pressed");
  ::SendMessageW(button, BM_SETSTATE, FALSE, 0);
  Ui::Focus(dialog, kCopies);
  ::EnableWindow(button, FALSE);
  ui.Settle(dialog);
  checks.Equal(ButtonPicture(button, "IIX"), std::string("IIX"), "ink button disabled");
  ::EnableWindow(button, TRUE);
}

void Drive(Checks& checks, const Fixture& fixture, bool confirm) {
  Ui ui(fixture.uiThread);
  HWND dialog = ui.WaitDialog(nullptr);
  checks.Expect(dialog != nullptr, "the printer setting dialog opens");
  if (!dialog) return;
  if (gPictures) {
    PauseForPicture(fixture, dialog, "printer-setting");
    Ui::Press(dialog, kInkButton);
    if (HWND info = ui.WaitDialog(dialog)) {
      PauseForPicture(fixture, info, "ink-information");
      Ui::Press(info, IDOK);
      ui.WaitClosed(info);
    }
    Ui::Press(dialog, IDCANCEL);
    return;
  }
  if (!confirm) {
    // Whatever is chosen and typed, Cancel hands nothing back.
    Ui::Choose(dialog, Combo(kMedia), kPlain);
    Ui::Choose(dialog, Combo(kResolution), k1440);
    Ui::Choose(dialog, Combo(kSource), kSheet);
    Ui::SetText(dialog, kCopies, L"12");
    Ui::Press(dialog, IDCANCEL);
    checks.Expect(ui.WaitClosed(dialog), "Cancel closes the dialog");
    return;
  }
  CheckOpened(checks, fixture, dialog);
  checks.Equal(Ui::Selection(dialog, Combo(kMedia)), kMatte, "host selection 3 shows the third media type");
  checks.Equal(Ui::Selection(dialog, Combo(kSource)), kSheet, "host selection 2 shows the second source");
  checks.Equal(Ui::Selection(dialog, Combo(5)), 0, "a host selection past the list shows the first option");
  checks.Equal(Ui::Text(dialog, kCopies), std::string("5"), "copies");
  CheckInkButton(checks, ui, dialog);

  // Matte paper on the roll: both choices are marked, and OK refuses.
  Ui::Choose(dialog, Combo(kSource), kRoll);
  checks.Equal(SelectedMarks(dialog), MarksWhere({kSource, kMedia}),
               "matte on the roll marks source and media");
  ExpectRefused(checks, fixture, ui, dialog, 10624, "a marked conflict");

  // Dropping the media list down marks what the other choices forbid, before it is chosen.
  Ui::Choose(dialog, Combo(kMedia), kPlain);
  checks.Equal(SelectedMarks(dialog), MarksWhere({}), "plain paper on the roll clears the marks");
  Ui::DropDown(dialog, Combo(kMedia), true);
  ui.Settle(dialog);
  checks.Equal(Ui::ItemImage(dialog, Combo(kMedia), kPlain), 0, "dropped down: plain is free at 720 dpi");
  checks.Equal(Ui::ItemImage(dialog, Combo(kMedia), kPhoto), 0, "dropped down: photo is free");
  checks.Equal(Ui::ItemImage(dialog, Combo(kMedia), kMatte), 1, "dropped down: matte is marked on the roll");
  Ui::DropDown(dialog, Combo(kMedia), false);

  Ui::Choose(dialog, Combo(kResolution), k1440);
  checks.Equal(SelectedMarks(dialog), MarksWhere({kMedia, kResolution}),
               "plain at 1440 dpi marks media and resolution");
  Ui::Choose(dialog, Combo(kResolution), k720);
  checks.Equal(SelectedMarks(dialog), MarksWhere({}), "720 dpi clears the marks");

  // With matte black in the printer the borderless rule forbids photo paper on its own.
  Ui::Choose(dialog, Combo(kMedia), kPhoto);
  checks.Equal(SelectedMarks(dialog), MarksWhere({kMedia}),
               "photo paper with matte black marks the media alone");
  checks.Equal(Ui::Selection(dialog, Combo(kBorderless)), 0, "borderless stays off");
  ExpectRefused(checks, fixture, ui, dialog, 10624, "the ink rule's conflict");
  Ui::Choose(dialog, Combo(kMedia), kPlain);

  for (const wchar_t* copies : {L"1000", L"0", L""}) {
    Ui::SetText(dialog, kCopies, copies);
    ExpectRefused(checks, fixture, ui, dialog, 10626, "copies \"" + Narrow(copies) + "\"");
  }
  Ui::SetText(dialog, kCopies, L"7");

  // The ink information names the combination the printer holds.
  Ui::Press(dialog, kInkButton);
  HWND info = ui.WaitDialog(dialog);
  checks.Expect(info != nullptr, "the ink button opens the ink information");
  if (info) {
    checks.Equal(Ui::Text(info), fixture.String(1301), "ink information title");
    checks.Equal(Ui::Text(info, 3040), fixture.String(1305), "ink information label");
    checks.Equal(Ui::Text(info, 3041), fixture.Option(0, 1),
                 "ink information name: option 1 for matte black");
    Ui::Press(info, IDOK);
    checks.Expect(ui.WaitClosed(info), "the ink information closes");
  }
  // Choices that go together: they are what OK hands back.
  Ui::Choose(dialog, Combo(kSource), kSheet);
  Ui::Choose(dialog, Combo(kMedia), kMatte);
  Ui::Choose(dialog, Combo(kResolution), k1440);
  Ui::Choose(dialog, Combo(4), 1);
  checks.Equal(SelectedMarks(dialog), MarksWhere({}), "matte cut sheets at 1440 dpi go together");
  Ui::Press(dialog, IDOK);
  checks.Expect(ui.WaitClosed(dialog), "OK closes the dialog");
}

}  // namespace

void DrivePrinterSetting(Checks& checks, const Fixture& fixture, bool confirm) {
  auto call =
      fixture.host->module().Entry<int32_t (*)(PrinterSettingSelections*, UIGroup*)>("CallPrinterSetting");
  checks.Expect(call != nullptr, "CallPrinterSetting is exported");
  if (!call) return;
  PrinterSettingSelections host{};
  for (int16_t& s : host.selection) s = 1;
  host.selection[kSource] = 2;
  host.selection[kMedia] = 3;
  host.selection[5] = 9;
  host.copies = 5;
  host.unused[0] = 77;
  host.unused[1] = -3;
  const PrinterSettingSelections before = host;
  std::thread driver([&] { Drive(checks, fixture, confirm); });
  const int32_t result = call(&host, fixture.table.get());
  driver.join();
  if (gPictures) return;
  if (!confirm) {
    checks.Equal(result, 2, "Cancel answers 2");
    checks.Expect(std::memcmp(&host, &before, sizeof host) == 0, "Cancel leaves the host's record as it was");
    return;
  }
  checks.Equal(result, 1, "OK answers 1");
  const int16_t want[16] = {1, kSheet + 1, kMatte + 1, k1440 + 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  for (int entry = 0; entry < 16; ++entry) {
    std::string what = "selection ";
    what += std::to_string(entry);
    what += " handed back";
    checks.Equal(host.selection[entry], want[entry], what);
  }
  checks.Equal(host.copies, 7, "copies handed back");
  checks.Expect(host.unused[0] == 77 && host.unused[1] == -3,
                "the two words after the copies are left alone");
}

}  // namespace korvane::dialogs
