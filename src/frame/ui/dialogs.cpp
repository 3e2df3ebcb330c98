/*
 * Puts the printer setting, paper and ink dialogs on the screen and carries values between their
 * controls and the rules in dialog_rules. The setting and paper dialogs start from copies of the
 * caller's values: OnInit fills the controls, the controls hold the user's changes, and Ok reads
 * them back before ending the dialog. The Show functions hand those copies back only after OK, so
 * Cancel changes nothing for the caller. The ink setting dialog differs in that its outcome goes
 * to the registry.
 */
#include "frame/ui/dialogs.h"

#include <algorithm>
#include <vector>

#include "frame/services/language.h"
#include "platform/dialog.h"

namespace korvane {
namespace {

// These are both button ids and dialog results: ending with kIdOk is what makes the Show functions
// copy values back.
constexpr int32_t kIdOk = 1;
constexpr int32_t kIdCancel = 2;
constexpr int32_t kSelectionChanged = 1;  // the list's notifications
constexpr int32_t kListDropsDown = 7;

// A language string into a control, which keeps its design caption when the string is missing.
template <typename Apply>
void WithString(int32_t id, Apply apply) {
  // apply runs before this function returns, so the callers' lambdas may capture by reference.
  std::string text;
  if (GetLanguageString(text, id) == 0) apply(text);
}

// Keeps the selections and the last conflict check together. The folder and the option table are
// held by reference and pointer, not copied, so both must outlive the dialog.
class PrinterSettingDialog : public platform::Dialog {
 public:
  PrinterSettingDialog(const CResourceFolder& folder, const UIGroup* table, int32_t blackInkType,
                       const std::array<int32_t, kSettingEntryCount>& selection, int32_t copies)
      : folder_(folder), copies_(copies) {
    choices_.table = table;
    choices_.blackInkType = blackInkType;
    choices_.selection = selection;
  }
  const std::array<int32_t, kSettingEntryCount>& selection() const { return choices_.selection; }
  int32_t copies() const { return copies_; }

 private:
  static constexpr int32_t kInkButton = 1011, kCopiesEdit = 2017, kCopiesUpDown = 2018;
  static constexpr int32_t kMarkImages = 2008;

  void OnInit() override {
    WithString(801, [&](const std::string& t) { SetTitle(t); });
    WithString(803, [&](const std::string& t) { SetText(kIdCancel, t); });
    WithString(804, [&](const std::string& t) { SetText(3011, t); });
    WithString(805, [&](const std::string& t) { SetText(3014, t); });
    ListImages(kMarkImages, 16);
    for (int entry = 0; entry < kSettingEntryCount; ++entry) {
      const SettingEntry& e = kSettingEntries[static_cast<size_t>(entry)];
      std::string text;
      // When the group has no translation, the label keeps its design caption.
      if (GetGroupTranslation(choices_.table, text, entry) == 0) SetText(e.labelId, text);
      const int32_t count = OfferedOptionCount(choices_.table, entry);
      for (int32_t option = 0; option < count; ++option) {
        // Without the clear, a failed lookup could add the previous text again. The item is added
        // even when empty, because the list index must stay equal to the option number.
        text.clear();
        GetOptionTranslation(choices_.table, text, entry, option);
        ListAdd(e.comboId, text);
      }
      ListFitDropWidth(e.comboId, 44);
      // Selecting comes after the items are in, since the index refers to them.
      ListSelect(e.comboId, choices_.selection[static_cast<size_t>(entry)]);
    }
    SetNumbersOnly(kCopiesEdit, true);
    SetText(kCopiesEdit, std::to_string(copies_));
    UpDownSetup(kCopiesUpDown, kCopiesEdit, kCopiesMin, kCopiesMax);
    WithString(813, [&](const std::string& t) { SetText(2016, t); });
    SetButtonPictures(kInkButton, {"IIU", "IID", "IIF", "IIX"});
  }

  // The rules look at choices_ and not at the controls, so this must run before each conflict
  // search. It reads all the lists because a constraint can pair any two entries.
  void ReadSelections() {
    for (int entry = 0; entry < kSettingEntryCount; ++entry) {
      choices_.selection[static_cast<size_t>(entry)] =
          ListSelection(kSettingEntries[static_cast<size_t>(entry)].comboId);
    }
  }

  void CheckConstraints() {
    Redraw(false);
    ReadSelections();
    // When the PPD cannot be read, the earlier flags and marks stay as they are.
    if (FindConflicts(folder_, choices_, conflicts_) == 0) {
      for (int entry = 0; entry < kSettingEntryCount; ++entry) {
        const int32_t combo = kSettingEntries[static_cast<size_t>(entry)].comboId;
        // The selected item is marked with false as well as true, which takes the mark off a
        // choice whose conflict another change has resolved.
        ListMark(combo, ListSelection(combo), conflicts_[static_cast<size_t>(entry)]);
      }
    }
    Redraw(true);  // on every way out, the unreadable PPD's included
  }

  void MarkDropDown(int entry) {
    // The items are tested against what the other lists show at this moment.
    ReadSelections();
    std::vector<bool> marks;
    if (FindDropDownConflicts(folder_, choices_, entry, marks) != 0) return;
    const int32_t combo = kSettingEntries[static_cast<size_t>(entry)].comboId;
    // Each item gets its mark set or cleared, so marks left from an earlier opening do not linger.
    for (size_t item = 0; item < marks.size(); ++item)
      ListMark(combo, static_cast<int32_t>(item), marks[item]);
  }

  void Ok() {
    // Uses the flags of the last constraint check and does not search again. A non-zero verdict
    // shows its message and returns without End, so the dialog stays open.
    const int32_t verdict = SettingOkVerdict(UpDownPosition(kCopiesUpDown), conflicts_);
    if (verdict != 0) {
      WithString(verdict, [&](const std::string& t) { Message(t); });
      return;
    }
    // Selections and copies are taken over only after the verdict has passed; the Show function
    // then fetches them through the accessors.
    ReadSelections();
    copies_ = UpDownPosition(kCopiesUpDown);
    End(kIdOk);
  }

  bool OnCommand(int32_t id, int32_t notification) override {
    if (id == kIdOk) {
      Ok();
      return true;
    }
    if (id == kIdCancel) {
      End(kIdCancel);
      return true;
    }
    if (id == kInkButton) {
      // Opens a second modal dialog on top of this one; its result is not needed, as it only shows
      // a name.
      ShowInkInfoDialog(InkCombinationName(choices_.table, choices_.blackInkType));
      return true;
    }
    for (int entry = 0; entry < kSettingEntryCount; ++entry) {
      // The id has to be searched for, because combo ids do not follow the entry order: 2007
      // belongs to entry 4.
      if (kSettingEntries[static_cast<size_t>(entry)].comboId != id) continue;
      if (notification == kSelectionChanged) CheckConstraints();
      if (notification == kListDropsDown) MarkDropDown(entry);
      return false;
    }
    return false;
  }

  const CResourceFolder& folder_;
  SettingChoices choices_;
  // Holds the result of the last check that could read the PPD, and is all false until a selection
  // changes.
  ConflictFlags conflicts_{};
  int32_t copies_;
};

// Edits eight of the eighteen values. Values 8 to 17 have no control and go back to the caller as
// they came.
class PaperConfigDialog : public platform::Dialog {
 public:
  PaperConfigDialog(const CResourceFolder& folder, const CPrinterSettings& settings, int32_t media,
                    const std::array<int32_t, kPaperValueCount>& values)
      : folder_(folder), settings_(settings), media_(media), values_(values) {}
  const std::array<int32_t, kPaperValueCount>& values() const { return values_; }

 private:
  static constexpr int32_t kDefaultButton = 3010;

  void OnInit() override {
    struct Caption {
      int32_t control;  // 0 for the title
      int32_t string;
    };
    constexpr Caption kCaptions[] = {{0, 1001},    {kIdOk, 1002}, {kIdCancel, 1003}, {3010, 1004},
                                     {3020, 1005}, {3027, 1006},  {3021, 1007},      {3028, 1008},
                                     {3022, 1009}, {3042, 1010},  {3023, 1011},      {3029, 1012},
                                     {3024, 1013}, {3026, 1014},  {3025, 1015},      {3008, 1016},
                                     {3009, 1017}, {3040, 1018},  {3041, 1019}};
    // Control 0 stands for the title, and a control that the template lacks is passed over.
    for (const Caption& c : kCaptions) {
      if (c.control == 0) {
        WithString(c.string, [&](const std::string& t) { SetTitle(t); });
      } else if (HasControl(c.control)) {
        WithString(c.string, [&](const std::string& t) { SetText(c.control, t); });
      }
    }
    for (const PaperEdit& edit : kPaperEdits) {
      SetNumbersOnly(edit.editId, edit.numbersOnly);
      // The stored value is shown unclamped; it is held to its range only when the edit loses the
      // focus or, for edits with a slider, on Enter.
      SetText(edit.editId, std::to_string(values_[edit.value]));
      if (edit.sliderId != 0) {
        // The range goes in before the position, which has a meaning only within it.
        SliderSetup(edit.sliderId, edit.low, edit.high, 10, 10, 20);
        SliderSetPosition(edit.sliderId, values_[edit.value]);
      }
    }
    SliderSetup(kSuctionSliderId, 0, kSuctionSteps, 1, 1, 1);
    // The suction value is stored negated, so -3 puts the slider at 3. Ok turns the sign back.
    SliderSetPosition(kSuctionSliderId, -values_[kPaperSuction]);
    for (const PaperList& list : kPaperLists) {
      for (const std::string& item : LocalizedList(folder_, list.table)) ListAdd(list.comboId, item);
      // The stored value is the list index, which LocalizedList keeps steady by leaving empty
      // items in place.
      ListSelect(list.comboId, values_[list.value]);
    }
  }

  // Writes the held number back to both edit and slider so the two agree: "75" in the density edit
  // becomes 50 in each.
  void Clamp(const PaperEdit& edit) {
    const int32_t value = ClampEdit(edit, Text(edit.editId));
    SetText(edit.editId, std::to_string(value));
    if (edit.sliderId != 0) SliderSetPosition(edit.sliderId, value);
  }

  void OnFocusLeft(int32_t id) override {
    // Focus events for other controls find no edit and are ignored. Thickness is clamped here too,
    // though Enter passes it over.
    if (const PaperEdit* edit = FindPaperEdit(id)) Clamp(*edit);
  }

  void OnSliderMoved(int32_t id) override {
    for (const PaperEdit& edit : kPaperEdits) {
      // The test for 0 keeps the thickness edit, whose slider id is 0, from answering. The suction
      // slider belongs to no edit, so its position is read only at OK.
      if (edit.sliderId == id && id != 0) SetText(edit.editId, std::to_string(SliderPosition(id)));
    }
  }

  bool OnKeyDown(int32_t focusId, int32_t virtualKey) override {
    const KeyVerdict verdict = PaperKeyVerdict(focusId, virtualKey, ShiftDown());
    // A style comes back only when a signed edit has the focus, so focusId is that edit.
    if (verdict.style != KeyVerdict::kKeepStyle)
      SetNumbersOnly(focusId, verdict.style == KeyVerdict::kNumbersOnly);
    if (verdict.clampAll) {
      for (const PaperEdit& edit : kPaperEdits) {
        if (edit.sliderId != 0) Clamp(edit);
      }
    }
    return verdict.swallow;
  }

  // Changes the controls only; values_ waits for Ok, so Cancel still discards the defaults. A
  // media without an entry leaves every control as it is.
  void Default() {
    std::array<int32_t, kPaperValueCount> defaults{};
    int32_t suction = 0;
    if (!PaperDefaults(settings_, media_, defaults, suction)) return;
    for (const PaperEdit& edit : kPaperEdits) {
      SetText(edit.editId, std::to_string(defaults[edit.value]));
      if (edit.sliderId != 0) SliderSetPosition(edit.sliderId, defaults[edit.value]);
    }
    // Takes the positive position, not the negated value in defaults.
    SliderSetPosition(kSuctionSliderId, suction);
    for (const PaperList& list : kPaperLists) ListSelect(list.comboId, defaults[list.value]);
  }

  void Ok() {
    // OK takes the edits as they read; only leaving an edit or Enter clamps.
    for (const PaperEdit& edit : kPaperEdits) {
      values_[edit.value] = static_cast<int16_t>(ReadEditNumber(Text(edit.editId)));
    }
    // Position 3 is stored as -3, the reverse of what OnInit does.
    values_[kPaperSuction] = -SliderPosition(kSuctionSliderId);
    for (const PaperList& list : kPaperLists) values_[list.value] = ListSelection(list.comboId);
    End(kIdOk);
  }

  bool OnCommand(int32_t id, int32_t) override {
    switch (id) {
      case kIdOk:
        Ok();
        return true;
      case kIdCancel:
        End(kIdCancel);
        return true;
      case kDefaultButton:
        Default();
        return true;
      default:
        return false;
    }
  }

  const CResourceFolder& folder_;
  const CPrinterSettings& settings_;
  int32_t media_;
  std::array<int32_t, kPaperValueCount> values_;
};

// The plan is made once, at construction, and its mode decides when the combination is stored: as
// the dialog opens if the printer reported it, otherwise on OK.
class InkSettingDialog : public platform::Dialog {
 public:
  InkSettingDialog(const UIGroup* table, bool printerAnswered, int32_t blackInkType)
      : plan_(PlanInkChoice(table, printerAnswered, blackInkType)) {}

 private:
  static constexpr int32_t kList = 1052;

  void OnInit() override {
    WithString(1301, [&](const std::string& t) { SetTitle(t); });
    WithString(1305, [&](const std::string& t) { SetText(1054, t); });
    // Needs no OK from the user, since a reported combination is not theirs to choose. A negative
    // type is not stored.
    if (plan_.storeAtOpen >= 0) StoreInkCombination(static_cast<uint32_t>(plan_.storeAtOpen));
    WithString(plan_.mode == 1 ? 1307 : 1308, [&](const std::string& t) { SetText(1053, t); });
    for (const std::string& item : plan_.items) ListAdd(kList, item);
    ListFitDropWidth(kList, 12);
    ListSelect(kList, 0);
  }

  bool OnCommand(int32_t id, int32_t) override {
    if (id == kIdCancel) return true;  // Escape and the close box: only OK leaves
    if (id != kIdOk) return false;
    const int32_t selection = ListSelection(kList);
    // In mode 0 the list index is the option number. In mode 1 the one item has index 0, and
    // storing that would replace a reported type of, say, 5 with 0.
    if (plan_.mode == 0 && selection >= 0) StoreInkCombination(static_cast<uint32_t>(selection));
    End(kIdOk);
    return true;
  }

  InkChoicePlan plan_;
};

class InkInfoDialog : public platform::Dialog {
 public:
  explicit InkInfoDialog(std::string name) : name_(std::move(name)) {
    // A name of 64 bytes or more keeps its first 63.
    if (name_.size() > 63) name_.resize(63);
  }

 private:
  void OnInit() override {
    WithString(1301, [&](const std::string& t) { SetTitle(t); });
    WithString(1305, [&](const std::string& t) { SetText(3040, t); });
    SetText(3041, name_);
  }
  bool OnCommand(int32_t id, int32_t) override {
    if (id != kIdOk && id != kIdCancel) return false;
    // Both buttons simply close the dialog, as there is nothing to save.
    End(id);
    return true;
  }
  std::string name_;
};

}  // namespace

// selection and copies are read to fill the dialog and written only on OK; after any other result
// they still hold what the caller passed.
int32_t ShowPrinterSettingDialog(const CResourceFolder& folder, const UIGroup* table, int32_t blackInkType,
                                 std::array<int32_t, kSettingEntryCount>& selection, int32_t& copies) {
  PrinterSettingDialog dialog(folder, table, blackInkType, selection, copies);
  const int32_t result = dialog.RunModal(kPrinterSettingTemplate);
  if (result == kIdOk) {
    selection = dialog.selection();
    copies = dialog.copies();
  }
  return result;
}

int32_t ShowPaperConfigDialog(const CResourceFolder& folder, const CPrinterSettings& settings, int32_t media,
                              std::array<int32_t, kPaperValueCount>& values) {
  PaperConfigDialog dialog(folder, settings, media, values);
  const int32_t result = dialog.RunModal(kPaperConfigTemplate);
  // All eighteen values are copied back, including those the dialog never touches.
  if (result == kIdOk) values = dialog.values();
  return result;
}

// The result does not tell which combination was chosen; a caller that needs it has to read the
// registry value.
int32_t ShowInkSettingDialog(const UIGroup* table, bool printerAnswered, int32_t blackInkType) {
  InkSettingDialog dialog(table, printerAnswered, blackInkType);
  return dialog.RunModal(kInkSettingTemplate);
}

int32_t ShowInkInfoDialog(const std::string& name) {
  InkInfoDialog dialog(name);
  return dialog.RunModal(kInkInfoTemplate);
}

}  // namespace korvane
