/*
 * Reads the inputs of the ink-ID correction into an IdCorrContext: the printer's ID strings, the
 * channel map, and the IDs the colour tables were made for. IdStringRead comes first, because its
 * key selects the map record and its rows are what the ID data is matched with. The ID data is a
 * short byte table or a text of elements, told apart by the first byte; the text goes through a
 * cursor and a parser that copies the rows for this job's mode into the context. A matching
 * color_cnv element regroups both sides last. Malformed input fails the whole read.
 */
#include "imaging/colour0/id_data.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "imaging/common/result_codes.h"

namespace korvane::imaging {
namespace {

constexpr uint8_t kEntryEnd = 0xFE;
constexpr uint8_t kListEnd = 0xFF;

// The correction parameters of a legacy table's parameter set, and of any ic_data text before
// its keywords change them.
struct ParameterSet {
  int32_t step, ncRange, lowest, rankUpper, rankLower;
};
// In each set, equal IDs land on the middle rank, (50 - lowest) / step: 10 of 20 here, 18 of 36 in
// kSet2, 25 of 50 in kSet3.
constexpr ParameterSet kSet1 = {2, 3, 30, 20, 0};
constexpr ParameterSet kSet2 = {1, 0, 32, 36, 0};
constexpr ParameterSet kSet3 = {1, 0, 25, 50, 0};

void Apply(IdCorrContext& context, const ParameterSet& set) {
  context.step = set.step;
  context.ncRange = set.ncRange;
  context.lowest = set.lowest;
  context.rankUpper = set.rankUpper;
  context.rankLower = set.rankLower;
}

// A cursor over the ic_data text. Bytes up to 0x20 are blanks; past the end reads as 0.
class Text {
 public:
  explicit Text(ByteSpan bytes, size_t start) : bytes_(bytes), at_(start) {}
  uint8_t Peek(size_t k = 0) const { return at_ + k < bytes_.size() ? bytes_[at_ + k] : 0; }
  bool AtEnd() const { return at_ >= bytes_.size(); }
  void Skip(size_t k) { at_ = std::min(bytes_.size(), at_ + k); }
  void SkipBlanks() {
    while (!AtEnd() && Peek() <= 0x20) ++at_;
  }
  // Moves on a full match and otherwise stays put, so callers can test for an optional part.
  bool Expect(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
      if (at_ + i >= bytes_.size() || bytes_[at_ + i] != static_cast<uint8_t>(text[i])) return false;
    }
    at_ += text.size();
    return true;
  }
  bool StartsWith(std::string_view text) const {
    for (size_t i = 0; i < text.size(); ++i) {
      if (Peek(i) != static_cast<uint8_t>(text[i])) return false;
    }
    return true;
  }
  // An element name: a first byte of 0x41 or more, then digits and bytes above 0x41.
  bool Name(std::string_view& name, size_t limit) {
    const size_t start = at_;
    if (AtEnd() || Peek() < 0x41) return false;
    ++at_;
    while (!AtEnd() && ((Peek() >= '0' && Peek() <= '9') || Peek() > 0x41)) ++at_;
    name = View(start);
    return name.size() <= limit;
  }
  // A run of one to ten decimal digits.
  bool Number(int32_t& value) {
    const size_t start = at_;
    int64_t v = 0;
    while (!AtEnd() && Peek() >= '0' && Peek() <= '9') {
      // Past the int32 range the run is refused anyway; a long run of digits must not overflow.
      if (v <= INT32_MAX) v = v * 10 + (Peek() - '0');
      ++at_;
    }
    const size_t digits = at_ - start;
    if (digits == 0 || digits > 10 || v > INT32_MAX) return false;
    value = static_cast<int32_t>(v);
    return true;
  }
  // A token of the mode block: "&" and "<" stand alone, anything else runs to a blank.
  std::string_view Token() {
    // An empty token means the text has ended. "&" and "<" also cut a token short, so "n1&" gives
    // "n1" and then "&".
    SkipBlanks();
    const size_t start = at_;
    if (Peek() == '&' || Peek() == '<') {
      ++at_;
      return View(start);
    }
    while (!AtEnd() && Peek() > 0x20 && Peek() != '&' && Peek() != '<') ++at_;
    return View(start);
  }
  template <typename Pred>
  std::string_view Run(Pred pred) {
    const size_t start = at_;
    while (!AtEnd() && pred(Peek())) ++at_;
    return View(start);
  }
  void SkipTo(uint8_t c) {
    while (!AtEnd() && Peek() != c) ++at_;
  }
  size_t position() const { return at_; }
  void Seek(size_t at) { at_ = at; }

 private:
  std::string_view View(size_t start) const {
    // Points into the block's own bytes, so no view may outlive the block.
    return {reinterpret_cast<const char*>(bytes_.data()) + start, at_ - start};
  }
  ByteSpan bytes_;
  size_t at_;
};

bool ParseNumber(std::string_view token, int32_t& value) {
  if (token.empty() || token.size() > 10) return false;
  int64_t v = 0;
  for (const char c : token) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v > INT32_MAX) return false;
  value = static_cast<int32_t>(v);
  return true;
}

struct Parser {
  IdCorrContext& context;
  const char* inkSetName;
  // ApplyItem copies out of these rows at once, so the id elements must precede the mode element
  // in the text.
  IdRows dataRaw{};  // the rows of the "id" elements, before a mode picks from them
};

bool ReadVersion(Text& text) {
  // Only the one known version string passes; anything else counts as empty.
  if (text.StartsWith("\"10_0")) text.Skip(7);
  // True even for an unknown value: it is left unread, and the ">" that ReadElement expects next
  // is then missing.
  return true;
}

// Takes "row:v-v-v", with rows from 0 to 3, while mode payloads name them from 1. "1:50-52-48"
// fills the second row and makes rowCount at least 2.
bool ReadId(Parser& p, Text& text) {
  int32_t row = 0;
  if (!text.Number(row) || row > 3 || !text.Expect(":")) return false;
  int32_t count = 0;
  do {
    int32_t value = 0;
    if (count == kIdMaxValues || !text.Number(value)) return false;
    p.dataRaw.values[row][count++] = value;
  } while (text.Expect("-"));
  // The count of the last id element read is the one ApplyPayload uses for all rows.
  p.context.lastIdCount = count;
  p.dataRaw.rowCount = std::max(p.dataRaw.rowCount, row + 1);
  return true;
}

// After the ink system and name come the groups: in "0,3:1" group 0 joins IDs 0 and 3 and group 1
// is ID 1 alone. An empty name fits any ink set.
bool ReadColourConversion(Parser& p, Text& text) {
  int32_t inkSystem = 0;
  if (!text.Number(inkSystem) || !text.Expect(":")) return false;
  // The ink-set name: letters and digits, possibly none.
  const std::string_view name = text.Run([](uint8_t c) { return c >= 0x41 || (c >= '0' && c <= '9'); });
  if (!text.Expect("::")) return false;
  const std::string_view inkSet(p.inkSetName, strnlen(p.inkSetName, 16));
  if (inkSystem != p.context.inkSystem || (!name.empty() && name != inkSet)) {
    text.SkipTo('>');  // another ink system's or ink set's regrouping
    return true;
  }
  if (p.context.colourConvMatched != 0) return false;  // a second match is a contradiction
  p.context.colourConvMatched = 1;
  int32_t group = 0;
  while (true) {
    if (group == kIdMaxValues) return false;
    int32_t a = 0;
    // 19 is a limit of the text form; Regroup later checks each index against the printer's ID
    // count.
    if (!text.Number(a) || a > 19) return false;
    int32_t b = kIdNoGroup;
    if (text.Expect(",") && (!text.Number(b) || b > 19)) return false;
    p.context.groups[group][0] = static_cast<uint8_t>(a);
    p.context.groups[group][1] = static_cast<uint8_t>(b);
    ++group;
    if (text.Peek() == '>') return true;
    if (!text.Expect(":")) return false;
  }
}

// One item of a mode payload: a letter and a 1-based row, applied to item k's rows.
bool ApplyItem(Parser& p, std::string_view token, Text& text, int32_t k, int32_t len) {
  if (token.empty()) return false;
  const char kind = token[0];
  int32_t row = 0;
  // The row number may touch the letter or stand as a token of its own: "a2" and "a 2" mean the
  // same.
  if (token.size() > 1) {
    if (!ParseNumber(token.substr(1), row)) return false;
  } else if (!ParseNumber(text.Token(), row)) {
    return false;
  }
  IdCorrContext& c = p.context;
  // The row has to exist on both sides: list.rowCount is the printer's number of strings and idRow
  // the count the text declares.
  if (row < 1 || row > c.idRow || row > c.list.rowCount || row > kIdMaxRows) return false;
  const int32_t* sources[2] = {c.list.values[row - 1], p.dataRaw.values[row - 1]};
  int32_t* targets[2] = {c.printer.values[k], c.data.values[k]};
  for (int which = 0; which < 2; ++which) {
    int32_t values[kIdMaxValues];
    std::copy_n(sources[which], kIdMaxValues, values);
    int32_t sum = 0;
    for (int32_t i = 0; i < len; ++i) sum += values[i];
    if (kind == 'a' && len > 0) {
      // Shifted so that the row's mean is 50.
      const int32_t shift = (len / 2 + 50 * len - sum) / len;
      for (int32_t i = 0; i < len; ++i) values[i] += shift;
    } else if (kind == 'm' && len > 0) {
      // Scaled about 50 by the row's distance from it.
      const int32_t a = (sum - 50 * len) / len;
      for (int32_t i = 0; i < len; ++i) values[i] = ((values[i] - a + 50) * (a + 100) + 50) / 100 - 50;
    } else if (kind != 'n' && kind != 'a' && kind != 'm') {
      // 'n' takes the row as it is. With len 0, 'a' and 'm' come through this branch too and pass
      // unchanged, so an unknown letter is all that fails.
      return false;
    }
    std::copy_n(values, kIdMaxValues, targets[which]);
  }
  return true;
}

bool ApplyPayload(Parser& p, Text& text) {
  IdCorrContext& c = p.context;
  const std::string_view kind = text.Token();
  int32_t items = 0;
  if (kind == "single") {
    c.mode = kIdModeSingle;
    items = 1;
  } else if (kind == "dual") {
    c.mode = kIdModeDual;
    items = 3;
  } else if (kind == "smbrate") {
    c.mode = kIdModeSmbRate;
    items = 1;
  } else {
    return false;
  }
  // Limited by both sides, so IDs missing on either are not compared.
  const int32_t len = std::min(c.lastIdCount, c.list.length);
  c.printer.length = c.data.length = len;
  c.printer.rowCount = c.data.rowCount = items;
  for (int32_t k = 0; k < items; ++k) {
    if (!ApplyItem(p, text.Token(), text, k, len)) return false;
  }
  if (c.mode == kIdModeSmbRate) {
    for (int32_t& factor : c.smbRate) {
      if (!ParseNumber(text.Token(), factor)) return false;
    }
  }
  return true;
}

// The mode block: sub-key names, then alternatives "&" values payload; the first alternative
// whose values fit this job is taken.
bool ReadMode(Parser& p, Text& text) {
  std::string_view keys[6];
  int32_t keyCount = 0;
  // "h_res v_res mode & 600 600 single n1 & * * single a1" names two keys, then two alternatives.
  // A 600 by 600 job takes row 1 unchanged; any other takes it shifted to mean 50.
  while (true) {
    const std::string_view key = text.Token();
    if (key == "mode") break;
    if (key.empty() || key == "<" || key == "&" || key.size() > 20 || keyCount == 6) return false;
    keys[keyCount++] = key;
  }
  std::string_view token = text.Token();
  while (token == "&") {
    bool match = true;
    for (int32_t i = 0; i < keyCount; ++i) {
      const std::string_view value = text.Token();
      if (value.empty() || value == "<" || value == "&") return false;
      if (value == "*") continue;
      int32_t number = 0;
      const bool isNumber = ParseNumber(value, number);
      // Keys other than h_res and v_res have their value read to keep the position but do not
      // affect the match.
      if (keys[i] == "h_res") match = match && isNumber && number == p.context.resolutionX;
      if (keys[i] == "v_res") match = match && isNumber && number == p.context.resolutionY;
    }
    if (match) {
      if (!ApplyPayload(p, text)) return false;
      // Passes over the remaining alternatives to the "<" where ReadElement expects the closing
      // tag.
      text.SkipTo('<');
      return true;
    }
    do {
      token = text.Token();
    } while (!token.empty() && token != "&" && token != "<");
  }
  return false;  // no alternative for this job
}

bool ReadNumberInto(Text& text, int32_t& field) {
  return text.Number(field);
}

// Reads one element after its "<"; false makes the whole text unusable.
bool ReadElement(Parser& p, Text& text) {
  if (text.Peek() == '!') {  // a comment
    text.SkipTo('>');
    return text.Expect(">");
  }
  text.SkipBlanks();
  std::string_view name;
  if (!text.Name(name, 40)) return false;
  text.SkipBlanks();
  IdCorrContext& c = p.context;
  // mode has content and a closing tag; the other elements are "<name=value>".
  if (name == "mode") {
    if (!text.Expect(">") || !ReadMode(p, text) || !text.Expect("</")) return false;
    text.SkipBlanks();
    std::string_view closing;
    if (!text.Name(closing, 40) || closing != name) return false;
    text.SkipBlanks();
    return text.Expect(">");
  }
  if (!text.Expect("=")) return false;
  bool ok = false;
  if (name == "version") {
    ok = ReadVersion(text);
  } else if (name == "ink_num") {
    ok = ReadNumberInto(text, c.inkNum);
    c.data.length = c.inkNum;
  } else if (name == "id_row") {
    ok = ReadNumberInto(text, c.idRow);
  } else if (name == "id") {
    ok = ReadId(p, text);
  } else if (name == "color_cnv") {
    ok = ReadColourConversion(p, text);
  } else if (name == "default_id_step") {
    ok = ReadNumberInto(text, c.step);
  } else if (name == "default_id_lowest_value") {
    ok = ReadNumberInto(text, c.lowest);
  } else if (name == "default_rank_lower_limmt") {
    ok = ReadNumberInto(text, c.rankLower);
  } else if (name == "default_rank_upper_limmt") {
    ok = ReadNumberInto(text, c.rankUpper);
  } else if (name == "default_nc_range") {
    ok = ReadNumberInto(text, c.ncRange);
  }
  if (!ok) return false;
  text.SkipBlanks();
  return text.Expect(">");
}

bool ReadTagName(Text& text, bool closing, std::string_view expected) {
  if (!text.Expect(closing ? "</" : "<")) return false;
  text.SkipBlanks();
  std::string_view name;
  if (!text.Name(name, 40) || name != expected) return false;
  text.SkipBlanks();
  return text.Expect(">");
}

int ReadIcDataText(Parser& p, ByteSpan block) {
  Text text(block, 0);
  if (!text.Expect("zzzz")) return kImgBadData;
  text.SkipBlanks();
  if (!ReadTagName(text, false, "ic_data")) return kImgBadData;
  while (true) {
    text.SkipBlanks();
    // Tested before Expect("<"), which would consume the start of the closing tag. A text that
    // ends early fails that Expect, so the loop stops.
    if (text.StartsWith("</")) break;
    if (!text.Expect("<") || !ReadElement(p, text)) return kImgBadData;
  }
  if (!ReadTagName(text, true, "ic_data")) return kImgBadData;
  return kImgOk;
}

// The legacy ID table: an optional parameter-set byte, then one ID per colour channel.
int ReadLegacy(IdCorrContext& c, ByteSpan block, int32_t lutChannels) {
  ByteReader in(block);
  const uint8_t first = in.U8At(0);
  size_t at = 0;
  ParameterSet set = kSet1;
  // A first byte from 30 to 70 is already the first ID, so the IDs start at 0; otherwise it
  // selects the set and they start at 1. Bytes 2, 50, 52 mean kSet2 with IDs 50 and 52.
  if (first < 30 || first > 70) {
    set = first == 2 ? kSet2 : first == 3 ? kSet3 : kSet1;
    at = 1;
  }
  Apply(c, set);
  const int32_t count = std::min(lutChannels == 8 ? 7 : lutChannels, kIdMaxValues);
  for (int32_t i = 0; i < count; ++i) c.data.values[0][i] = in.U8At(at + static_cast<size_t>(i));
  if (in.Overran() || count < 0) return kImgBadData;
  c.data.length = count;
  c.data.rowCount = 1;
  c.lastIdCount = count;
  c.mode = kIdModeSingle;
  std::copy_n(c.list.values[0], kIdMaxValues, c.printer.values[0]);
  c.printer.length = c.list.length;
  c.printer.rowCount = 1;
  return kImgOk;
}

// After a matching "color_cnv": channel g of every row becomes its group's ID, or the mean of two.
int Regroup(IdCorrContext& c) {
  int32_t count = 0;
  while (count < kIdMaxValues && c.groups[count][0] != kIdNoGroup) {
    for (const uint8_t index : c.groups[count]) {
      if (index != kIdNoGroup && index >= c.list.length) return kImgBadData;
    }
    ++count;
  }
  for (IdRows* rows : {&c.printer, &c.data}) {
    for (int32_t r = 0; r < std::min(rows->rowCount, kIdMaxRows); ++r) {
      // Built aside, because a later group can need an ID that writing in place would have
      // replaced.
      int32_t regrouped[kIdMaxValues] = {};
      for (int32_t g = 0; g < count; ++g) {
        const uint8_t a = c.groups[g][0];
        const uint8_t b = c.groups[g][1];
        // Rounds down: 51 and 54 give 52.
        regrouped[g] = b == kIdNoGroup ? rows->values[r][a] : (rows->values[r][a] + rows->values[r][b]) >> 1;
      }
      std::copy_n(regrouped, kIdMaxValues, rows->values[r]);
    }
    rows->length = count;
  }
  // The IDs now stand in channel order, so the map from the block no longer applies.
  for (int i = 0; i < kIdMaxValues; ++i) c.channelMap[i] = static_cast<uint8_t>(i);
  return kImgOk;
}

}  // namespace

// Returns 1 for success and 0 otherwise. A row is "CW:", a key byte, the IDs and 0xFE. context can
// be half filled after a 0; CreateInkId reads into a probe and drops it then.
int IdStringRead(IdCorrContext& context, const ByteSpan* strings) {
  if (strings == nullptr) return 0;
  ByteReader in(*strings);
  size_t at = 0;
  int32_t rows = 0;
  int32_t length = -1;
  while (in.U8At(at) != kListEnd) {
    if (in.Overran() || rows == kIdMaxRows || in.U8At(at) != 'C' || in.U8At(at + 1) != 'W' ||
        in.U8At(at + 2) != ':') {
      return 0;
    }
    const uint8_t key = in.U8At(at + 3);
    if (rows > 0 && key != context.key) return 0;
    context.key = key;
    at += 4;
    int32_t count = 0;
    for (uint8_t v = in.U8At(at); v != kEntryEnd; v = in.U8At(at)) {
      // An ID of 0x80 or more is refused, which also catches a list end inside an unfinished row.
      if (in.Overran() || v >= 0x80 || count == kIdMaxValues) return 0;
      context.list.values[rows][count++] = v;
      ++at;
    }
    ++at;
    if (length >= 0 && count != length) return 0;
    length = count;
    ++rows;
  }
  if (in.Overran() || rows == 0 || length <= 0) return 0;
  context.list.length = length;
  context.list.rowCount = rows;
  return 1;
}

int IcMapRead(uint8_t (&map)[kIdMaxValues], ByteSpan block, uint8_t key) {
  // A key without a record keeps this identity map and still counts as success; a short record
  // leaves the entries behind it as they are here.
  for (int i = 0; i < kIdMaxValues; ++i) map[i] = static_cast<uint8_t>(i);
  ByteReader in(block);
  size_t at = 0;
  while (in.U8At(at) != kListEnd) {
    if (in.Overran()) return 0;
    const uint8_t recordKey = in.U8At(at++);
    uint8_t bytes[kIdMaxValues];
    int count = 0;
    for (uint8_t v = in.U8At(at); v != kEntryEnd; v = in.U8At(at)) {
      if (in.Overran() || count == kIdMaxValues) return 0;
      bytes[count++] = v;
      ++at;
    }
    ++at;
    if (recordKey == key) {
      std::copy_n(bytes, count, map);
      return 1;
    }
  }
  return in.Overran() ? 0 : 1;
}

int IdCorrReadIcData(IdCorrContext& context, ByteSpan block, int32_t lutChannels, const char* inkSetName) {
  ByteReader in(block);
  const uint8_t first = in.U8At(0);
  if (in.Overran()) return kImgBadData;
  // Has to precede the parsing: Regroup finds the end of the group list by the first entry still
  // holding this marker.
  for (auto& group : context.groups) group[0] = group[1] = kIdNoGroup;
  int code = kImgOk;
  // Bytes up to 9 select a parameter set and 30 to 70 are IDs; any other block is tried as text
  // and fails unless it begins with "zzzz".
  if (first <= 9 || (first >= 30 && first <= 70)) {
    code = ReadLegacy(context, block, lutChannels);
  } else {
    Apply(context, kSet1);
    Parser parser{context, inkSetName};
    code = ReadIcDataText(parser, block);
    if (code == kImgOk) {
      // The data rows that no mode payload took stay as the "id" elements gave them.
      for (int32_t r = context.data.rowCount; r < kIdMaxRows; ++r) {
        std::copy_n(parser.dataRaw.values[r], kIdMaxValues, context.data.values[r]);
      }
    }
  }
  if (code != kImgOk) return code;
  // Comes last, because regrouping works on the rows the mode has already picked.
  return context.colourConvMatched != 0 ? Regroup(context) : kImgOk;
}

}  // namespace korvane::imaging
