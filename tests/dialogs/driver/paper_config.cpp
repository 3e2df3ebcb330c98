// The paper configuration dialog for media 1. The fixture's option tables differ between photo
// and matte black, and the printer holds matte black, so Default must read the matte table.
#include <array>
#include <thread>

#include "fixture.h"

namespace korvane::dialogs {
namespace {

constexpr int kDensity = 3000, kDrying = 3004, kFeed = 3005, kThickness = 3006;
constexpr int kDensitySlider = 1000, kDryingSlider = 3001, kFeedSlider = 3002, kSuction = 3003;
constexpr int kCut = 3007, kPlaten = 3011, kRoller = 3012, kDefault = 3010;
constexpr int kMedia = 1;
constexpr std::array<int16_t, 18> kHostValues = {10,  5,   20,  -30, -2,  1,   0,   1,   101,
                                                 102, 103, 104, 105, 106, 107, 108, 109, 110};

// The edit shows the number and its slider stands at it.
void ExpectEdit(Checks& checks, HWND dialog, int edit, int slider, int value, const std::string& what) {
  checks.Equal(Ui::Text(dialog, edit), std::to_string(value), what);
  if (slider) checks.Equal(Ui::SliderPosition(dialog, slider), value, what + ", its slider");
}

// Typed into an edit that the focus then leaves.
void TypeAndLeave(Ui& ui, HWND dialog, int edit, const wchar_t* text) {
  Ui::Focus(dialog, edit);
  Ui::SetText(dialog, edit, text);
  Ui::Focus(dialog, edit == kThickness ? kDensity : kThickness);
  ui.Settle(dialog);
}

// Keys pressed one after another on the focused edit. Each is let through before the next, as a
// keyboard's would be: a key's character then arrives before the next key.
void Keys(Ui& ui, HWND dialog, std::initializer_list<int> keys) {
  for (int key : keys) {
    Ui::Key(dialog, key);
    ui.Settle(dialog);
  }
  ui.Settle(dialog);
}

void CheckOpened(Checks& checks, const Fixture& fixture, HWND dialog) {
  checks.Equal(Ui::Text(dialog), fixture.String(1001), "title");
  checks.Equal(Ui::Text(dialog, kDefault), fixture.String(1004), "Default");
  checks.Equal(Ui::Text(dialog, 3021), fixture.String(1007), "drying time group box");
  checks.Equal(Ui::Text(dialog, 3026), fixture.String(1014), "suction scale");
  checks.Expect(
      !::IsWindowVisible(Ui::Control(dialog, 3008)) && !::IsWindowVisible(Ui::Control(dialog, 3009)),
      "Load and Save stay hidden");
  ExpectEdit(checks, dialog, kDensity, kDensitySlider, 10, "density");
  ExpectEdit(checks, dialog, kThickness, 0, 5, "thickness");
  ExpectEdit(checks, dialog, kDrying, kDryingSlider, 20, "drying time");
  ExpectEdit(checks, dialog, kFeed, kFeedSlider, -30, "feed adjustment");
  checks.Equal(Ui::SliderPosition(dialog, kSuction), 2, "suction -2 stands at 2");
  checks.Equal(Ui::Selection(dialog, kCut), 1, "cut method");
  checks.Equal(Ui::Selection(dialog, kRoller), 0, "feed roller");
  checks.Equal(Ui::Selection(dialog, kPlaten), 1, "platen gap");
  // The fixture's lists: three cut methods, four platen gaps, two rollers.
  checks.Equal(Ui::ItemCount(dialog, kCut), 3, "cut methods");
  checks.Equal(Ui::ItemCount(dialog, kPlaten), 4, "platen gaps");
  checks.Equal(Ui::ItemCount(dialog, kRoller), 2, "feed rollers");
  checks.Equal(Ui::ItemText(dialog, kCut, 2), std::string("No cut"), "the last cut method");
  // Tab runs down the left column, each scale before its number, then down the right one.
  std::string order;
  for (int id : Ui::TabOrder(dialog)) order += std::to_string(id) + " ";
  checks.Equal(order, std::string("1000 3000 3001 3004 3002 3005 3006 3003 3007 3011 3012 3010 1 2 "),
               "tab order");
}

void Drive(Checks& checks, const Fixture& fixture, bool confirm) {
  Ui ui(fixture.uiThread);
  HWND dialog = ui.WaitDialog(nullptr);
  checks.Expect(dialog != nullptr, "the paper configuration dialog opens");
  if (!dialog) return;
  if (gPictures) {
    PauseForPicture(fixture, dialog, "paper-configuration");
    Ui::Press(dialog, IDCANCEL);
    return;
  }
  if (!confirm) {
    TypeAndLeave(ui, dialog, kDensity, L"-44");
    Ui::Choose(dialog, kCut, 2);
    Ui::Press(dialog, kDefault);
    ui.Settle(dialog);
    Ui::Press(dialog, IDCANCEL);
    checks.Expect(ui.WaitClosed(dialog), "Cancel closes the dialog");
    return;
  }
  CheckOpened(checks, fixture, dialog);

  // Leaving an edit holds it to its range and moves its slider.
  TypeAndLeave(ui, dialog, kDensity, L"80");
  ExpectEdit(checks, dialog, kDensity, kDensitySlider, 50, "density 80 on leaving");
  TypeAndLeave(ui, dialog, kDrying, L"75");
  ExpectEdit(checks, dialog, kDrying, kDryingSlider, 50, "drying time 75 on leaving");
  TypeAndLeave(ui, dialog, kThickness, L"0");
  ExpectEdit(checks, dialog, kThickness, 0, 1, "thickness 0 on leaving");

  // Enter clamps as well, and leaves the dialog open.
  Ui::Focus(dialog, kFeed);
  Ui::SetText(dialog, kFeed, L"100");
  Keys(ui, dialog, {VK_RETURN});
  ExpectEdit(checks, dialog, kFeed, kFeedSlider, 70, "feed adjustment 100 and Enter");
  checks.Expect(Ui::Shown(dialog), "Enter does not close the dialog");

  // The density takes a minus sign from the keyboard; the drying time does not.
  Ui::Focus(dialog, kDensity);
  Ui::SetText(dialog, kDensity, L"");
  Keys(ui, dialog, {VK_OEM_MINUS, '3', '5'});
  checks.Equal(Ui::Text(dialog, kDensity), std::string("-35"), "minus, 3, 5 typed into the density");
  Keys(ui, dialog, {VK_RETURN});
  ExpectEdit(checks, dialog, kDensity, kDensitySlider, -35, "density -35 and Enter");
  Ui::Focus(dialog, kDrying);
  Ui::SetText(dialog, kDrying, L"");
  Keys(ui, dialog, {VK_OEM_MINUS, '5', 'A'});
  checks.Equal(Ui::Text(dialog, kDrying), std::string("5"), "minus, 5, A typed into the drying time");

  // Leaving the edit puts its slider at 5; a slider moved from the keyboard, one line of 20,
  // writes its position into its edit.
  Ui::Focus(dialog, kDryingSlider);
  Keys(ui, dialog, {VK_RIGHT});
  checks.Equal(Ui::SliderPosition(dialog, kDryingSlider), 25, "the drying slider one line up from 5");
  checks.Equal(Ui::Text(dialog, kDrying), std::string("25"), "the drying edit follows its slider");

  // Default: the matte table's entry for media 1 is -12 7 33 -45 16 2 1 3.
  Ui::Press(dialog, kDefault);
  ui.Settle(dialog);
  ExpectEdit(checks, dialog, kDensity, kDensitySlider, -12, "Default density");
  ExpectEdit(checks, dialog, kThickness, 0, 7, "Default thickness");
  ExpectEdit(checks, dialog, kDrying, kDryingSlider, 33, "Default drying time");
  ExpectEdit(checks, dialog, kFeed, kFeedSlider, -45, "Default feed adjustment");
  checks.Equal(Ui::SliderPosition(dialog, kSuction), 2, "Default suction: option byte 16 stands at 2");
  checks.Equal(Ui::Selection(dialog, kCut), 2, "Default cut method");
  checks.Equal(Ui::Selection(dialog, kRoller), 1, "Default feed roller");
  checks.Equal(Ui::Selection(dialog, kPlaten), 3, "Default platen gap");

  Ui::Press(dialog, IDOK);
  checks.Expect(ui.WaitClosed(dialog), "OK closes the dialog");
}

}  // namespace

void DrivePaperConfig(Checks& checks, const Fixture& fixture, bool confirm) {
  auto call =
      fixture.host->module().Entry<int32_t (*)(int32_t, PaperConfigValues*)>("CallPaperConfiguration");
  checks.Expect(call != nullptr, "CallPaperConfiguration is exported");
  if (!call) return;
  PaperConfigValues host{};
  for (size_t i = 0; i < kHostValues.size(); ++i) host.values[i] = kHostValues[i];
  std::thread driver([&] { Drive(checks, fixture, confirm); });
  const int32_t result = call(kMedia, &host);
  driver.join();
  if (gPictures) return;
  std::array<int16_t, 18> want = kHostValues;
  if (confirm) {
    checks.Equal(result, 1, "OK answers 1");
    const std::array<int16_t, 8> defaults = {-12, 7, 33, -45, -2, 2, 1, 3};
    for (size_t i = 0; i < defaults.size(); ++i) want[i] = defaults[i];
  } else {
    checks.Equal(result, 2, "Cancel answers 2");
  }
  for (size_t i = 0; i < want.size(); ++i)
    checks.Equal(host.values[i], want[i], "value " + std::to_string(i) + " handed back");
}

}  // namespace korvane::dialogs
