/*
 * Answers the questions the setting dialogs ask, working from the option table, the PPD's
 * constraint lines and the localized strings. Constraints name keywords while the dialogs hold
 * list indexes, so the conflict functions turn each selection into its keyword and compare text,
 * reading the PPD again on every call. The paper functions turn edit text, key codes and media
 * option bytes into plain numbers held to the ranges in kPaperEdits. No state is kept between
 * calls; the one lasting effect is the registry value that StoreInkCombination writes.
 */
#include "frame/ui/dialog_rules.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "frame/printer_settings.h"
#include "frame/services/language.h"
#include "frame/services/registry_access.h"
#include "frame/services/resource_folder.h"

namespace korvane {

// The position in this array is also the group number in the option table, so rows must not be
// reordered: kPageSizeEntry and kMediaTypeEntry rely on rows 0 and 2. The control ids do not
// follow that order; combo 2007 is entry 4.
const std::array<SettingEntry, kSettingEntryCount> kSettingEntries = {{
    {2000, 3012, "PaperSize:"},
    {2001, 3013, "PaperSource:"},
    {2002, 3015, "MediaType:"},
    {2003, 3027, "Resolution:"},
    {2007, 3019, "ColorMode:"},
    {2008, 3020, "Bi-Direction"},
    {2005, 3017, "CMYK Simulation:"},
    {2006, 3018, "PureBlack:"},
    {2004, 3016, "RGB Simulation:"},
    {2012, 3024, "Color Intent"},
    {2010, 3023, "AutoTurn"},
    {2009, 3021, "Auto Sheet Cut"},
    {2011, 3022, "Draw Cut Line"},
    {2015, 3028, "NoMargin"},
    {2014, 3025, "Jobhold"},
    {2013, 3026, "JobTrailer"},
}};

// The two rows with a negative low end, 3000 and 3005, are named again in PaperKeyVerdict, so a
// new signed edit has to be added in both places. Thickness has slider 0, which callers must test
// before they touch a slider.
const std::array<PaperEdit, 4> kPaperEdits = {{
    {3000, 1000, kPaperDensity, -50, 50, false},
    {3004, 3001, kPaperDryingTime, 0, 50, true},
    {3005, 3002, kPaperFeedAdjust, -70, 70, false},
    {3006, 0, kPaperThickness, 1, 16, true},
}};

// The selected list index is itself the stored value, so the order of the strings in each table
// decides what a value means.
const std::array<PaperList, 3> kPaperLists = {{
    {3007, kPaperCutMethod, 6121},
    {3011, kPaperPlatenGap, 6122},
    {3012, kPaperFeedRoller, 6123},
}};

namespace {

constexpr std::string_view kConstraintTag = "*UIConstraints:";
constexpr std::string_view kOption1 = "*Option1";
// The PPD's constraints end where the product's description begins.
constexpr std::string_view kProductInformation = "*% === Product Information ===========================";

// Words separated by runs of spaces, as the PPD writes them.
std::vector<std::string_view> Words(std::string_view text) {
  // The words are views into text, so they last only as long as the caller's line buffer keeps
  // that line.
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && text[at] == ' ') ++at;
    // The last word has no space after it; find then gives npos, which min turns into the end of
    // the text. Trailing spaces leave end equal to at, and no empty word is added.
    const size_t end = std::min(text.find(' ', at), text.size());
    if (end > at) words.push_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

// The keyword of an entry's current option; empty when the selection names no option.
std::string SelectedKeyword(const SettingChoices& choices, int entry) {
  std::string keyword;
  const int32_t selection = choices.selection[static_cast<size_t>(entry)];
  int32_t count = 0;
  // The count is the group's own and not OfferedOptionCount's, so the page size that the list
  // leaves out still yields its keyword here.
  if (GetGroupOptionCount(choices.table, count, entry) != 0 || selection < 0 || selection >= count) return {};
  if (GetOptionKeyword(choices.table, keyword, entry, selection) != 0) return {};
  return keyword;
}

// The "*Option1" option that the black ink type names; a type of 10 counts as 1.
std::string InkOptionKeyword(const SettingChoices& choices) {
  const int32_t k = choices.blackInkType == 10 ? 1 : choices.blackInkType;
  std::string keyword;
  // The range is checked before the lookup. An empty result means no ink option, and both conflict
  // functions test for it before they compare.
  if (k < 0 || k >= kPpdOptionCount || GetOption1Keyword(choices.table, keyword, k) != 0) return {};
  return keyword;
}

// Every line of the PPD's constraint part, handed to visit; false when the PPD cannot be opened.
// The file is closed on every way out.
template <typename Visit>
bool ForEachConstraintPartLine(const CResourceFolder& folder, Visit visit) {
  const auto path = folder.MakeResourcePath(kResPpdFile, false);
  if (!path) return false;
  std::FILE* file = CResourceFolder::Open(*path, "r");
  if (!file) return false;
  // Declared after the null check, so the destructor always has an open file to close, even if
  // visit throws.
  struct CloseAtEnd {
    std::FILE* file;
    ~CloseAtEnd() { CResourceFolder::Close(file); }
  } closeAtEnd{file};
  char line[kPpdLineSize];
  // One buffer serves all lines, so visit must copy whatever it wants to keep beyond its own call.
  while (CResourceFolder::ReadLine(file, line, kPpdLineSize)) {
    if (std::strncmp(line, kProductInformation.data(), kProductInformation.size()) == 0) break;
    visit(std::string_view(line));
  }
  return true;
}

}  // namespace

// A group that cannot be read offers nothing. A page size count of 5 becomes 4, and a count of 0
// stays 0 instead of turning negative.
int32_t OfferedOptionCount(const UIGroup* table, int entry) {
  int32_t count = 0;
  if (GetGroupOptionCount(table, count, entry) != 0) return 0;
  count = std::clamp(count, 0, kPpdOptionCount);
  return entry == kPageSizeEntry ? std::max(count - 1, 0) : count;
}

// A host value of 3 gives index 2; 0 gives -1, which is outside the list and falls back to index
// 0.
int32_t SelectionFromHost(const UIGroup* table, int entry, int32_t hostValue) {
  const int32_t index = hostValue - 1;
  return index >= 0 && index < OfferedOptionCount(table, entry) ? index : 0;
}

// A constraint line holds two keyword and option pairs. For "*UIConstraints: *MediaType Film
// *ColorMode Mono", the walk over the entries notes the one whose group is *MediaType with Film
// selected and the one whose group is *ColorMode with Mono selected. Only when both are noted are
// both flagged; one match alone means nothing.
int32_t FindConflicts(const CResourceFolder& folder, const SettingChoices& choices, ConflictFlags& flags) {
  // Flags are gathered here and handed over at the end, so entries whose conflict is gone come
  // back false.
  ConflictFlags found{};
  std::string mediaKeyword;
  GetGroupKeyword(choices.table, mediaKeyword, kMediaTypeEntry);
  const std::string inkOption = InkOptionKeyword(choices);
  const bool opened = ForEachConstraintPartLine(folder, [&](std::string_view line) {
    if (line.substr(0, kConstraintTag.size()) != kConstraintTag) return;
    const auto words = Words(line.substr(kConstraintTag.size()));
    if (words.size() < 4) return;
    const std::string_view keyword1 = words[0], option1 = words[1], keyword2 = words[2], option2 = words[3];
    int noted[2];
    int notes = 0;
    std::string keyword;
    // Only the dialog's sixteen entries have a selection to compare.
    for (int d = 0; d < kSettingEntryCount && GetGroupKeyword(choices.table, keyword, d) == 0; ++d) {
      const std::string selected = SelectedKeyword(choices, d);
      if (keyword == keyword1 && selected == option1) noted[notes++] = d;
      // noted has two slots, and the test just above may have filled the second.
      if (notes < 2 && keyword == keyword2 && selected == option2) noted[notes++] = d;
      // The ink combination is no entry of the dialog; its conflict shows on the media type.
      if (keyword1 == kOption1 && !inkOption.empty() && inkOption == option1 && mediaKeyword == keyword2 &&
          SelectedKeyword(choices, kMediaTypeEntry) == option2) {
        found[kMediaTypeEntry] = true;
      }
      if (notes == 2) {
        found[static_cast<size_t>(noted[0])] = true;
        found[static_cast<size_t>(noted[1])] = true;
        return;
      }
    }
  });
  if (!opened) return -1;
  flags = found;
  return 0;
}

int32_t FindDropDownConflicts(const CResourceFolder& folder, const SettingChoices& choices, int entry,
                              std::vector<bool>& marks) {
  // Sized before the PPD is opened, so marks has one false per offered item even when the result
  // is -1.
  marks.assign(static_cast<size_t>(OfferedOptionCount(choices.table, entry)), false);
  std::string groupKeyword;
  if (GetGroupKeyword(choices.table, groupKeyword, entry) != 0) groupKeyword.clear();
  const std::string prefix = std::string(kConstraintTag) + " " + groupKeyword;
  const std::string inkOption = InkOptionKeyword(choices);
  const bool opened = ForEachConstraintPartLine(folder, [&](std::string_view line) {
    if (line.substr(0, prefix.size()) != prefix) return;
    const auto words = Words(line.substr(kConstraintTag.size()));
    if (words.size() < 4) return;
    // This reads a line in one direction, unlike FindConflicts: the second word is the option to
    // mark in the open list, and the last two words are the choice it clashes with.
    const std::string_view option1 = words[1], keyword2 = words[2], option2 = words[3];
    bool applies = false;
    std::string keyword;
    for (int j = 0; j < kSettingEntryCount && GetGroupKeyword(choices.table, keyword, j) == 0; ++j) {
      if (keyword == keyword2 && SelectedKeyword(choices, j) == option2) applies = true;
    }
    if (keyword2 == kOption1 && !inkOption.empty() && inkOption == option2) applies = true;
    if (!applies) return;
    // The line applies, so the item it names is marked whether or not it is selected. With Mono
    // current, the line "*MediaType Film *ColorMode Mono" marks Film in the media list.
    for (size_t item = 0; item < marks.size(); ++item) {
      std::string optionKeyword;
      if (GetOptionKeyword(choices.table, optionKeyword, entry, static_cast<int32_t>(item)) == 0 &&
          optionKeyword == option1) {
        marks[item] = true;
      }
    }
  });
  return opened ? 0 : -1;
}

int32_t SettingOkVerdict(int32_t copiesAnswer, const ConflictFlags& flags) {
  // Copies are checked first, so a count of 0 or 1000 is reported even when a conflict is flagged
  // too.
  if (copiesAnswer < kCopiesMin || copiesAnswer > kCopiesMax) return kStringCopies;
  if (std::find(flags.begin(), flags.end(), true) != flags.end()) return kStringConflict;
  return 0;
}

// Null is the normal answer for any id that is no paper edit; callers use it to sift focus events.
const PaperEdit* FindPaperEdit(int32_t editId) {
  for (const PaperEdit& edit : kPaperEdits) {
    if (edit.editId == editId) return &edit;
  }
  return nullptr;
}

int64_t ReadEditNumber(std::string_view text) {
  // The limit counts leading blanks and the sign as well as digits.
  text = text.substr(0, 19);
  size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  // Nineteen digits can pass what 64 bits hold; such a number is clamped anyway, so it saturates.
  constexpr int64_t kLimit = INT64_MAX / 10;
  int64_t value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    // Below kLimit one more digit always fits in 64 bits. At or above it the value becomes
    // INT64_MAX and stays there for the remaining digits; negating that still fits. Reading stops
    // at the first other character, so " -12mm" gives -12.
    value = value >= kLimit ? INT64_MAX : value * 10 + (text[at] - '0');
  }
  return negative ? -value : value;
}

int32_t ClampEdit(const PaperEdit& edit, std::string_view text) {
  // The clamp runs in 64 bits before the cast, so a huge number cannot wrap into the range. For
  // density "75" gives 50; empty text reads as 0, which thickness raises to 1.
  return static_cast<int32_t>(std::clamp<int64_t>(ReadEditNumber(text), edit.low, edit.high));
}

// The position falls as the byte rises, and byte 4 giving 4 is no sign of a direct copy: 6 gives
// 3. Results stay within the slider's 0 to kSuctionSteps.
int32_t SuctionPositionFromOption(int32_t optionByte) {
  switch (optionByte) {
    case 4:
      return 4;
    case 6:
      return 3;
    case 16:
      return 2;
    case 26:
      return 1;
    default:
      return 0;
  }
}

KeyVerdict PaperKeyVerdict(int32_t focusEditId, int32_t virtualKey, bool shiftDown) {
  constexpr int32_t kEnter = 13, kShift = 16, kSpace = 32, kMinus = 189;
  KeyVerdict verdict;
  // Any other key puts numbers-only back, so the edit is open for the minus key alone.
  if (focusEditId == 3000 || focusEditId == 3005) {
    // A numbers-only edit refuses the minus sign, so it opens up for that one key.
    verdict.style =
        virtualKey == kMinus && !shiftDown ? KeyVerdict::kAnyCharacters : KeyVerdict::kNumbersOnly;
  } else if (focusEditId == 3004 || focusEditId == 3006) {
    const bool letter = virtualKey >= 65 && virtualKey <= 90;
    const bool keypadOperator = virtualKey >= 106 && virtualKey <= 111;
    const bool punctuation =
        (virtualKey >= 186 && virtualKey <= 191) || (virtualKey >= 219 && virtualKey <= 222);
    const bool shiftedDigit = shiftDown && virtualKey >= 48 && virtualKey <= 57;
    // Plain digits and editing keys such as Backspace still pass. The main keyboard's minus, 189,
    // falls in the punctuation range and is swallowed, as these two edits have no negative values.
    verdict.swallow = letter || keypadOperator || punctuation || shiftedDigit || virtualKey == kShift ||
                      virtualKey == kSpace || virtualKey == 192 || virtualKey == 226;
  }
  // Applies whatever has the focus, and comes last so that it adds to the style chosen above.
  if (virtualKey == kEnter) {
    verdict.clampAll = true;
    verdict.swallow = true;  // Enter does not close the dialog
  }
  return verdict;
}

bool PaperDefaults(const CPrinterSettings& settings, int32_t media,
                   std::array<int32_t, kPaperValueCount>& out, int32_t& suctionPosition) {
  std::array<int16_t, 8> bytes{};
  for (int item = 0; item < 8; ++item) {
    // All eight bytes are fetched before out is touched, so a media without an entry leaves the
    // caller's values as they were.
    if (settings.GetOptionInfoByte(media, item, bytes[static_cast<size_t>(item)]) != 0) return false;
  }
  out.fill(0);
  for (int item = 0; item < 8; ++item) out[static_cast<size_t>(item)] = bytes[static_cast<size_t>(item)];
  suctionPosition = SuctionPositionFromOption(bytes[kPaperSuction]);
  // The stored value is the slider position negated: option byte 6 gives position 3 and value -3.
  // The caller gets the positive position separately.
  out[kPaperSuction] = -suctionPosition;
  return true;
}

std::vector<std::string> LocalizedList(const CResourceFolder& folder, int32_t table) {
  constexpr int32_t kMaxItems = 64;
  std::vector<std::string> items;
  std::string text;
  if (GetLocalizedString(folder, text, table, 1) != 0) return items;
  // Text that is no number, or a negative one, gives an empty list. A count of 3 reads strings 2,
  // 3 and 4, since string 1 is the count itself.
  const int64_t n = std::clamp<int64_t>(ReadEditNumber(text), 0, kMaxItems);
  for (int32_t i = 0; i < n; ++i) {
    std::string item;
    // A missing item keeps its place, so the list index stays the value's meaning.
    if (GetLocalizedString(folder, item, table, i + 2) != 0) item.clear();
    items.push_back(item);
  }
  return items;
}

std::string InkCombinationName(const UIGroup* table, int32_t blackInkType) {
  if (!table) return {};
  const UIGroup& group = table[0];
  const int32_t count = std::clamp(group.optionCount, 0, kPpdOptionCount);
  // The type is used as it stands: 10 looks up option 10 here, while InkOptionKeyword counts it as
  // 1.
  if (blackInkType < 0 || blackInkType >= count) return {};
  const char* text = group.options[blackInkType].translation;
  // strnlen stops at the field's size, so a name that fills the field without a terminator is
  // still read within bounds.
  return std::string(text, strnlen(text, kPpdNameSize));
}

InkChoicePlan PlanInkChoice(const UIGroup* table, bool printerAnswered, int32_t blackInkType) {
  InkChoicePlan plan;
  if (!table) return plan;
  if (printerAnswered) {
    // The only item sits at index 0 whatever its type, so the list index cannot serve as the value
    // to store; storeAtOpen carries the type instead.
    plan.mode = 1;
    plan.storeAtOpen = blackInkType;
    plan.items.push_back(InkCombinationName(table, blackInkType));
    return plan;
  }
  const int32_t count = std::clamp(table[0].optionCount, 0, kPpdOptionCount);
  // Item i is option i, and that index is what gets stored, so a nameless option must keep its
  // place as an empty item.
  for (int32_t i = 0; i < count; ++i) plan.items.push_back(InkCombinationName(table, i));
  return plan;
}

int32_t StoreInkCombination(uint32_t index) {
  RegKey key;
  int32_t result = CreateRegKey(kPrinterKey, key);
  // The value is written only when the key could be opened or created; the result is the code of
  // the first step that failed.
  if (result == 0) result = SetRegDword(key, kInkCombinationValue, index);
  CloseRegKey(key);
  return result;
}

// Both tables must hold kPpdGroupCount groups and must not overlap, since the texts are copied
// with memcpy.
void CopyOptionTable(const UIGroup* host, UIGroup* out) {
  const auto copyText = [](char* to, const char* from, size_t size) {
    // Copies the whole field without looking for a terminator, which the host's text may lack; a
    // text that fills its field loses its last character.
    std::memcpy(to, from, size);
    to[size - 1] = '\0';
  };
  for (int g = 0; g < kPpdGroupCount; ++g) {
    const UIGroup& from = host[g];
    UIGroup& to = out[g];
    copyText(to.keyword, from.keyword, sizeof to.keyword);
    copyText(to.translation, from.translation, sizeof to.translation);
    to.order = from.order;
    // Later loops run up to this count, so it must not exceed the options array.
    to.optionCount = std::clamp(from.optionCount, 0, kPpdOptionCount);
    for (int o = 0; o < kPpdOptionCount; ++o) {
      copyText(to.options[o].keyword, from.options[o].keyword, sizeof to.options[o].keyword);
      copyText(to.options[o].translation, from.options[o].translation, sizeof to.options[o].translation);
      copyText(to.options[o].code, from.options[o].code, sizeof to.options[o].code);
    }
  }
}

}  // namespace korvane
