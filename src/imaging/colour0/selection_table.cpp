// The selection table: block 0 of colour type 0, a text table of which colour table and which
// further blocks serve each combination of screen, document type, media, mode, resolution and
// output bits.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "imaging/colour0/type0_context.h"
#include "imaging/common/result_codes.h"

namespace korvane::imaging {
namespace {

// Parses the whole table into rows and name lists before comparing anything with the job's
// settings, because rows refer to halftones, media and documents by name and the lists that number
// those names come after the rows. All reading goes through one shared position, so the order of
// the read calls mirrors the layout of the text. The version at the top decides the row form, the
// checks on the header and which trailing parts exist. The context is written only after parsing
// has succeeded, and the last matching row decides the selection.
constexpr int kMaxRows = 300;
constexpr int kMaxHalftoneNames = 30;
constexpr int kMaxDocumentNames = 12;
constexpr int kMaxMediaNames = 256;
constexpr size_t kShortName = 11;
constexpr size_t kMediaName = 49;
// Fifteen characters plus the terminator make the 16 bytes that are copied whole into the
// context's ink set and micro names.
constexpr size_t kLongName = 15;
constexpr int kMaxClutOffsets = 3;

// Text of at most N characters plus a terminator. Set refuses a longer string and keeps the old
// text instead of cutting it, so two names that differ only near the end cannot become equal.
template <size_t N>
struct Name {
  char text[N + 1];
  bool Set(std::string_view s) {
    if (s.size() > N) return false;
    std::memcpy(text, s.data(), s.size());
    text[s.size()] = 0;
    return true;
  }
  std::string_view view() const { return text; }
};

// One table row. Both row readers fill every field except the three index fields, which get their
// values after parsing, once the name lists are known. A column that the row's form lacks holds
// -1, or an empty string for a name.
struct SelectionRow {
  int32_t mainLut;
  int32_t firstHalftone;
  int32_t halftoneIndex;
  Name<kShortName> halftoneName;
  int32_t documentIndex;
  Name<kShortName> documentName;
  int32_t mediaIndex;
  Name<kMediaName> mediaName;
  int32_t modeNumber;
  int32_t resolutionX;
  int32_t resolutionY;
  int32_t outBit;
  int32_t clut1, clut2, clutGamma;
  int32_t correctionOffset;
  int32_t cSmbId, mSmbId;
  int32_t colourValue, monoValue;
  Name<kLongName> inkSetName;
  int32_t smbId, bSmbId;
  int32_t upper, lower, left, right;
  Name<kLongName> microName;
};

// The lists that turn a row's names into numbers: a name's position in its list is what the job's
// settings are compared with. For media, mediaBase is added to the position.
struct NameLists {
  Name<kShortName> halftone[kMaxHalftoneNames];
  int halftoneCount;
  Name<kShortName> document[kMaxDocumentNames];
  int documentCount;
  Name<kMediaName> media[kMaxMediaNames];
  int mediaCount;
  int32_t mediaBase;
};

// SkipBreaks passes CR and LF but not 0 or 0x1A, so at either of those two the reader stays put
// and every further token is empty.
bool IsLineEnd(uint8_t c) {
  return c == '\r' || c == '\n' || c == 0 || c == 0x1A;
}

// The table's text primitives, sharing one reading position. The end of the block reads as a NUL,
// which ends every line for good.
class TableText {
 public:
  explicit TableText(ByteSpan block) : text_(block) {}

  uint8_t At(size_t i) const { return i < text_.size() ? text_[i] : 0; }

  // Skips to just behind the first "//"; false when there is none.
  bool SkipToSlashes() {
    for (size_t i = pos_; i + 1 < text_.size(); ++i) {
      if (text_[i] == '/' && text_[i + 1] == '/') {
        pos_ = i + 2;
        return true;
      }
    }
    // Without a "//" the position moves to the end, so later reads find nothing.
    pos_ = text_.size();
    return false;
  }
  uint8_t Peek() const { return At(pos_); }

  // The line reader: the characters up to the line's end, "@" read as a blank; then every CR and
  // LF that follows, so blank lines vanish.
  std::string_view ReadLine(char (&buffer)[512]) {
    size_t n = 0;
    while (!IsLineEnd(At(pos_))) {
      // Characters beyond the buffer are dropped but still passed over, so an overlong line is cut
      // without its rest being read as the next line.
      if (n < sizeof buffer) buffer[n++] = At(pos_) == '@' ? ' ' : static_cast<char>(At(pos_));
      ++pos_;
    }
    SkipBreaks();
    // The view lies in the caller's buffer and has no terminator. The next ReadLine into the same
    // buffer overwrites it.
    return {buffer, n};
  }
  void SkipLine() {
    while (!IsLineEnd(At(pos_))) ++pos_;
    SkipBreaks();
  }

  // The token reader: empty at a line's end (which it does not pass). A token followed directly
  // by "@" starts a comment that runs to the end of the line and takes the line breaks with it.
  std::string_view Token() {
    while (At(pos_) == ' ' || At(pos_) == '\t') ++pos_;
    const size_t start = pos_;
    while (!IsTokenEnd(At(pos_))) ++pos_;
    // The view lies in the block itself, so a token stays usable while later ones are read.
    const std::string_view token(reinterpret_cast<const char*>(text_.data()) + std::min(start, text_.size()),
                                 std::min(pos_, text_.size()) - std::min(start, text_.size()));
    if (At(pos_) == '@') SkipLine();
    return token;
  }

 private:
  static bool IsTokenEnd(uint8_t c) { return c == ' ' || c == '\t' || c == '@' || IsLineEnd(c); }
  void SkipBreaks() {
    while (pos_ < text_.size() && (text_[pos_] == '\r' || text_[pos_] == '\n')) ++pos_;
  }

  ByteSpan text_;
  size_t pos_ = 0;
};

// A "-" anywhere makes the value negative; every other character counts as a digit, checked or not.
int32_t TokenValue(std::string_view token) {
  // Unsigned arithmetic makes an overlong number wrap instead of overflowing a signed integer.
  uint32_t value = 0;
  bool negative = false;
  for (const char c : token) {
    if (c == '-') {
      negative = true;
    } else {
      // "-12" and "12-" both give -12. "1.5" gives 85: the dot counts as -2, so 1 becomes 10 - 2 =
      // 8, and then 8 * 10 + 5.
      value = value * 10 + static_cast<uint32_t>(static_cast<uint8_t>(c) - 48);
    }
  }
  return static_cast<int32_t>(negative ? 0u - value : value);
}

// A column missing at the end of a line reads as 0, because the token is empty and the reader does
// not move on to the next line.
int32_t NextValue(TableText& text) {
  return TokenValue(text.Token());
}

// Searches the whole list without stopping, so the last of several equal names wins. The answer is
// none when the name is not listed.
template <size_t N, size_t M>
int32_t LastPosition(const Name<N> (&list)[M], int count, std::string_view name, int32_t none) {
  int32_t found = none;
  for (int i = 0; i < count; ++i) {
    if (list[i].view() == name) found = i;
  }
  return found;
}

// Positions of the header columns that the rows depend on; -1 when absent.
struct HeaderColumns {
  int outBit = -1, inkSet = -1, micro = -1, smb = -1, bSmb = -1, cSmb = -1, mSmb = -1;
  int upper = -1, lower = -1, left = -1, right = -1;
};

// Numbers the header's names from 0, separated by blanks or tabs. ReadLine has already turned "@"
// into a blank, so it separates names here too. The result holds only positions, so the line
// buffer may be reused afterwards.
HeaderColumns FindColumns(std::string_view header) {
  HeaderColumns c;
  int position = 0;
  size_t i = 0;
  while (i < header.size()) {
    while (i < header.size() && (header[i] == ' ' || header[i] == '\t')) ++i;
    if (i >= header.size()) break;
    const size_t start = i;
    while (i < header.size() && header[i] != ' ' && header[i] != '\t') ++i;
    const std::string_view name = header.substr(start, i - start);
    const std::pair<std::string_view, int*> columns[] = {
        {"OUT_BIT", &c.outBit}, {"ink_set", &c.inkSet}, {"Micro", &c.micro},  {"SMB-ID", &c.smb},
        {"bSMB-ID", &c.bSmb},   {"cSMB-ID", &c.cSmb},   {"mSMB-ID", &c.mSmb}, {"upper", &c.upper},
        {"lower", &c.lower},    {"left", &c.left},      {"right", &c.right}};
    for (const auto& [column, slot] : columns) {
      // A repeated column name keeps its first position.
      if (name == column && *slot < 0) *slot = position;
    }
    ++position;
  }
  return c;
}

// ReadNewRow takes most columns in a fixed order without looking at their positions, so this check
// has to reject headers whose order differs. Before 510 the SMB-ID and bSMB-ID columns must be
// absent. From 510 on, either the cSMB-ID and mSMB-ID pair or the longer form with the four extra
// columns is required.
bool HeaderIsValid(const HeaderColumns& c, int32_t version) {
  if (c.inkSet >= 0 && c.inkSet != c.outBit + 1) return false;
  if (version < 510) return c.smb < 0 && c.bSmb < 0;
  const bool oldForm = c.smb < 0 && c.bSmb < 0 && c.cSmb >= 0 && c.mSmb == c.cSmb + 1;
  // For example, OUT_BIT at 14, ink_set at 15 and upper, lower, left and right at 16 to 19 pass.
  // Without ink_set, upper must be at 15.
  const bool newForm = c.smb >= 0 && c.bSmb == c.smb + 1 && c.lower == c.upper + 1 && c.left == c.lower + 1 &&
                       c.right == c.left + 1 && c.upper >= 0 &&
                       (c.upper == c.outBit + 1 || (c.inkSet >= 0 && c.upper == c.inkSet + 1));
  return oldForm || newForm;
}

// What the table says apart from its rows and lists. The version stays 200 when the text gives
// none.
struct Parsed {
  int32_t version = 200;
  int32_t defaultDocument = 0;
  // Numbered from 1: element 0 stays 0, and so does each offset the table does not give.
  int32_t clutOffsets[4] = {0, 0, 0, 0};
  int rowCount = 0;
};

// The columns both row forms share: the halftone, medium, resolution, document and mode a row is for.
int ReadRowChoice(TableText& text, SelectionRow& row) {
  row.firstHalftone = NextValue(text);
  if (!row.halftoneName.Set(text.Token()) || !row.mediaName.Set(text.Token())) return kImgBadData;
  row.resolutionX = NextValue(text);
  row.resolutionY = NextValue(text);
  if (!row.documentName.Set(text.Token())) return kImgBadData;
  row.modeNumber = NextValue(text);
  row.outBit = NextValue(text);
  return kImgOk;
}

// Reads a row of a version below 500. The caller has already taken the first token to see whether
// the rows have ended, so it is passed in.
int ReadOldRow(TableText& text, SelectionRow& row, std::string_view first) {
  row.mainLut = TokenValue(first);
  if (ReadRowChoice(text, row) != kImgOk) return kImgBadData;
  // The old form lacks these columns. The -1 in the three clut fields makes the engine skip those
  // blocks.
  row.clut1 = row.clut2 = row.clutGamma = row.correctionOffset = -1;
  row.cSmbId = row.mSmbId = row.colourValue = row.monoValue = -1;
  row.smbId = row.bSmbId = row.upper = row.lower = row.left = row.right = -1;
  row.inkSetName.Set("");
  row.microName.Set("");
  text.SkipLine();
  return kImgOk;
}

// Reads a row of version 500 or later. Apart from the micro name, which is found by its header
// position, the columns are taken strictly in sequence.
int ReadNewRow(TableText& text, SelectionRow& row, std::string_view first, const HeaderColumns& columns,
               int32_t version) {
  row.mainLut = TokenValue(first);
  row.clut1 = NextValue(text);
  row.clut2 = NextValue(text);
  row.clutGamma = NextValue(text);
  row.correctionOffset = NextValue(text);
  const bool smbForm = version >= 510 && columns.smb >= 0 && columns.bSmb >= 0;
  // The two tokens must be read in this order, and in both forms, since they occupy the same two
  // columns whichever pair they belong to.
  const int32_t a = NextValue(text), b = NextValue(text);
  row.smbId = smbForm ? a : -1;
  row.bSmbId = smbForm ? b : -1;
  row.cSmbId = smbForm ? -1 : a;
  row.mSmbId = smbForm ? -1 : b;
  if (ReadRowChoice(text, row) != kImgOk) return kImgBadData;
  // Tokens 0 to 14 have been read by now: the main table number, four clut and correction values,
  // the ID pair and the eight shared columns. The counter follows the header positions from here
  // on.
  int column = 15;
  row.inkSetName.Set("");
  if (columns.inkSet >= 0) {
    // An ink set column is accepted only above version 500; at exactly 500 it makes the table
    // malformed.
    if (version <= 500 || !row.inkSetName.Set(text.Token())) return kImgBadData;
    ++column;
  }
  row.upper = row.lower = row.left = row.right = -1;
  if (smbForm) {
    row.upper = NextValue(text);
    row.lower = NextValue(text);
    row.left = NextValue(text);
    row.right = NextValue(text);
    column += 4;
  }
  row.microName.Set("");
  // Nine columns are passed over whatever they hold, and the one at the header's Micro position is
  // kept. With ink_set and the four extra columns present they are 20 to 28; with neither they are
  // 15 to 23.
  for (int i = 0; i < 9; ++i, ++column) {
    const std::string_view token = text.Token();
    if (column == columns.micro && !row.microName.Set(token)) return kImgBadData;
  }
  row.colourValue = NextValue(text);
  row.monoValue = NextValue(text);
  text.SkipLine();
  return kImgOk;
}

// Reads one list line: names until an empty token, then on to the next line.
template <size_t N, size_t M>
int ReadList(TableText& text, Name<N> (&list)[M], int& count, int32_t* mediaBase) {
  count = 0;
  std::string_view token = text.Token();
  // The media line may start with a number to be added to every position. A first token that does
  // not begin with "P" is taken as that number, so a list without one must start with a name
  // beginning with "P".
  if (mediaBase != nullptr && !token.empty() && token[0] != 'P') {
    *mediaBase = TokenValue(token);
    token = text.Token();
  }
  for (; !token.empty(); token = text.Token()) {
    if (count >= static_cast<int>(M) || !list[count].Set(token)) return kImgBadData;
    ++count;
  }
  text.SkipLine();
  return kImgOk;
}

// Reads the parts in the order they stand in the text: version, heading lines, rows, three lists,
// default document and, above version 400, the clut offsets. Any malformed part ends the parse
// with kImgBadData.
int ParseTable(TableText& text, SelectionRow* rows, NameLists& lists, Parsed& parsed) {
  if (!text.SkipToSlashes()) return kImgBadData;
  // The digit must follow the slashes directly; a blank there compares below '3' and leaves the
  // version at 200.
  if (text.Peek() >= '3') parsed.version = TokenValue(text.Token());
  const int32_t version = parsed.version;
  char line[512];
  text.ReadLine(line);
  text.ReadLine(line);
  HeaderColumns columns;
  if (version >= 500) {
    columns = FindColumns(text.ReadLine(line));
    if (!HeaderIsValid(columns, version)) return kImgBadData;
  }

  for (;;) {
    const std::string_view first = text.Token();
    // A token starting with "/" ends the rows, and the rest of its line is dropped below.
    if (!first.empty() && first[0] == '/') break;
    if (first.empty() && (text.Peek() == 0 || text.Peek() == 0x1A)) return kImgBadData;  // rows never end
    if (parsed.rowCount >= kMaxRows) return kImgBadData;
    SelectionRow& row = rows[parsed.rowCount];
    const int result =
        version < 500 ? ReadOldRow(text, row, first) : ReadNewRow(text, row, first, columns, version);
    if (result != kImgOk) return result;
    // Folds 0 into -1, so that a row without a halftone block has a single value for it.
    if (row.firstHalftone == 0) row.firstHalftone = -1;
    ++parsed.rowCount;
  }
  text.SkipLine();

  lists.mediaBase = 0;
  if (int r = ReadList(text, lists.halftone, lists.halftoneCount, nullptr); r != kImgOk) return r;
  if (int r = ReadList(text, lists.media, lists.mediaCount, &lists.mediaBase); r != kImgOk) return r;
  if (int r = ReadList(text, lists.document, lists.documentCount, nullptr); r != kImgOk) return r;

  const std::string_view defaultName = text.Token();
  text.SkipLine();
  // A name starting with "CA", a version up to 300 and a name missing from the document list all
  // leave the default at 0.
  if (!(defaultName.size() >= 2 && defaultName.substr(0, 2) == "CA")) {
    if (version <= 300) {
      parsed.defaultDocument = 0;
    } else {
      parsed.defaultDocument =
          LastPosition(lists.document, lists.documentCount, defaultName, parsed.defaultDocument);
    }
  }

  if (version > 400) {
    std::string_view token = text.Token();
    // One heading line may stand before the count.
    if (token.size() >= 2 && token.substr(0, 2) == "//") {
      text.SkipLine();
      token = text.Token();
    }
    const int32_t count = TokenValue(token);
    if (count < 0 || count > kMaxClutOffsets) return kImgBadData;
    for (int32_t i = 1; i <= count; ++i) {
      const std::string_view value = text.Token();
      if (value.empty()) return kImgBadData;
      parsed.clutOffsets[i] = TokenValue(value);
    }
    // The line must hold exactly as many values as its count says, so a surplus value is an error
    // just like a missing one.
    if (!text.Token().empty()) return kImgBadData;
  }
  return kImgOk;
}

}  // namespace

// An answer of 0 with outError at kImgOk means that the table was well formed but no row gave a
// main table number; the caller must check outError first.
int32_t Clr0ReadSelectionTable(Type0ColourContext& context, ByteSpan block, int& outError) {
  outError = kImgOk;
  ImgBuffer rowArea, listArea;
  if (int r = rowArea.Allocate(int64_t{sizeof(SelectionRow)} * kMaxRows, false); r != kImgOk) {
    outError = r;
    return 0;
  }
  if (int r = listArea.Allocate(sizeof(NameLists), true); r != kImgOk) {
    outError = r;
    return 0;
  }
  SelectionRow* rows = rowArea.As<SelectionRow>();
  NameLists& lists = *listArea.As<NameLists>();
  TableText text(block);
  Parsed parsed;
  if (const int r = ParseTable(text, rows, lists, parsed); r != kImgOk) {
    outError = r;
    return 0;
  }

  const int32_t version = parsed.version;
  context.selectionVersion = static_cast<int16_t>(version);
  context.defaultDocumentIndex = static_cast<int16_t>(parsed.defaultDocument);
  for (int i = 0; i < 4; ++i) context.clutOffsets[i] = parsed.clutOffsets[i];
  if (context.info != nullptr) {
    context.info->selectionVersion = version;
    if (version < 500) {
      context.info->smbId = -1;
      context.info->secondColourOrMono = 1;
    }
  }

  const bool gray = context.band.pixelLayout == kLayoutGray;
  // Gray jobs ignore the context's document index and use the table's default document, or 0 up to
  // version 300.
  const int32_t document = gray ? (version > 300 ? parsed.defaultDocument : 0) : context.documentIndex;
  int32_t mainLut = 0;
  // The loop does not stop at a match, so a later matching row replaces the numbers of an earlier
  // one.
  for (int i = 0; i < parsed.rowCount; ++i) {
    SelectionRow& row = rows[i];
    row.halftoneIndex = LastPosition(lists.halftone, lists.halftoneCount, row.halftoneName.view(), 0);
    // With a base of 100, the name at position 3 becomes 103. A name missing from the list counts
    // as position 0 and becomes 100.
    row.mediaIndex = lists.mediaBase + LastPosition(lists.media, lists.mediaCount, row.mediaName.view(), 0);
    row.documentIndex = LastPosition(lists.document, lists.documentCount, row.documentName.view(), 0);
    const bool matches =
        row.halftoneIndex == context.band.screenMode && row.documentIndex == document &&
        row.mediaIndex == context.create.mediaCode && row.modeNumber == context.create.modeNumber &&
        row.resolutionX == context.band.resolutionX && row.resolutionY == context.band.resolutionY &&
        (version < 300 || row.outBit == context.band.outBit);
    if (!matches) continue;
    mainLut = row.mainLut;
    context.mainLutNumber = row.mainLut;
    context.firstHalftoneBlock = row.firstHalftone;
    context.correctionOffset = row.correctionOffset;
    context.clut1 = row.clut1;
    context.clut2 = row.clut2;
    context.clutGamma = row.clutGamma;
    // Rows without an SMB-ID fall back to the pair of separate IDs, the mSMB-ID for gray and the
    // cSMB-ID for colour, and the five other values are set to -1.
    if (version >= 510 && row.smbId != -1) {
      context.smbId = row.smbId;
      context.bSmbId = row.bSmbId;
      context.upper = row.upper;
      context.lower = row.lower;
      context.left = row.left;
      context.right = row.right;
    } else {
      context.smbId = gray ? row.mSmbId : row.cSmbId;
      context.bSmbId = context.upper = context.lower = context.left = context.right = -1;
    }
    context.secondColourOrMono = gray ? row.monoValue : row.colourValue;
    // An empty name is not copied, so the context keeps what it held.
    if (!row.inkSetName.view().empty()) std::memcpy(context.inkSetName, row.inkSetName.text, 16);
    if (!row.microName.view().empty()) std::memcpy(context.microName, row.microName.text, 16);
  }

  // Both areas are released even if the first release fails; the first failure is the one
  // reported, and it turns the answer into 0.
  const int released = rowArea.Release();
  const int listReleased = listArea.Release();
  outError = released != kImgOk ? released : listReleased;
  return outError == kImgOk ? mainLut : 0;
}

}  // namespace korvane::imaging
