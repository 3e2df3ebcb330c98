// The chunked profile: a directory of tagged chunks describing the printer, its inks, the gray
// ink table itself ("abwp") and the colour-balance tables ("ctcn").
#include <cstring>

#include "imaging/type7/type7_context.h"

namespace korvane::imaging {
namespace {

// Fills one Type7ColourInfoRecord from a block of tagged chunks. Clr7ReadProfile walks a directory
// of 8-byte entries, looks each tag up in kParsers and passes the chunk's offset to the parser
// found. The parsers share one signature and count from the chunk's own tag, so their data starts
// 4 bytes in. Unknown tags are skipped, while a bad chunk ends the walk and leaves in the record
// what earlier chunks wrote.
constexpr size_t kEntryCountAt = 20;
constexpr size_t kEntriesAt = 24;
// Indexed by a byte of the "abwp" chunk that is checked to be at most 3; index 2 gives 255.
constexpr int32_t kFullScales[4] = {4080, 4095, 255, 65280};
constexpr int32_t kBalanceKindTables = 4;

using Parser = int (*)(ByteReader&, size_t, Type7ColourInfoRecord&);

// 255 has to stay valid: Abwp gives it to the channels a table doesn't use.
bool ValidCode(int32_t code) {
  return (code >= 0 && code <= 12) || code == 254 || code == 255;
}

// A raster step other than 8 is refused.
int Rstp(ByteReader& in, size_t at, Type7ColourInfoRecord& r) {
  if (in.U8At(at + 4) != 8) return kImgBadData;
  r.rasterStep = 8;
  return kImgOk;
}
int Modl(ByteReader& in, size_t at, Type7ColourInfoRecord& r) {
  r.model = in.SLE32At(at + 4);
  return kImgOk;
}
int Reso(ByteReader& in, size_t at, Type7ColourInfoRecord& r) {
  r.resolution[0] = in.SLE16At(at + 4);
  r.resolution[1] = in.SLE16At(at + 6);
  return kImgOk;
}
int Mdia(ByteReader& in, size_t at, Type7ColourInfoRecord& r) {
  r.media = in.SLE16At(at + 4);
  return kImgOk;
}
int Inkd(ByteReader& in, size_t at, Type7ColourInfoRecord& r) {
  // The seventh value is kept twice, so the record holds nineteen.
  int32_t k = 0;
  // The values after the seventh land one place later: value 6 goes to places 6 and 7, and value
  // 17 to place 18.
  for (int32_t i = 0; i < 18; ++i) {
    const int32_t v = in.SLE16At(at + 4 + 2 * static_cast<size_t>(i));
    r.inkDescription[k++] = v;
    if (i == 6) r.inkDescription[k++] = v;
  }
  return kImgOk;
}
int Cdbg(ByteReader& in, size_t at, Type7ColourInfoRecord& r) {
  r.debug[0] = in.SLE16At(at + 4);
  r.debug[1] = in.SLE16At(at + 6);
  return kImgOk;
}
int Gama(ByteReader& in, size_t at, Type7ColourInfoRecord& r) {
  r.gamma = in.SLE32At(at + 4);
  return kImgOk;
}

// After 15 fixed bytes come one code byte per channel, one level byte per row, then the 16-bit ink
// values. All checks run before the first field is written, so a refused chunk leaves the record
// as it was.
int Abwp(ByteReader& in, size_t at, Type7ColourInfoRecord& r) {
  const int32_t channels = in.U8At(at + 5);
  const int32_t header6 = in.U8At(at + 6);
  int32_t rows = in.SLE16At(at + 7);
  const int32_t power = in.SLE16At(at + 9);
  const int32_t scaleIndex = in.U8At(at + 12);
  if (channels > kClr7Channels || header6 < 1 || header6 > 9 || rows > kClr7Rows || power <= 0 ||
      scaleIndex > 3)
    return kImgBadData;
  // A negative row count is taken as an empty table; the sizes below must not see it.
  if (rows < 0) rows = 0;
  int32_t codes[kClr7Channels];
  for (int32_t k = 0; k < kClr7Channels; ++k) {
    codes[k] = k < channels ? in.U8At(at + 15 + static_cast<size_t>(k)) : 255;
    if (!ValidCode(codes[k])) return kImgBadData;
  }
  const size_t levelsAt = at + 15 + static_cast<size_t>(channels);
  // With 4 channels and 10 rows, the levels start at byte 19 of the chunk and the table at byte
  // 29, and 80 bytes must follow.
  const size_t tableAt = levelsAt + static_cast<size_t>(rows);
  if (!in.Holds(tableAt, static_cast<size_t>(rows * channels) * 2)) return kImgBadData;
  r.headerByte0 = in.U8At(at + 4);
  r.channelCount = channels;
  r.rowCount = rows;
  r.powerReference = power;
  r.headerByte11 = in.U8At(at + 11);
  r.fullScale = kFullScales[scaleIndex];
  r.headerByte6 = header6;
  std::memcpy(r.channelCodes, codes, sizeof codes);
  // Levels beyond the last row are marked unset, but ink table entries beyond rows * channels keep
  // their old contents.
  for (int32_t i = 0; i < kClr7Rows; ++i)
    r.levels[i] = i < rows ? in.U8At(levelsAt + static_cast<size_t>(i)) : kClr7UnsetValue;
  for (int32_t i = 0; i < rows * channels; ++i)
    r.inkTable[i] = in.LE16At(tableAt + 2 * static_cast<size_t>(i));
  return kImgOk;
}

int Encd(ByteReader& in, size_t at, Type7ColourInfoRecord& r) {
  for (int32_t i = 0; i < 5; ++i) {
    const int32_t v = in.U8At(at + 4 + static_cast<size_t>(i));
    if (v > 3) return kImgBadData;
    r.encoding[i] = v;
  }
  return kImgOk;
}

// The range of a code's four-value record: 0 first, 1 second, 2 third; -1 for a code without one.
int32_t RangeOfCode(int32_t code) {
  switch (code) {
    case 2:
    case 5:
      return 1;
    case 3:
      return 2;
    case 0:
    case 1:
    case 4:
    case 7:
    case 11:
      return 0;
    default:
      return -1;
  }
}

// Fixed layout from the chunk's start: eight codes at 8, three ranges at 16, eight four-value
// records at 28 and eight six-value records at 92, ending at 188.
int Ctcn(ByteReader& in, size_t at, Type7ColourInfoRecord& r) {
  BalanceTables& b = r.balance;
  const int32_t count = in.U8At(at + 4);
  const int32_t header = in.U8At(at + 5);
  if (count != 8 || header < 1 || header > 9) return kImgBadData;
  b.count = count;
  b.headerByte = header;
  b.kind = in.U8At(at + 6);
  // Other kinds carry no tables to read here: count, header byte and kind are stored, and the rest
  // of the balance record is left alone.
  if (b.kind != kBalanceKindTables) return in.Overran() ? kImgBadData : kImgOk;
  const int32_t scale = in.U8At(at + 7);
  if (scale > 2) return kImgBadData;
  b.scaleType = scale;
  for (int32_t k = 0; k < 8; ++k) {
    b.codes[k] = in.U8At(at + 8 + static_cast<size_t>(k));
    if (!ValidCode(b.codes[k])) return kImgBadData;
  }
  for (int32_t k = 0; k < 3; ++k) {
    const size_t p = at + 16 + 4 * static_cast<size_t>(k);
    if (in.SLE16At(p) != 75 || in.SLE16At(p + 2) != -75) return kImgBadData;
    b.range[k][0] = -75;
    b.range[k][1] = 75;
  }
  for (int32_t k = 0; k < 8; ++k) {
    const int32_t code = b.codes[k];
    const int32_t range = RangeOfCode(code);
    // Codes such as 6 or 254 pass ValidCode but have no range, and are refused here. That also
    // keeps code at 11 or below where it indexes the two tables.
    if (range < 0) return kImgBadData;
    for (int32_t j = 0; j < 4; ++j) {
      const int32_t v = in.SLE16At(at + 28 + 8 * static_cast<size_t>(k) + 2 * static_cast<size_t>(j));
      if (v < b.range[range][0] || v > b.range[range][1]) return kImgBadData;
      // Records are stored under their code, not their position in the chunk, so a repeated code
      // overwrites the earlier one.
      b.four[code][j] = v;
    }
    for (int32_t j = 0; j < 6; ++j) {
      const int32_t v = in.SLE16At(at + 92 + 12 * static_cast<size_t>(k) + 2 * static_cast<size_t>(j));
      // Only scale 0 may have a third value other than 0.
      if (j == 2 && (scale == 1 || scale == 2) && v != 0) return kImgBadData;
      b.six[code][j] = v;
    }
  }
  return in.Overran() ? kImgBadData : kImgOk;
}

// The fifth character of tag is the terminator; comparisons use the first four.
struct ChunkParser {
  char tag[5];
  Parser parse;
};
constexpr ChunkParser kParsers[] = {{"rstp", Rstp}, {"modl", Modl}, {"reso", Reso}, {"mdia", Mdia},
                                    {"inkd", Inkd}, {"cdbg", Cdbg}, {"gama", Gama}, {"abwp", Abwp},
                                    {"encd", Encd}, {"ctcn", Ctcn}};

}  // namespace

// A count of 0 or less succeeds with the record untouched. When a tag appears twice, both chunks
// are parsed and the later one overwrites.
int Clr7ReadProfile(ByteSpan block, Type7ColourInfoRecord& record) {
  ByteReader in(block);
  const int32_t count = in.SLE32At(kEntryCountAt);
  for (int32_t e = 0; e < count; ++e) {
    const size_t entry = kEntriesAt + 8 * static_cast<size_t>(e);
    if (!in.Holds(entry, 8)) return kImgBadData;
    const ChunkParser* parser = nullptr;
    for (const ChunkParser& p : kParsers)
      if (std::memcmp(block.data() + entry, p.tag, 4) == 0) parser = &p;
    if (parser == nullptr) continue;
    const size_t at = in.LE32At(entry + 4);
    // Every chunk starts with its own tag again.
    if (!in.Holds(at, 4) || std::memcmp(block.data() + at, parser->tag, 4) != 0) return kImgBadData;
    // The parsers don't all test for reads past the end, so each chunk gets a fresh reader whose
    // overrun flag is checked afterwards.
    ByteReader chunk(block);
    if (const int code = parser->parse(chunk, at, record); code != 0) return code;
    if (chunk.Overran()) return kImgBadData;
  }
  return kImgOk;
}

}  // namespace korvane::imaging
