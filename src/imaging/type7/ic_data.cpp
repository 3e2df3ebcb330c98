// Block 990, the ic_data text: the reference ink IDs the ink table was made for, which reference
// each ink is judged by, the correction limits, and per resolution how the references are read.
#include <cstring>
#include <string>
#include <string_view>

#include "imaging/type7/text_lines.h"
#include "imaging/type7/type7_context.h"

namespace korvane::imaging {
namespace {

constexpr size_t kMaxLine = 127;
// ReadIdRow takes its row as an array of 20 and relies on this limit, so the two must change
// together.
constexpr int32_t kMaxInks = 20;
constexpr int32_t kMaxIdRows = 3;
constexpr int32_t kMaxPairValue = 20;
// The name is copied without a further size check, so this must stay below the size of
// ic.inkSetName for a zero to remain at its end.
constexpr size_t kMaxCnvName = 19;

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (const char ch : s)
    if (ch < '0' || ch > '9') return false;
  return true;
}

// Signs, blanks and empty tokens are refused before ParseNumber sees them, so only plain digit
// strings are converted.
bool Digits(std::string_view s, int32_t& value) {
  return AllDigits(s) && ParseNumber(s, value);
}

// Reads the text forward one line per call, which fixes the order of the fields. Clr7ReadIcData
// uses lines_ directly to step back over a line it has read too far.
class IcReader {
 public:
  explicit IcReader(ByteSpan text) : lines_(text, false) {}

  // The next line; false at the end of the text, at a blank line and for one too long to hold.
  bool Next(std::string& line) { return lines_.Next(line) && !line.empty() && line.size() <= kMaxLine; }

  // "<key=digits>".
  bool Key(const char* key, int32_t& value) {
    std::string line;
    if (!Next(line)) return false;
    const std::string head = std::string("<") + key + "=";
    if (line.compare(0, head.size(), head) != 0) return false;
    // The number ends at the first closing bracket; whatever follows it on the line is ignored.
    const size_t close = line.find('>', head.size());
    if (close == std::string::npos) return false;
    return Digits(std::string_view(line).substr(head.size(), close - head.size()), value);
  }

  TextLines lines_;
};

// "<id=k:v-v-...-v>" with exactly n values.
bool ReadIdRow(const std::string& line, int32_t k, int32_t n, int32_t (&row)[20]) {
  constexpr std::string_view kHead = "<id=";
  if (line.size() < kHead.size() + 3 || line.compare(0, kHead.size(), kHead) != 0) return false;
  if (line[kHead.size()] != static_cast<char>('0' + k) || line[kHead.size() + 1] != ':') return false;
  const size_t close = line.find('>', kHead.size() + 2);
  if (close == std::string::npos) return false;
  std::string_view values = std::string_view(line).substr(kHead.size() + 2, close - kHead.size() - 2);
  int32_t count = 0;
  while (true) {
    const size_t dash = values.find('-');
    const std::string_view token = values.substr(0, dash);
    // The count is tested before the write, so a surplus value is refused, not stored. With n = 3,
    // 4-5-6 fills the row, 4-5 fails on the final count and 4-5- fails on its empty last token.
    if (count >= n || !Digits(token, row[count])) return false;
    ++count;
    if (dash == std::string_view::npos) break;
    values.remove_prefix(dash + 1);
  }
  return count == n;
}

bool NameChar(char ch, bool first) {
  const bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
  return first ? letter : letter || (ch >= '0' && ch <= '9') || ch == '_';
}

// kSkip means the line is for another ink system or ink set and the search goes on; kBad ends the
// whole read.
enum class Cnv { kSkip, kMatch, kBad };

// "<color_cnv=D:[name]::pairs>"; the ink system is judged first, then the name, then the pairs.
Cnv ReadColorCnv(std::string_view line, const Type7ColourContext& c, IcDataRecord& ic) {
  constexpr std::string_view kHead = "<color_cnv=";
  line.remove_prefix(kHead.size());
  if (line.size() < 2 || line[0] < '0' || line[0] > '9' || line[1] != ':') return Cnv::kBad;
  const int32_t system = line[0] - '0';
  // A line for another system is left here with its rest unread, so a malformed name or pair list
  // in it does not fail the text.
  if (system != c.band.inkSystem) return Cnv::kSkip;
  line.remove_prefix(2);
  const size_t sep = line.find("::");
  if (sep == std::string_view::npos) return Cnv::kBad;
  const std::string_view name = line.substr(0, sep);
  if (name.size() > kMaxCnvName) return Cnv::kBad;
  for (size_t i = 0; i < name.size(); ++i)
    if (!NameChar(name[i], i == 0)) return Cnv::kBad;
  // strnlen stops at kNameChars should the name have no closing zero. An empty name on either side
  // matches any name.
  const std::string_view rowName(c.inkSetName, strnlen(c.inkSetName, kNameChars));
  if (!name.empty() && !rowName.empty() && name != rowName) return Cnv::kSkip;

  std::string_view pairs = line.substr(sep + 2);
  if (pairs.empty() || pairs.back() != '>') return Cnv::kBad;
  pairs.remove_suffix(1);
  int32_t first[kMaxInks];
  int32_t second[kMaxInks];
  int32_t count = 0;
  while (true) {
    const size_t colon = pairs.find(':');
    const std::string_view item = pairs.substr(0, colon);
    if (count >= kMaxInks) return Cnv::kBad;
    const size_t comma = item.find(',');
    int32_t a = 0;
    int32_t b = 0;
    if (!Digits(item.substr(0, comma), a)) return Cnv::kBad;
    // An item without a comma uses its one number twice: 3,5:7 gives the pairs 3,5 and 7,7.
    b = a;
    if (comma != std::string_view::npos && !Digits(item.substr(comma + 1), b)) return Cnv::kBad;
    if (a > kMaxPairValue || b > kMaxPairValue) return Cnv::kBad;
    first[count] = a;
    second[count] = b;
    ++count;
    if (colon == std::string_view::npos) break;
    pairs.remove_prefix(colon + 1);
  }
  // The record is written only once the whole line has passed, so a bad or skipped line leaves it
  // as it was.
  if (count != ic.inkCount) return Cnv::kBad;
  std::memset(ic.inkSetName, 0, sizeof ic.inkSetName);
  if (!name.empty()) std::memcpy(ic.inkSetName, name.data(), name.size());
  ic.inkSystem = system;
  for (int32_t j = 0; j < count; ++j) ic.cnvFirst[j] = first[j], ic.cnvSecond[j] = second[j];
  return Cnv::kMatch;
}

bool ReadLetter(std::string_view token, char& letter) {
  if (token.empty() || (token[0] != 'a' && token[0] != 'm' && token[0] != 'n')) return false;
  letter = token[0];
  return true;
}

// One mode line: 0 when it does not apply to the job's resolutions, 1 when it matched, -1 bad.
int ReadModeLine(const std::string& line, const Type7ColourContext& c, IcDataRecord& ic) {
  const auto t = Tokens(line);
  if (t.size() < 3) return -1;
  int32_t res[2];
  for (int k = 0; k < 2; ++k) {
    // An asterisk is held as kClr7UnsetValue, which fits any job resolution and is stored in
    // modeResolution as it is.
    if (t[static_cast<size_t>(k)] == "*")
      res[k] = kClr7UnsetValue;
    else if (!Digits(t[static_cast<size_t>(k)], res[k]))
      return -1;
  }
  if ((res[0] != kClr7UnsetValue && res[0] != c.band.resolutionX) ||
      (res[1] != kClr7UnsetValue && res[1] != c.band.resolutionY))
    return 0;
  int32_t kind = 0;
  size_t references = 1;
  size_t rates = 0;
  if (t[2] == "single") {
    kind = 0;
  } else if (t[2] == "dual") {
    kind = 1;
    references = 3;
  } else if (t[2] == "smbrate") {
    kind = 2;
    rates = 3;
  } else {
    return -1;
  }
  // Three leading tokens, a letter and a row per reference, the rates and the closing ampersand: 6
  // tokens for single, 10 for dual, 9 for smbrate.
  const size_t want = 3 + 2 * references + rates + 1;
  if (t.size() != want || t.back() != "&") return -1;
  size_t at = 3;
  for (size_t r = 0; r < references; ++r, at += 2) {
    if (!ReadLetter(t[at], ic.letters[r]) || !Digits(t[at + 1], ic.rows[r])) return -1;
  }
  for (size_t r = 0; r < rates; ++r, ++at)
    if (!Digits(t[at], ic.rates[r])) return -1;
  ic.modeResolution[0] = res[0];
  ic.modeResolution[1] = res[1];
  ic.modeKind = kind;
  return 1;
}

}  // namespace

int Clr7ReadIcData(ByteSpan text, Type7ColourContext& c) {
  IcDataRecord& ic = c.icData;
  ic = IcDataRecord{};
  IcReader in(text);
  std::string line;
  if (!in.Next(line) || line != "zzzz") return kImgBadData;
  if (!in.Next(line) || line != "<ic_data>") return kImgBadData;
  if (!in.Next(line) || line != "<version=\"10_03\">") {
    // The flag is set both for another version and for a missing line, while a failure before this
    // point leaves it at its reset value.
    ic.versionFlag = 1;
    return kImgBadData;
  }
  ic.versionFlag = 0;
  if (!in.Key("ink_num", ic.inkCount) || ic.inkCount > kMaxInks) return kImgBadData;
  if (!in.Key("id_row", ic.idRowCount)) return kImgBadData;
  // On this early success the conversion, limit and mode fields keep their values from the reset
  // at the top, so idRowCount must be tested before they are used.
  if (ic.idRowCount > kMaxIdRows) return kImgOk;  // no further fields are read for such a table
  for (int32_t k = 0; k < ic.idRowCount; ++k) {
    if (!in.Next(line) || !ReadIdRow(line, k, ic.inkCount, ic.idRows[k])) return kImgBadData;
  }

  for (int32_t j = 0; j < kMaxInks; ++j) ic.cnvFirst[j] = ic.cnvSecond[j] = kClr7UnsetValue;
  ic.inkSystem = kClr7UnsetValue;
  bool matched = false;
  for (;;) {
    // The position is taken before each read so that the first line that is no conversion can be
    // given back; the Key calls below expect to read it.
    const size_t at = in.lines_.position();
    if (!in.Next(line)) return kImgBadData;
    if (line.compare(0, 11, "<color_cnv=") != 0) {
      in.lines_.Seek(at);
      break;
    }
    // The first match wins; later conversion lines are passed over without being parsed.
    if (matched) continue;
    const Cnv result = ReadColorCnv(line, c, ic);
    if (result == Cnv::kBad) return kImgBadData;
    matched = result == Cnv::kMatch;
  }
  if (!matched) return kImgBadData;
  // The keys are compared letter by letter, limmt included, and the chain of || reads them in
  // exactly this order.
  if (!in.Key("default_id_step", ic.idStep) || !in.Key("default_id_lowest_value", ic.idLowest) ||
      !in.Key("default_rank_lower_limmt", ic.rankLower) ||
      !in.Key("default_rank_upper_limmt", ic.rankUpper) || !in.Key("default_nc_range", ic.ncRange))
    return kImgBadData;

  if (!in.Next(line) || line != "<mode>") return kImgBadData;
  ic.modeResolution[0] = ic.modeResolution[1] = 0;
  std::memset(ic.letters, 0, sizeof ic.letters);
  for (int k = 0; k < 3; ++k) ic.rows[k] = ic.rates[k] = 0;
  // 3 stands for no mode chosen yet, since ReadModeLine stores only 0, 1 or 2. If it is still 3
  // after the list, no line fitted the job's resolutions and the text is refused.
  ic.modeKind = 3;
  for (;;) {
    if (!in.Next(line)) return kImgBadData;
    if (line == "</mode>") break;
    if (ic.modeKind != 3) continue;
    if (ReadModeLine(line, c, ic) < 0) return kImgBadData;
  }
  if (ic.modeKind == 3) return kImgBadData;
  if (!in.Next(line) || line != "</ic_data>") return kImgBadData;
  return kImgOk;
}

}  // namespace korvane::imaging
