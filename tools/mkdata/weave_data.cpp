// The weave data files "PREC\0000.BIN" (the file's number in the digits) from data/weave/weave.txt:
// the files given word for word, the weave records and mode rows of every mode, the four-sub-pass
// mask lists, and the thinning tables, which are made here from their rule.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/byte_writer.h"
#include "data_writer.h"
#include "platform/file.h"

namespace korvane::mkdata {
namespace {

constexpr int kRecordWords = 20;
constexpr int kModeRowWords = 13;
// Pitch reads this word straight from the row form, so it must be a plain number there and not a
// name filled in per mode.
constexpr int kModeRowPitchWord = 8;
constexpr int kMaskListA = 100;  // list ids: A of mode k is 100 + k, B is 200 + k
constexpr int kMaskListB = 200;

struct Mode {
  int key, horizontal, vertical, bits, sub_passes, horizontal_passes;
};

// Words of a form; a token that is not a number names a value filled in per mode.
using Form = std::vector<std::string>;

// Filled by Parse and only read afterwards. The forms stay text until Fill puts in the values of
// one mode.
struct WeaveSource {
  std::map<int, std::vector<int>> files;
  Form band;
  std::map<int, Form> records;            // by sub-passes
  std::map<int, std::vector<int>> masks;  // list A by bits per dot
  Form row;
  std::vector<int> media;
  std::vector<Mode> modes;
};

// Returns false so that a caller can report and give up in one statement.
bool Fail(const std::string& why) {
  std::fprintf(stderr, "korvane-mkdata: weave data: %s\n", why.c_str());
  return false;
}

// A decimal or 0x-hex word, signed or not.
std::optional<int> Number(std::string_view token) {
  // The sign is taken off first so that it can stand before a hex prefix: -0x10 gives -16.
  const bool negative = !token.empty() && token[0] == '-';
  if (negative) token.remove_prefix(1);
  int base = 10;
  if (token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
    token.remove_prefix(2);
    base = 16;
  }
  int32_t value = 0;
  const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value, base);
  if (token.empty() || error != std::errc() || end != token.data() + token.size()) return std::nullopt;
  if (negative) value = -value;
  // The range joins signed and unsigned 16-bit words, since Words keeps the low 16 bits: -1 and
  // 65535 both come out as 0xFFFF.
  if (value < -32768 || value > 65535) return std::nullopt;
  return value;
}

// Splits at commas and trims blanks and a trailing carriage return. An empty place between two
// commas stays as an empty token, which Numbers and Fill both refuse.
std::vector<std::string> Tokens(const std::string& list) {
  std::vector<std::string> tokens;
  std::stringstream in(list);
  std::string token;
  while (std::getline(in, token, ',')) {
    const size_t first = token.find_first_not_of(" \t");
    const size_t last = token.find_last_not_of(" \t\r");
    tokens.push_back(first == std::string::npos ? "" : token.substr(first, last - first + 1));
  }
  return tokens;
}

bool Numbers(const std::string& list, std::vector<int>& out) {
  out.clear();
  for (const std::string& token : Tokens(list)) {
    const std::optional<int> n = Number(token);
    if (!n) return false;
    out.push_back(*n);
  }
  return true;
}

// Each line is "what [index]: list", with anything from '#' on dropped. A repeated file, band,
// record, masks, row or media line replaces the earlier one, while each mode line adds a mode.
bool Parse(const std::string& text, WeaveSource& source) {
  std::stringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    // Blank and comment lines count too, so that messages give the line number of the text file.
    ++number;
    line = line.substr(0, line.find('#'));
    const size_t colon = line.find(':');
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    if (colon == std::string::npos) return Fail("line " + std::to_string(number) + " has no ':'");
    std::stringstream head(line.substr(0, colon));
    std::string what;
    int index = 0;
    head >> what;
    const bool indexed = static_cast<bool>(head >> index);
    const std::string rest = line.substr(colon + 1);
    std::vector<int> values;
    bool ok = true;
    if (what == "file" && indexed) {
      ok = Numbers(rest, source.files[index]);
    } else if (what == "band") {
      source.band = Tokens(rest);
    } else if (what == "record" && indexed) {
      source.records[index] = Tokens(rest);
    } else if (what == "masks" && indexed) {
      ok = Numbers(rest, source.masks[index]);
    } else if (what == "row") {
      source.row = Tokens(rest);
    } else if (what == "media") {
      ok = Numbers(rest, source.media);
    } else if (what == "mode" && indexed) {
      ok = Numbers(rest, values) && values.size() == 5;
      // The index is the key and the five values follow in the order of Mode's fields: "mode 3:
      // 600, 600, 1, 4, 2" is key 3, 600 by 600, 1 bit, 4 sub-passes, 2 horizontal passes.
      if (ok) source.modes.push_back({index, values[0], values[1], values[2], values[3], values[4]});
    } else {
      ok = false;
    }
    if (!ok) return Fail("line " + std::to_string(number) + " is not understood");
  }
  return true;
}

// The form's words with the named values put in.
bool Fill(const Form& form, const std::map<std::string, int>& values, std::vector<int>& out) {
  out.clear();
  for (const std::string& token : form) {
    // Numbers are tried first; a number out of range is therefore looked up as a name and refused
    // as unknown.
    if (const std::optional<int> n = Number(token)) {
      out.push_back(*n);
    } else if (const auto it = values.find(token); it != values.end()) {
      out.push_back(it->second);
    } else {
      return Fail("unknown name '" + token + "' in a form");
    }
  }
  return true;
}

void Words(ByteWriter& out, const std::vector<int>& words) {
  for (const int w : words) out.LE16(static_cast<uint16_t>(w));
}

// The number is padded to four digits, so 1 becomes PREC\0001.BIN.
bool WriteFile(const DataContext& context, int number, const std::vector<uint8_t>& bytes) {
  char name[32];
  std::snprintf(name, sizeof name, "PREC\\%04d.BIN", number);
  return WriteResource(context.printer, name, bytes) || Fail(std::string("cannot write ") + name);
}

// The mode's vertical resolution over the row form's pitch word: 600 over 150 gives 4. A pitch
// that is not whole, or a word that is no positive number, gives 0, which CheckMode refuses. The
// row form must already have its full length.
int Pitch(const WeaveSource& source, const Mode& mode) {
  const int per_inch = Number(source.row[kModeRowPitchWord]).value_or(0);
  return per_inch > 0 && mode.vertical % per_inch == 0 ? mode.vertical / per_inch : 0;
}

// The later steps lean on these checks: WriteRecords and WriteMasks look up records and masks with
// at(), and the key serves as a row index.
bool CheckMode(const WeaveSource& source, const Mode& mode) {
  const std::string name = "mode " + std::to_string(mode.key);
  // Keys 8 and 76 are remapped under edge handling, 1000 to 1999 through the remap files.
  if (mode.key <= 0 || mode.key == 8 || mode.key == 76 || mode.key >= 1000)
    return Fail(name + ": key not usable");
  if (!source.records.count(mode.sub_passes)) return Fail(name + ": no record for its sub-passes");
  if (mode.horizontal_passes < 1 || mode.horizontal_passes > mode.sub_passes) return Fail(name + ": n > s");
  if (mode.bits != 1 && mode.bits != 2) return Fail(name + ": bits per dot");
  if (Pitch(source, mode) == 0) return Fail(name + ": no whole nozzle pitch");
  if (mode.sub_passes == 4 && !source.masks.count(mode.bits)) return Fail(name + ": no masks");
  return true;
}

// The names a form may use. For key 5, A is 105 and B is 205, the ids under which WriteMasks
// stores that mode's lists.
std::map<std::string, int> ModeValues(const Mode& mode, int media) {
  return {{"n", mode.horizontal_passes},
          {"A", kMaskListA + mode.key},
          {"B", kMaskListB + mode.key},
          {"media", media},
          {"H", mode.horizontal},
          {"V", mode.vertical},
          {"key", mode.key},
          {"bits", mode.bits}};
}

// The file is the word 20 and then one record for each key from 0 to the largest, so the record of
// key k starts at byte 2 + 40 * k. Record 0 is the band record.
bool WriteRecords(const DataContext& context, const WeaveSource& source) {
  int last = 0;
  for (const Mode& mode : source.modes) last = std::max(last, mode.key);
  std::vector<std::vector<int>> rows(static_cast<size_t>(last) + 1);
  // The band form is filled without any names, so it must hold numbers only.
  if (!Fill(source.band, {}, rows[0]) || rows[0].size() != kRecordWords) return Fail("band record");
  for (auto& row : rows) {
    if (row.empty()) row = rows[0];  // unused keys print in bands
  }
  for (const Mode& mode : source.modes) {
    std::vector<int>& row = rows[static_cast<size_t>(mode.key)];
    // Fill clears the row first, so the band record copied in above is replaced. Records have no
    // medium of their own, and the name "media" would give 0 here.
    if (!Fill(source.records.at(mode.sub_passes), ModeValues(mode, 0), row)) return false;
    if (row.size() != kRecordWords) return Fail("a weave record is not 20 words");
    if (row[0] % 2 == 0) return Fail("an even feed would miss lines");
  }
  ByteWriter out;
  out.LE16(kRecordWords);
  for (const auto& row : rows) Words(out, row);
  return WriteFile(context, 1, out.Take());
}

// Writes two lists for each mode of four sub-passes, each as id, length and entries. With no such
// mode the file holds just a count of 0.
bool WriteMasks(const DataContext& context, const WeaveSource& source) {
  std::vector<std::vector<int>> lists;
  for (const Mode& mode : source.modes) {
    if (mode.sub_passes != 4) continue;
    const std::vector<int>& a = source.masks.at(mode.bits);
    std::vector<int> b;
    // List B repeats each entry of A once per line of the pitch: 1, 2 at pitch 4 becomes 1, 1, 1,
    // 1, 2, 2, 2, 2.
    for (const int entry : a) b.insert(b.end(), static_cast<size_t>(Pitch(source, mode)), entry);
    lists.push_back({kMaskListA + mode.key, static_cast<int>(a.size())});
    lists.back().insert(lists.back().end(), a.begin(), a.end());
    lists.push_back({kMaskListB + mode.key, static_cast<int>(b.size())});
    lists.back().insert(lists.back().end(), b.begin(), b.end());
  }
  ByteWriter out;
  out.LE16(static_cast<uint16_t>(lists.size()));
  for (const auto& list : lists) Words(out, list);
  return WriteFile(context, 102, out.Take());
}

// One row for each pair of mode and medium, with the media running fastest: 3 modes and 2 media
// give 6 rows after the count word.
bool WriteModeTables(const DataContext& context, const WeaveSource& source) {
  std::vector<std::vector<int>> rows;
  for (const Mode& mode : source.modes) {
    for (const int media : source.media) {
      rows.emplace_back();
      if (!Fill(source.row, ModeValues(mode, media), rows.back())) return false;
      if (rows.back().size() != kModeRowWords) return Fail("a mode row is not 13 words");
    }
  }
  ByteWriter out;
  out.LE16(static_cast<uint16_t>(rows.size()));
  for (const auto& row : rows) Words(out, row);
  const std::vector<uint8_t> table = out.Take();
  // The gray kind reads 1101, the colour kinds 1103; both print the same modes.
  return WriteFile(context, 1101, table) && WriteFile(context, 1103, table);
}

// Thinning for m columns of dots: group g keeps the dots whose column x has x mod m = m - 1 - g.
// Packed tables gather the kept dots of one byte into 8 / m bits, placed for byte k of m;
// in-place tables only clear the others.
uint8_t Kept(int byte, int bits, int m, int g, bool packed, int k) {
  const int per_byte = 8 / bits;
  int out = 0;
  for (int x = 0; x < per_byte; ++x) {
    // Dot 0 is the leftmost and sits in the highest bits of the byte.
    const int dot = byte >> (8 - bits * (x + 1)) & ((1 << bits) - 1);
    if (x % m != m - 1 - g) continue;
    if (packed) {
      out = out << bits | dot;
    } else {
      out |= dot << (8 - bits * (x + 1));
    }
  }
  // Byte k = 0 fills the highest bits. With one bit per dot, m = 2 and g = 0, the byte 0x55 keeps
  // four set dots: packed it gives 0xF0 for k = 0 and 0x0F for k = 1, in place it stays 0x55.
  return static_cast<uint8_t>(packed ? out << (8 / m) * (m - 1 - k) : out);
}

// After one zero word come 26 tables of 256 words: 4 packed for m = 2, 16 packed for m = 4, then 2
// and 4 in place. The loop order is the file's layout, so changing it moves the tables.
bool WriteThinning(const DataContext& context, int bits) {
  ByteWriter out;
  out.LE16(0);
  for (const bool packed : {true, false}) {
    for (const int m : {2, 4}) {
      for (int g = 0; g < m; ++g) {
        // Only packed tables depend on k, so in-place ones are made once per group.
        for (int k = 0; k < (packed ? m : 1); ++k) {
          for (int byte = 0; byte < 256; ++byte) out.LE16(Kept(byte, bits, m, g, packed, k));
        }
      }
    }
  }
  return WriteFile(context, bits == 1 ? 103 : 104, out.Take());
}

bool WriteWeaveData(const DataContext& context) {
  const std::string path = platform::JoinPath(context.source, "weave/weave.txt");
  const std::optional<std::vector<uint8_t>> text = platform::ReadWholeFile(path);
  if (!text) return Fail("cannot read " + path);
  WeaveSource source;
  if (!Parse(std::string(text->begin(), text->end()), source)) return false;
  // Must come before the mode checks, because Pitch indexes the row form.
  if (source.row.size() != kModeRowWords || source.media.empty() || source.modes.empty()) {
    return Fail("needs a row form, media and modes");
  }
  // All modes are checked before the first file is written; faults inside the forms show only when
  // Fill runs, after the word-for-word files are out.
  for (const Mode& mode : source.modes) {
    if (!CheckMode(source, mode)) return false;
  }
  for (const auto& [number, words] : source.files) {
    ByteWriter out;
    Words(out, words);
    if (!WriteFile(context, number, out.Take())) return false;
  }
  return WriteRecords(context, source) && WriteMasks(context, source) && WriteModeTables(context, source) &&
         WriteThinning(context, 1) && WriteThinning(context, 2);
}

const RegisterWriter kWeaveData("weave", &WriteWeaveData);

}  // namespace
}  // namespace korvane::mkdata
