// What the printer's setting dialogs decide, apart from the windows that show it: which option
// pairs the PPD forbids, which numbers pass, what Default fills in, which keys an edit takes.
// The windows (dialogs.cpp) only carry these answers to and from their controls.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frame/ui/ppd_reader.h"

namespace korvane {

class CResourceFolder;
class CPrinterSettings;

// ---- Printer setting dialog ------------------------------------------------------------------

inline constexpr int kSettingEntryCount = 16;
inline constexpr int32_t kCopiesMin = 1;
inline constexpr int32_t kCopiesMax = 999;
inline constexpr int32_t kStringConflict = 10624;
inline constexpr int32_t kStringCopies = 10626;

// Entry k shows visible group k in this combo box, labelled by this static.
struct SettingEntry {
  int32_t comboId;
  int32_t labelId;
  const char* designCaption;
};
extern const std::array<SettingEntry, kSettingEntryCount> kSettingEntries;
inline constexpr int kPageSizeEntry = 0;  // its list leaves out the size the reader appended last
inline constexpr int kMediaTypeEntry = 2;

// The dialog's view of the choices: the option table and one zero-based selection per entry.
struct SettingChoices {
  const UIGroup* table = nullptr;
  std::array<int32_t, kSettingEntryCount> selection{};
  int32_t blackInkType = 0;  // job parameter 15
};
using ConflictFlags = std::array<bool, kSettingEntryCount>;

// The options a combo box offers for an entry's group (one fewer for the page sizes).
int32_t OfferedOptionCount(const UIGroup* table, int entry);
// A host's one-based selection as a list index; a number outside the list shows the first option.
int32_t SelectionFromHost(const UIGroup* table, int entry, int32_t hostValue);

// After a selection change: every entry that a constraint line pairs with another current choice
// is flagged. 0, or -1 with the flags untouched when the PPD cannot be opened.
int32_t FindConflicts(const CResourceFolder& folder, const SettingChoices& choices, ConflictFlags& flags);
// While the list of entry drops down: a mark for each of its items that a constraint line forbids
// against the other current choices. 0, or -1 when the PPD cannot be opened.
int32_t FindDropDownConflicts(const CResourceFolder& folder, const SettingChoices& choices, int entry,
                              std::vector<bool>& marks);
// OK's verdict: 0 to close, else the language string of the message that keeps the dialog open.
// copiesAnswer is the up-down control's whole answer, which an unreadable field puts out of range.
int32_t SettingOkVerdict(int32_t copiesAnswer, const ConflictFlags& flags);

// ---- Paper configuration dialog --------------------------------------------------------------

inline constexpr int kPaperValueCount = 18;
enum PaperValue : int {
  kPaperDensity = 0,
  kPaperThickness = 1,
  kPaperDryingTime = 2,
  kPaperFeedAdjust = 3,
  kPaperSuction = 4,
  kPaperCutMethod = 5,
  kPaperFeedRoller = 6,
  kPaperPlatenGap = 7,
};

// An edit with its range, the slider that follows it (0 for none) and the value it holds.
struct PaperEdit {
  int32_t editId;
  int32_t sliderId;
  PaperValue value;
  int32_t low;
  int32_t high;
  bool numbersOnly;  // at creation; the signed edits switch as keys arrive
};
extern const std::array<PaperEdit, 4> kPaperEdits;  // density, drying time, feed, thickness
const PaperEdit* FindPaperEdit(int32_t editId);

// A list and the localized table its items come from.
struct PaperList {
  int32_t comboId;
  PaperValue value;
  int32_t table;
};
extern const std::array<PaperList, 3> kPaperLists;  // cut method, platen gap, feed roller
inline constexpr int32_t kSuctionSliderId = 3003;
inline constexpr int32_t kSuctionSteps = 4;

// The edit's number as the dialog reads it: decimal, at most 19 characters, 0 when none.
int64_t ReadEditNumber(std::string_view text);
// Leaving an edit: its number held to the edit's range.
int32_t ClampEdit(const PaperEdit& edit, std::string_view text);
// Default's suction position from the media's option byte 4.
int32_t SuctionPositionFromOption(int32_t optionByte);

// What a key-down does in the dialog, by the edit that has the focus (0 for none).
struct KeyVerdict {
  enum Style { kKeepStyle, kAnyCharacters, kNumbersOnly };
  Style style = kKeepStyle;  // what the focused signed edit accepts from now on
  bool swallow = false;      // the key never reaches the edit
  bool clampAll = false;     // Enter: clamp the slider edits as on leaving them
};
KeyVerdict PaperKeyVerdict(int32_t focusEditId, int32_t virtualKey, bool shiftDown);

// Default: the media's entry of the option table as the controls' values (the 18 values' layout;
// values 8 to 17 unused). False when the media has no entry.
bool PaperDefaults(const CPrinterSettings& settings, int32_t media,
                   std::array<int32_t, kPaperValueCount>& out, int32_t& suctionPosition);

// Items of localized table 6121, 6122 or 6123: string 1 gives their number; none when it is missing.
std::vector<std::string> LocalizedList(const CResourceFolder& folder, int32_t table);

// ---- Ink combination dialogs -----------------------------------------------------------------

inline constexpr const char* kInkCombinationValue = "InkCombination";

// What the Ink Setting dialog offers: the printer's combination alone when it reported one.
struct InkChoicePlan {
  int32_t mode = 0;  // 0 the user chooses, 1 the printer reported the combination
  std::vector<std::string> items;
  int32_t storeAtOpen = -1;  // the value stored as the dialog opens, -1 for none
};
InkChoicePlan PlanInkChoice(const UIGroup* table, bool printerAnswered, int32_t blackInkType);
// The name the Ink Information dialog shows: the translation of option blackInkType of group 0.
std::string InkCombinationName(const UIGroup* table, int32_t blackInkType);
// Stores the combination; the registry's code.
int32_t StoreInkCombination(uint32_t index);

// A host's table copied with every count held to its array and every text terminated.
void CopyOptionTable(const UIGroup* host, UIGroup* out);

}  // namespace korvane
