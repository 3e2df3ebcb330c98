// Block 0: the text table that names, for each combination of screen, document type, media,
// sub type, resolution and dot depth, the profile, ink-ID table and dot-size block to read.
#include <array>
#include <cstring>
#include <string>

#include "imaging/type7/text_lines.h"
#include "imaging/type7/type7_context.h"

namespace korvane::imaging {
namespace {

// Picks the table row that matches the current job and stores its ids and names in the context.
// The text is read out of order: version and header first, then past the rows to the three name
// lists, then back to the rows. The lists have to come first because rows give screen, document
// type and media by name, while the context holds numbers; a name's position in its list is the
// number compared.
constexpr int32_t kMinVersion = 500;
constexpr size_t kMaxName = 32;
constexpr size_t kMaxRowName = 15;
constexpr size_t kMaxScreens = 12;
constexpr size_t kMaxMedia = 256;
constexpr size_t kMaxDocTypes = 12;

// The order must match kColumnNames, since a heading's index there is its Column value.
enum Column : int32_t {
  kOutBit,
  kInkSet,
  kCmm,
  kInk,
  kSmb,
  kHalftone,
  kMedia,
  kHRes,
  kVRes,
  kDocType,
  kSubType,
  kMicro,
  kColumns
};
constexpr const char* kColumnNames[kColumns] = {"OUT_BIT", "ink_set",  "CMM-ID",  "INK-ID",
                                                "SMB-ID",  "Halftone", "media",   "H-RES",
                                                "V-RES",   "DocType",  "subType", "Micro"};

// A name's index is its code, so the order of the list matters. For a repeated name the first
// index wins.
struct NameList {
  std::vector<std::string> names;
  int32_t Find(std::string_view name) const {
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return static_cast<int32_t>(i);
    return -1;
  }
};

bool ReadNames(const std::string& line, size_t limit, NameList& list, int32_t* base) {
  auto tokens = Tokens(line);
  size_t first = 0;
  if (base != nullptr) {
    *base = 0;
    // A leading token made only of digits is the code of the first name, not a name itself. For
    // "256 plain glossy", plain becomes 256 and glossy 257. Lists read without a base keep such a
    // token as a name.
    if (!tokens.empty() && tokens[0].find_first_not_of("0123456789") == std::string_view::npos) {
      ParseNumber(tokens[0], *base);
      first = 1;
    }
  }
  if (tokens.size() - first > limit) return false;
  for (size_t i = first; i < tokens.size(); ++i) {
    if (tokens[i].size() > kMaxName) return false;
    list.names.emplace_back(tokens[i]);
  }
  return true;
}

// The length is not checked here, so the caller has to limit the name first.
void CopyName(char (&out)[kNameChars], std::string_view name) {
  std::memset(out, 0, sizeof out);
  if (!name.empty()) std::memcpy(out, name.data(), name.size());
}

}  // namespace

int Clr7ReadSelectionTable(ByteSpan text, Type7ColourContext& c) {
  TextLines lines(text, true);
  std::string line;

  // The version line is the first that holds "//".
  size_t mark = std::string::npos;
  while (mark == std::string::npos) {
    if (!lines.Next(line)) return kImgBadData;
    mark = line.find("//");
  }
  const std::string_view after = std::string_view(line).substr(mark + 2);
  int32_t version = 0;
  ParseNumber(after.substr(0, after.find(' ')), version);
  if (version < kMinVersion) return kImgBadData;
  c.selectionVersion = version;

  // The line after the version line is read and dropped; the second one holds the headings.
  if (!lines.Next(line) || !lines.Next(line)) return kImgBadData;
  std::array<int32_t, kColumns> column;
  column.fill(-1);
  const auto header = Tokens(line);
  for (size_t i = 0; i < header.size(); ++i) {
    for (int32_t k = 0; k < kColumns; ++k) {
      if (header[i] == kColumnNames[k] || (k == kSmb && header[i] == "cSMB-ID"))
        column[k] = static_cast<int32_t>(i);
    }
  }
  // An ink_set heading beyond the first column is accepted only directly after OUT_BIT. In the
  // first column it passes, but the rows' ink set is then read as empty.
  if (column[kInkSet] > 0 && column[kInkSet] != column[kOutBit] + 1) return kImgBadData;
  // Without a CMM-ID heading, the profile number is taken from the first column.
  if (column[kCmm] < 0) column[kCmm] = 0;
  // Remembered so that the rows can be read once the name lists below them are known.
  const size_t rowsAt = lines.position();

  // The name lists follow the line that closes the rows.
  do {
    if (!lines.Next(line)) return kImgBadData;
  } while (line.find("//") == std::string::npos);
  NameList screens, media, docTypes;
  int32_t mediaBase = 0;
  std::string names;
  if (lines.Next(names) && !ReadNames(names, kMaxScreens, screens, nullptr)) return kImgBadData;
  if (lines.Next(names) && !ReadNames(names, kMaxMedia, media, &mediaBase)) return kImgBadData;
  if (lines.Next(names) && !ReadNames(names, kMaxDocTypes, docTypes, nullptr)) return kImgBadData;

  lines.Seek(rowsAt);
  while (lines.Next(line)) {
    if (line.find("//") != std::string::npos) return kImgBadData;  // no row matched
    const auto tokens = Tokens(line);
    const auto token = [&](int32_t k) -> std::string_view {
      return column[k] >= 0 && static_cast<size_t>(column[k]) < tokens.size()
                 ? tokens[static_cast<size_t>(column[k])]
                 : std::string_view();
    };
    // An absent column reads as 0.
    const auto number = [&](int32_t k, int32_t& v) {
      v = 0;
      const std::string_view t = token(k);
      return t.empty() || ParseNumber(t, v);
    };
    // An empty or absent name gives 0, but a name missing from its list fails the whole read, even
    // if the row would not have matched.
    const auto position = [&](int32_t k, const NameList& list, int32_t& v) {
      v = 0;
      const std::string_view t = token(k);
      if (t.empty()) return true;
      v = list.Find(t);
      return v >= 0;
    };
    int32_t cmm, ink, smb, hres, vres, sub, outBit, screen, doc, medium;
    if (!number(kCmm, cmm) || !number(kInk, ink) || !number(kSmb, smb) || !number(kHRes, hres) ||
        !number(kVRes, vres) || !number(kSubType, sub) || !number(kOutBit, outBit))
      return kImgBadData;
    if (!position(kHalftone, screens, screen) || !position(kDocType, docTypes, doc) ||
        !position(kMedia, media, medium))
      return kImgBadData;
    // The base is added only when the row names a medium; without one the code stays 0.
    if (!token(kMedia).empty()) medium += mediaBase;
    const std::string_view inkSet = column[kInkSet] == 0 ? std::string_view() : token(kInkSet);
    const std::string_view micro = token(kMicro);
    if (inkSet.size() > kMaxRowName || micro.size() > kMaxRowName) return kImgBadData;

    const bool match = screen == c.band.screenMode && doc == c.documentType && medium == c.mediaCode &&
                       sub == c.subType && hres == c.band.resolutionX && vres == c.band.resolutionY &&
                       outBit == c.band.outBit;
    if (!match) continue;
    c.cmmId = cmm;
    c.inkId = ink;
    c.smbId = smb;
    CopyName(c.inkSetName, inkSet);
    CopyName(c.microName, micro);
    // A row without a profile is kept only until a later matching row names one.
    if (cmm > 0) return kImgOk;
  }
  return kImgBadData;
}

}  // namespace korvane::imaging
