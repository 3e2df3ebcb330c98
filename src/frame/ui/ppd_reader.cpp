/*
 * Reads a PPD into the caller's array of groups and answers lookups in it. ParsePPDFile walks the
 * text once as a small state machine, splitting keywords from translations and cutting names and
 * codes to their fixed fields. BuildHiddenGroupList fills a list that lives as long as the
 * process, and VisibleGroup uses it to turn a visible index into a table index for the accessors.
 * Build the list before those lookups: while it is empty, visible and table indexes are the same.
 * The table has to start zeroed, because an unused slot answers -1 only through its empty text.
 */
#include "frame/ui/ppd_reader.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frame/services/file_services.h"
#include "frame/services/language.h"
#include "frame/services/memory.h"
#include "frame/services/resource_folder.h"

namespace korvane {
namespace {

// The module-wide list of keywords hidden from the setting dialog, in the PPD's group order.
std::vector<std::string>& HiddenGroups() {
  static std::vector<std::string> hidden;
  return hidden;
}

// Copies into a fixed field, cut to fit with its terminator.
template <size_t N>
void CopyField(char (&field)[N], std::string_view text) {
  // One byte stays free for the terminator, so a 64-byte name holds at most 63 bytes of text.
  const size_t n = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

bool BeginsWith(std::string_view line, std::string_view prefix) {
  // substr stops at the end of the line, so a line shorter than the prefix simply compares
  // unequal.
  return line.substr(0, prefix.size()) == prefix;
}

struct SplitLine {
  std::string keyword;
  std::string translation;
  bool hasTranslation = false;
};

// "*OpenUI *Key/Translation: Type" and "*Key Option/Translation:" share one shape: a first word, the
// part up to ':', split at '/'.
SplitLine SplitUiLine(std::string_view line) {
  // For "*OpenUI *PageSize/Paper Size: PickOne" the first loop stops at index 7 and the second at
  // 8; the part before the colon is then split into "*PageSize" and "Paper Size".
  size_t at = 0;
  while (at < line.size() && line[at] != ' ' && line[at] != ':') ++at;  // the first word
  while (at < line.size() && (line[at] == ' ' || line[at] == ':')) ++at;
  const size_t colon = line.find(':', at);
  const std::string_view part =
      line.substr(at, colon == std::string_view::npos ? std::string_view::npos : colon - at);
  SplitLine out;
  const size_t slash = part.find('/');
  out.keyword = std::string(part.substr(0, slash));
  if (slash != std::string_view::npos) {
    out.translation = std::string(part.substr(slash + 1));
    out.hasTranslation = true;
  }
  return out;
}

// The group that visible index names, or -1.
int VisibleGroup(const UIGroup* table, int32_t visibleIndex) {
  if (!table || visibleIndex < 0) return -1;
  const auto& hidden = HiddenGroups();
  // Each step passes once through the hidden names, so they must stand in the table's order. With
  // groups *A, *B, *C, *D and hidden *B, *C, visible index 1 skips two groups and gives 3; with
  // the list reversed it would stop at *C. Names match as prefixes. Empty slots after the last
  // parsed group count as visible, and their empty keywords make the accessors answer -1.
  int group = 0;
  for (int32_t step = 0; group < kPpdGroupCount; ++step) {
    for (const std::string& name : hidden) {
      if (group < kPpdGroupCount && std::strncmp(table[group].keyword, name.c_str(), name.size()) == 0)
        ++group;
    }
    if (group >= kPpdGroupCount) return -1;
    if (step == visibleIndex) return group;
    ++group;
  }
  return -1;
}

int32_t Answer(const char* text, std::string& out) {
  out = text;
  return out.empty() ? -1 : 0;
}

}  // namespace

std::string DecodeHexEscapes(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // The whole "<hh>" must lie inside the text; otherwise the "<" is copied as it stands. "<41>"
    // gives 4 * 16 + 1 = 65, the letter A.
    if (text[i] == '<' && i + 3 < text.size() && text[i + 3] == '>') {
      const uint8_t high = HexDigitValue(text[i + 1]);
      const uint8_t low = HexDigitValue(text[i + 2]);
      out += static_cast<char>(high * 16 + low);
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

// A group runs from "*OpenUI" through "*OrderDependency" to its options, and each option's value
// lasts until a line starting with "*End". Both -1 answers come before the first write, so the
// table is then untouched.
int32_t ParsePPDFile(const CResourceFolder& folder, UIGroup* table) {
  const auto path = folder.MakeResourcePath(kResPpdFile, false);
  if (!path) return -1;
  FileAccessHandle file = FileAccessOpen(*path);
  if (!file) return -1;
  // Closed however the reading ends, a string that cannot grow included.
  struct CloseAtEnd {
    FileAccessHandle file;
    ~CloseAtEnd() { FileAccessClose(file); }
  } closeAtEnd{file};

  enum class Phase { kOutside, kBeforeOrder, kOptions, kValue };
  Phase phase = Phase::kOutside;
  int group = 0;
  int resolutionGroup = -1;
  int qualityGroup = -1;
  int pageSizeGroup = 0;
  int32_t count = 0;
  std::string value;
  char buffer[kPpdLineSize];
  while (FileAccessReadLine(file, buffer, sizeof buffer)) {
    const std::string_view line(buffer);
    if (phase == Phase::kOutside) {
      // Groups beyond the table's capacity are passed over here, which also keeps table[group]
      // below in range.
      if (!BeginsWith(line, "*OpenUI") || group >= kPpdGroupCount) continue;
      const SplitLine split = SplitUiLine(line);
      count = 0;
      if (BeginsWith(split.keyword, "*Resolution")) resolutionGroup = group;
      if (BeginsWith(split.keyword, "*RKQuality")) qualityGroup = group;
      if (BeginsWith(split.keyword, "*PageSize")) pageSizeGroup = group;
      CopyField(table[group].keyword, split.keyword);
      CopyField(table[group].translation,
                split.hasTranslation ? DecodeHexEscapes(split.translation) : split.keyword);
      phase = Phase::kBeforeOrder;
      continue;
    }
    UIGroup& current = table[group];
    // "*CloseUI" ends the group in whatever phase it is. The count is stored only here, so a group
    // the file never closes keeps the 0 of the cleared table.
    if (BeginsWith(line, "*CloseUI")) {
      current.optionCount = count;
      ++group;
      phase = Phase::kOutside;
      continue;
    }
    switch (phase) {
      case Phase::kBeforeOrder:
        if (BeginsWith(line, "*OrderDependency")) {
          const size_t space = line.find(' ');
          // atoi stops at the first character that is not part of the number: "*OrderDependency:
          // 10 AnySetup" gives 10, and text without a number gives 0.
          current.order =
              space == std::string_view::npos ? 0 : std::atoi(std::string(line.substr(space + 1)).c_str());
          phase = Phase::kOptions;
        }
        break;
      case Phase::kOptions: {
        const size_t keywordLength = std::strlen(current.keyword);
        // The match starts at the first character of the line, so "*DefaultPageSize" is not taken
        // for an option of "*PageSize".
        if (keywordLength == 0 || line.substr(0, keywordLength) != current.keyword) break;
        if (count >= kPpdOptionCount) break;  // a group holds 50 options; further ones are dropped
        const SplitLine split = SplitUiLine(line);
        UIOption& option = current.options[count];
        CopyField(option.keyword, split.keyword);
        CopyField(option.translation,
                  split.hasTranslation ? DecodeHexEscapes(split.translation) : split.keyword);
        phase = Phase::kValue;
        break;
      }
      case Phase::kValue:
        if (BeginsWith(line, "*End")) {
          if (!value.empty()) {
            // The value starts with the newline put before its first line, and the code ends
            // before the next quote. The lines "abc" and a lone quote therefore give a newline,
            // "abc" and another newline.
            const size_t start = value.find_first_not_of('"');
            const std::string_view rest =
                start == std::string::npos ? std::string_view() : std::string_view(value).substr(start);
            CopyField(current.options[count].code, rest.substr(0, rest.find('"')));
            value.clear();
          }
          ++count;
          phase = Phase::kOptions;
        } else if (value.size() < kPpdCodeSize - 1) {
          // The size is tested before the append, so the text may pass the limit by one line;
          // CopyField makes the final cut.
          value += '\n';
          value += line;
        }
        break;
      default:
        break;
    }
  }

  // When both groups exist, the quality options overwrite the resolution options slot by slot. The
  // resolution group keeps its own keyword and its own option count.
  if (resolutionGroup >= 0 && qualityGroup >= 0) {
    for (int32_t i = 0; i < table[qualityGroup].optionCount; ++i) {
      table[resolutionGroup].options[i] = table[qualityGroup].options[i];
    }
  }
  // One more page size is appended from the language strings if a slot is free. A string that
  // cannot be read leaves its field as it was, and the entry is counted all the same.
  UIGroup& pages = table[pageSizeGroup];
  if (pages.optionCount < kPpdOptionCount) {
    UIOption& custom = pages.options[pages.optionCount];
    std::string text;
    if (GetLanguageString(text, 806) == 0) CopyField(custom.translation, text);
    if (GetLanguageString(text, 807) == 0) CopyField(custom.keyword, text);
    if (GetLanguageString(text, 808) == 0) CopyField(custom.code, text);
    ++pages.optionCount;
  }
  return 0;
}

void BuildHiddenGroupList(const CResourceFolder& folder) {
  auto& hidden = HiddenGroups();
  hidden.clear();
  std::string text;
  for (int32_t n = 1; n <= kHiddenGroupCount && folder.ReadQuotedString(text, kHiddenGroupTable, n) == 0;
       ++n) {
    // Only the text before the first underscore is kept. It is cut to 63 bytes because a longer
    // name could never match a keyword cut to the same length by CopyField.
    const std::string entry = text.substr(0, std::min<size_t>(text.find('_'), kPpdNameSize - 1));
    if (entry.empty()) break;  // the list ends at its first empty entry
    hidden.push_back(entry);
  }
}

// An index that names no group leaves out unchanged, unlike the option accessors, which clear it
// first.
int32_t GetGroupKeyword(const UIGroup* table, std::string& out, int32_t visibleIndex) {
  const int group = VisibleGroup(table, visibleIndex);
  if (group < 0) return -1;
  return Answer(table[group].keyword, out);
}

int32_t GetGroupTranslation(const UIGroup* table, std::string& out, int32_t visibleIndex) {
  const int group = VisibleGroup(table, visibleIndex);
  if (group < 0) return -1;
  return Answer(table[group].translation, out);
}

// A group without options answers -1, just like an index that names no group.
int32_t GetGroupOptionCount(const UIGroup* table, int32_t& count, int32_t visibleIndex) {
  const int group = VisibleGroup(table, visibleIndex);
  count = group < 0 ? 0 : table[group].optionCount;
  return count == 0 ? -1 : 0;
}

int32_t GetOptionKeyword(const UIGroup* table, std::string& out, int32_t visibleIndex, int32_t optionIndex) {
  out.clear();
  const int group = VisibleGroup(table, visibleIndex);
  // The index is checked against the capacity, not against optionCount; an empty slot still
  // answers -1 through Answer.
  if (group < 0 || optionIndex < 0 || optionIndex >= kPpdOptionCount) return -1;
  return Answer(table[group].options[optionIndex].keyword, out);
}

int32_t GetOptionTranslation(const UIGroup* table, std::string& out, int32_t visibleIndex,
                             int32_t optionIndex) {
  out.clear();
  const int group = VisibleGroup(table, visibleIndex);
  if (group < 0 || optionIndex < 0 || optionIndex >= kPpdOptionCount) return -1;
  return Answer(table[group].options[optionIndex].translation, out);
}

// Searches the table itself rather than the visible groups, so it finds the group even when it is
// hidden.
int32_t GetOption1Keyword(const UIGroup* table, std::string& out, int32_t optionIndex) {
  out.clear();
  if (!table || optionIndex < 0 || optionIndex >= kPpdOptionCount) return -1;
  for (int group = 0; group < kPpdGroupCount; ++group) {
    if (BeginsWith(table[group].keyword, "*Option1"))
      return Answer(table[group].options[optionIndex].keyword, out);
  }
  return -1;
}

int32_t GetPageSizeName(const UIGroup* table, int32_t optionIndex, std::string& out) {
  std::string keyword;
  // The loop ends when VisibleGroup runs out of groups. A hidden "*PageSize" is never reached and
  // gives -1, with out unchanged.
  for (int32_t visible = 0; VisibleGroup(table, visible) >= 0; ++visible) {
    if (GetGroupKeyword(table, keyword, visible) == 0 && keyword == "*PageSize") {
      return GetOptionTranslation(table, out, visible, optionIndex);
    }
  }
  return -1;
}

}  // namespace korvane
