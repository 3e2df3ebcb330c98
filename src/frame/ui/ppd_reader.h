// The printer's options from its own PPD file, read into a table of UI groups, and the accessors
// that address groups by a visible index which skips the groups hidden from the setting dialog
// (string table 1000).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvane {

class CResourceFolder;

inline constexpr int kPpdGroupCount = 25;
inline constexpr int kPpdOptionCount = 50;
inline constexpr int kPpdNameSize = 64;
inline constexpr int kPpdCodeSize = 256;
inline constexpr int kPpdLineSize = 512;
inline constexpr int kHiddenGroupCount = 10;
inline constexpr int32_t kHiddenGroupTable = 1000;

struct UIOption {
  char keyword[kPpdNameSize];
  char translation[kPpdNameSize];
  char code[kPpdCodeSize];
};

struct UIGroup {
  char keyword[kPpdNameSize];  // with its asterisk, e.g. "*PageSize"
  char translation[kPpdNameSize];
  int32_t order;
  int32_t optionCount;
  UIOption options[kPpdOptionCount];
};

// Fills the table (cleared by the caller): 0, or -1 when the PPD cannot be opened.
int32_t ParsePPDFile(const CResourceFolder& folder, UIGroup* table);
// Rebuilds the module-wide hidden-group list from string table 1000.
void BuildHiddenGroupList(const CResourceFolder& folder);
// Each "<" two characters ">" becomes the byte those two give in hexadecimal.
std::string DecodeHexEscapes(std::string_view text);

// 0, or -1 (see each).
int32_t GetGroupKeyword(const UIGroup* table, std::string& out, int32_t visibleIndex);
int32_t GetGroupTranslation(const UIGroup* table, std::string& out, int32_t visibleIndex);
int32_t GetGroupOptionCount(const UIGroup* table, int32_t& count, int32_t visibleIndex);
int32_t GetOptionKeyword(const UIGroup* table, std::string& out, int32_t visibleIndex, int32_t optionIndex);
int32_t GetOptionTranslation(const UIGroup* table, std::string& out, int32_t visibleIndex,
                             int32_t optionIndex);
int32_t GetOption1Keyword(const UIGroup* table, std::string& out, int32_t optionIndex);

// The translation of option optionIndex of the visible "*PageSize" group: 0, or -1.
int32_t GetPageSizeName(const UIGroup* table, int32_t optionIndex, std::string& out);

}  // namespace korvane
