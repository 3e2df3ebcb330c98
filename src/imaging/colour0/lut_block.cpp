// The main colour table block (fixed header or tagged chunks) and the pre-conversion blocks.
#include <algorithm>
#include <cstring>

#include "imaging/colour0/lut_format.h"
#include "imaging/colour0/lut_tables.h"
#include "imaging/common/result_codes.h"

namespace korvane::imaging {
namespace {

namespace fmt = lut_format;

// The cast makes the byte signed, so 0xFE reads as -2.
int32_t SByte(ByteReader& in, size_t at) {
  return static_cast<int8_t>(in.U8At(at));
}

// LUT types that the gray conversion treats.
bool IsColourType(int32_t lutType) {
  // Type 2 needs no mention because both table readers store it as type 1.
  return lutType == 1 || (lutType >= 3 && lutType <= 10);
}

int KindDigit(const Type0ColourContext& context) {
  // Bit 7 of the kind byte is the four-input flag; without it the rest compares directly with
  // characters such as '2' and '3'.
  return context.lutKind & 0x7F;
}

// Colour unless the page is gray or the mono switch asks for gray; the index-4 variant always
// renders colour.
int32_t ColourFlag(const Type0ColourContext& context) {
  if (context.create.documentVariant == kVariantIndex4) return 1;
  return context.band.pixelLayout != kLayoutGray && context.create.monoSwitch != kMonoSwitchGray ? 1 : 0;
}

int AllocInto(int64_t size, uint8_t*& pointer, RawHandle& raw) {
  BufferRecord buffer{};
  // On failure pointer and raw keep their old values. On success both are overwritten without
  // releasing what they held, so a caller that replaces a buffer releases the old one first.
  if (const int r = ImgAllocBuffer(buffer, size, 1); r != kImgOk) return r;
  pointer = static_cast<uint8_t*>(buffer.pointer);
  raw = buffer.raw;
  return kImgOk;
}

int64_t GridPoints(const ColourInfoRecord& record) {
  // A three-input table has a fourth count of 1, so the one product serves both shapes. The first
  // factor is widened so the product is formed in 64 bits.
  return int64_t{record.gridCounts[0]} * record.gridCounts[1] * record.gridCounts[2] * record.gridCounts[3];
}

int64_t DiagonalPoint(const ColourInfoRecord& record, int32_t i) {
  // The point has index i on the first three axes and 0 on the fourth. For counts 9, 9, 9, 1 and i
  // = 2 this is (2 * 9 + 2) * 9 + 2 = 182.
  return ((int64_t{i} * record.gridCounts[1] + i) * record.gridCounts[2] + i) * record.gridCounts[3];
}

// W for the diagonal's density correction; 0 marks densities that leave nothing to divide by.
int64_t DensityWeight(int64_t v, int64_t black, int64_t white) {
  // The densities are in hundredths: with both at 100 the weight is 255 and the callers' 255 * v /
  // w leaves v unchanged. With black 150, white 100 and v = 128, the middle term is 3162, so w =
  // (25500 + 3162) / 100 = 286 and v becomes 114.
  return (255 * white + ((255 - v) * (255 - v) * (black - white) + 1) / 255) / 100;
}

// A three-input table's diagonal takes the mono table: black from it, every other ink 0; then, for
// the colour LUT types with an ink system, the densities reshape it.
int GrayDiagonal3(Type0ColourContext& context, const uint8_t* mono) {
  ColourInfoRecord& record = *context.info;
  // The mono table must hold one byte for each point of the first axis; a point's place on that
  // axis is its place in the table.
  for (int32_t i = 0; i < record.gridCounts[0]; ++i) {
    uint8_t* node = record.gridData + DiagonalPoint(record, i) * record.channels;
    std::fill(node, node + record.channels, uint8_t{0});
    node[context.blackChannel] = mono[i];
  }
  // Type 1 and the one-black ink system stop here with the mono values unscaled.
  if (record.lutType < 3 || record.lutType > 10 || context.band.inkSystem == kInkOneBlack) return kImgOk;
  for (int32_t i = 0; i < record.gridCounts[0]; ++i) {
    uint8_t& v = record.gridData[DiagonalPoint(record, i) * record.channels + context.blackChannel];
    const int64_t w = DensityWeight(v, record.densityBlack, record.densityWhite);
    // The weight is checked before it divides, so densities that give zero or less refuse the
    // table.
    if (w <= 0) return kImgBadData;
    // Adding half the weight rounds the quotient to the nearest value.
    v = static_cast<uint8_t>((255 * int64_t{v} + w / 2) / w);
  }
  return kImgOk;
}

// A four-input table: the black axis alone (all other inputs 0) goes through the inverse of the
// density curve.
int GrayAxis4Inverse(ColourInfoRecord& record) {
  uint8_t w[256];
  for (int j = 0; j < 256; ++j)
    w[j] = static_cast<uint8_t>(DensityWeight(j, record.densityBlack, record.densityWhite));
  uint8_t inverse[256];
  inverse[0] = 0;
  int j = 0;
  double d = 0, e = 0;
  for (int k = 1; k < 256; ++k) {
    // The forward curve takes j to d = 255 * j / w[j], with e its value one step earlier. Since k
    // only grows, j never has to go back, and one pass over both finds the segment around each k.
    while (k > d && j < 255) {
      e = d;
      ++j;
      if (w[j] == 0) return kImgBadData;
      d = 255.0 * j / w[j];
    }
    // Linear interpolation between j - 1 at e and j at d, rounded down. For j = 10, e = 18 and d =
    // 21, k = 20 gives (1 * 9 + 2 * 10) / 3, stored as 9. Once j reaches 255 the curve has ended
    // and the rest stays at 255.
    inverse[k] = j == 255 ? 255 : static_cast<uint8_t>(((d - k) * (j - 1) + (k - e) * j) / (d - e));
  }
  const int32_t channels = record.channels;
  for (int32_t p = 0; p < record.gridCounts[3]; ++p) {
    // The fourth axis varies fastest, so the first gridCounts[3] points of the grid are the ones
    // where the other three inputs are at their first point.
    uint8_t* node = record.gridData + int64_t{p} * channels;
    std::fill(node, node + channels - 1, uint8_t{0});
    // Here the table's own black, taken from the last channel, is remapped; no mono table is
    // involved.
    node[channels - 1] = inverse[node[channels - 1]];
  }
  return kImgOk;
}

// The chunked form of the four-input conversion for tables of four or eight inks.
int GrayAxis4Mono(Type0ColourContext& context, const uint8_t* mono) {
  ColourInfoRecord& record = *context.info;
  for (int32_t i = 0; i < record.gridCounts[0]; ++i) {
    uint8_t* node = record.gridData + int64_t{i} * record.channels;
    std::fill(node, node + record.channels, uint8_t{0});
    // Unlike the inverse form, this one replaces the black values of the axis with the mono table
    // and then scales them by density.
    node[context.blackChannel] = mono[i];
  }
  if (record.lutType < 3 || record.lutType > 10 || context.band.inkSystem == kInkOneBlack) return kImgOk;
  const int64_t black = record.densityBlack, white = record.densityWhite;
  for (int32_t p = 0; p < record.gridCounts[3]; ++p) {
    uint8_t& v = record.gridData[int64_t{p} * record.channels + context.blackChannel];
    // This is the value of DensityWeight before its final division by 100, so n / 100 is the
    // divisor and n / 200 is half of it for rounding. Densities 150 and 100 with v = 128 give n =
    // 28662 and again 114.
    const int64_t n = ((255 - v) * (255 - v) * (black - white) + 1) / 255 + 255 * white;
    // The test is on n / 100 because that is the divisor; an n of 99 would already make it zero.
    if (n / 100 == 0) return kImgBadData;
    v = static_cast<uint8_t>((n / 200 + 255 * int64_t{v}) / (n / 100));
  }
  return kImgOk;
}

bool ReadPoints(ByteReader& in, size_t at, int32_t count, uint8_t* points) {
  // The count is checked against the array's capacity and the block's end before anything is
  // written. Order and end values are not looked at here; both table readers call LutShapeIsValid
  // once all lists are in.
  if (count < 0 || count > kMaxAxisPoints || !in.Holds(at, static_cast<size_t>(count))) return false;
  for (int32_t i = 0; i < count; ++i) points[i] = in.U8At(at + i);
  return true;
}

int CopyGrid(ColourInfoRecord& record, ByteReader& in, size_t at) {
  // The counts and the channel number must already be in the record, as the size comes from them.
  const int64_t bytes = GridPoints(record) * record.channels;
  // The block is checked before the allocation, so a header that claims more data than the block
  // holds costs no memory.
  if (!in.Holds(at, static_cast<size_t>(bytes))) return kImgBadData;
  if (const int r = AllocInto(bytes, record.gridData, record.gridRaw); r != kImgOk) return r;
  const ByteSpan grid = in.SpanAt(at, static_cast<size_t>(bytes));
  std::copy(grid.begin(), grid.end(), record.gridData);
  return kImgOk;
}

int ReleaseGrayCurve(ColourInfoRecord& record) {
  // A record without a curve is a success, so the call can be repeated.
  if (record.grayCurve == nullptr) return kImgOk;
  // The values go first because their handle lives inside the curve record, which the second
  // release gives up.
  int result = ImgReleaseRaw(record.grayCurve->valuesRaw);
  record.grayCurve->values = nullptr;
  record.grayCurve->valuesRaw = nullptr;
  const int own = ImgReleaseRaw(record.grayCurveRaw);
  // The first error is the one reported, but both releases are tried and all pointers cleared in
  // either case.
  if (result == kImgOk) result = own;
  record.grayCurve = nullptr;
  record.grayCurveRaw = nullptr;
  return result;
}

// A chunk directory: its entry count, checked against the bytes that can hold entries.
struct Directory {
  uint32_t count;
  bool valid;
};
Directory ReadDirectory(ByteReader& in) {
  const uint32_t count = in.LE32At(fmt::kDirectoryCountOffset);
  // The size test comes first because the subtraction after it is unsigned and would wrap for a
  // shorter block. Dividing the remaining bytes, rather than multiplying the count, keeps a huge
  // count from overflowing.
  const bool valid = in.size() >= fmt::kDirectoryEntriesOffset &&
                     count <= (in.size() - fmt::kDirectoryEntriesOffset) / fmt::kDirectoryEntrySize;
  // An invalid directory answers with no entries, so a caller that only loops over the count reads
  // none.
  return {valid ? count : 0, valid};
}

struct DirectoryEntry {
  uint32_t tag;
  size_t offset;  // of the chunk, from the block's start
};
DirectoryEntry ReadDirectoryEntry(ByteReader& in, uint32_t i) {
  // The index must be below the count that ReadDirectory accepted; widening it to size_t keeps the
  // product from wrapping in 32 bits where size_t is wider.
  const size_t at = fmt::kDirectoryEntriesOffset + fmt::kDirectoryEntrySize * size_t(i);
  return {in.LE32At(at + fmt::kEntryTagOffset), in.LE32At(at + fmt::kEntryChunkOffset)};
}

// Where the chunks the reader takes lie in the block; the last chunk of each tag wins.
enum ChunkSlot {
  kDncn,
  kHucn,
  kChcn,
  kDbg,
  kEncd,
  kClut,
  kMlut,
  kCgry,
  kGmcn,
  kMatrix,
  kGama,
  kEgry,
  // The slots index the arrays of ChunkPlaces and this last one gives their size, so new slots go
  // before it.
  kSlots
};
struct ChunkPlaces {
  size_t at[kSlots] = {};
  // Presence is kept apart from the offset, since a slot that was not filled also has offset 0.
  bool found[kSlots] = {};
  bool Has(ChunkSlot slot) const { return found[slot]; }
};

// Walks the directory. Each chunk must hold its own fixed fields, no more: a gamma chunk is six
// bytes; a chunk that ends before its fields is refused.
int FindChunks(ByteReader& in, uint32_t densityTag, ChunkPlaces& places) {
  const Directory directory = ReadDirectory(in);
  if (!directory.valid) return kImgBadData;
  struct Known {
    uint32_t tag;
    ChunkSlot slot;
    size_t size;
  };
  // Two tags share the matrix slot, so whichever of them comes later in the directory supplies the
  // matrix. Only the density tag the caller chose is listed; the other one is skipped as unknown.
  const Known known[] = {{fmt::Tag("dncn"), kDncn, fmt::kDensityChunkSize},
                         {fmt::Tag("hucn"), kHucn, fmt::kHueChunkSize},
                         {fmt::Tag("chcn"), kChcn, fmt::kChromaChunkSize},
                         {densityTag, kDbg, fmt::kDensityPairChunkSize},
                         {fmt::Tag("encd"), kEncd, fmt::kEncodingChunkSize},
                         {fmt::Tag("clut"), kClut, fmt::kClutChunkSize},
                         {fmt::Tag("mlut"), kMlut, fmt::kMonoChunkSize},
                         {fmt::Tag("cgry"), kCgry, fmt::kColourGrayChunkSize},
                         {fmt::Tag("gmcn"), kGmcn, fmt::kGrayMapChunkSize},
                         {fmt::Tag("cspc"), kMatrix, fmt::kMatrixChunkSize},
                         {fmt::Tag("csin"), kMatrix, fmt::kMatrixChunkSize},
                         {fmt::Tag("gama"), kGama, fmt::kGammaChunkSize},
                         {fmt::Tag("egry"), kEgry, fmt::kGrayCurveChunkSize}};
  for (uint32_t i = 0; i < directory.count; ++i) {
    const DirectoryEntry entry = ReadDirectoryEntry(in, i);
    const Known* found = nullptr;
    for (const Known& k : known) {
      if (k.tag == entry.tag) found = &k;
    }
    if (found == nullptr) continue;
    // This check lets the later readers take the fixed fields without testing each one. Parts
    // whose length depends on a count, such as point lists, grids and curve values, are checked
    // where they are read.
    if (!in.Holds(entry.offset, found->size)) return kImgBadData;
    places.at[found->slot] = entry.offset;
    places.found[found->slot] = true;
  }
  return kImgOk;
}

// The adjustment, density, encoding, matrix and gamma chunks; answers the gray curve's encoding
// ("encd" byte 6, -1 without it).
int32_t ReadAdjustmentChunks(ByteReader& in, const ChunkPlaces& chunks, Type0ColourContext& context) {
  ColourInfoRecord& record = *context.info;
  // Gives a field's place in the block from its chunk's start; it is used only after Has, as an
  // absent chunk would yield the bare field offset.
  const auto field = [&](ChunkSlot slot, size_t offset) { return chunks.at[slot] + offset; };
  // Each chunk is optional, and an absent one leaves its fields in the context and the record as
  // they were.
  if (chunks.Has(kDncn)) {
    for (int i = 0; i < 4; ++i)
      context.density[i] = static_cast<int16_t>(SByte(in, field(kDncn, fmt::kFieldsOffset + size_t(i))));
  }
  if (chunks.Has(kHucn)) {
    for (int i = 0; i < 3; ++i)
      context.hue[i] = static_cast<int16_t>(SByte(in, field(kHucn, fmt::kFieldsOffset + size_t(i))));
  }
  if (chunks.Has(kChcn)) context.chroma = static_cast<int16_t>(SByte(in, field(kChcn, fmt::kFieldsOffset)));
  if (chunks.Has(kDbg)) {
    record.densityBlack = in.SLE16At(field(kDbg, fmt::kDensityBlackOffset));
    record.densityWhite = in.SLE16At(field(kDbg, fmt::kDensityWhiteOffset));
  }
  // The gray curve's encoding is returned instead of stored because the curve is read later, after
  // the table.
  int32_t grayEncoding = -1;
  if (chunks.Has(kEncd)) {
    record.encoding[0] = in.U8At(field(kEncd, fmt::kEncoding1Offset));
    record.encoding[2] = in.U8At(field(kEncd, fmt::kEncoding3Offset));
    grayEncoding = in.U8At(field(kEncd, fmt::kGrayEncodingOffset));
    record.encoding[1] = in.U8At(field(kEncd, fmt::kEncoding2Offset));
  }
  if (chunks.Has(kMatrix)) {
    for (int i = 0; i < fmt::kMatrixValues; ++i)
      context.matrix1[i] = in.SLE16At(field(kMatrix, fmt::kMatrixOffset + 2 * size_t(i)));
  }
  if (chunks.Has(kGama)) context.gamma = in.LE16At(field(kGama, fmt::kGammaOffset));
  return grayEncoding;
}

// The "clut" chunk's header: the table's shape and where its channel codes start.
struct ClutHeader {
  bool fourInputs = false;
  int32_t channels = 0;
  int32_t lutType = 0;
  int32_t counts[4] = {};
  size_t codesAt = 0;
};

ClutHeader ReadClutHeader(ByteReader& in, size_t at) {
  ClutHeader h;
  // Any value other than the three-input mark is taken as four inputs.
  h.fourInputs = in.U8At(at + fmt::kClutInputsOffset) != fmt::kClutThreeInputs;
  h.channels = in.U8At(at + fmt::kClutChannelsOffset);
  h.lutType = in.U8At(at + fmt::kClutLutTypeOffset);
  for (int i = 0; i < 3; ++i) h.counts[i] = in.U8At(at + fmt::kClutCountsOffset + size_t(i));
  // A count of 1 lets the grid size and point formulas treat a three-input table as a four-input
  // one with a single layer.
  h.counts[3] = h.fourInputs ? in.U8At(at + fmt::kClutCount4Offset) : 1;
  h.codesAt = at + (h.fourInputs ? fmt::kClutCodes4Offset : fmt::kClutCodes3Offset);
  return h;
}

// The table itself: shape, channel codes (black is the last channel of code 0), point lists, grid.
int ReadClutChunk(ByteReader& in, size_t at, Type0ColourContext& context, ClutHeader& clut) {
  ColourInfoRecord& record = *context.info;
  clut = ReadClutHeader(in, at);
  record.channels = clut.channels;
  // From here on type 2 is handled as type 1.
  record.lutType = clut.lutType == 2 ? 1 : clut.lutType;
  for (int i = 0; i < 4; ++i) record.gridCounts[i] = clut.counts[i];
  // This comes before the loop below, which writes one code per channel into a fixed array.
  if (record.channels > kMaxLutChannels) return kImgBadData;
  std::fill(std::begin(record.channelCodes), std::end(record.channelCodes), kNoChannelCode);
  // The last channel is black unless a code says otherwise. With no channels at all this is -1,
  // which the check after the point lists refuses.
  context.blackChannel = static_cast<int16_t>(record.channels - 1);
  for (int32_t c = 0; c < record.channels; ++c) {
    record.channelCodes[c] = in.U8At(clut.codesAt + c);
    if (record.channelCodes[c] == kBlackChannelCode) context.blackChannel = static_cast<int16_t>(c);
  }
  const int32_t n = record.gridCounts[0];
  // The lists follow the codes directly. The first three are spaced by the first axis' count n, so
  // the layout relies on those axes having equal counts.
  const size_t lists = clut.codesAt + size_t(record.channels);
  for (int axis = 0; axis < 3; ++axis) {
    if (!ReadPoints(in, lists + size_t(axis) * n, record.gridCounts[axis], record.axisPoints[axis])) {
      return kImgBadData;
    }
  }
  if (clut.fourInputs && !ReadPoints(in, lists + 3 * size_t(n), record.gridCounts[3], record.axisPoints[3])) {
    return kImgBadData;
  }
  if (!LutShapeIsValid(record) || context.blackChannel < 0) return kImgBadData;
  // ConvertForGray and ReadDocumentGrayChunks choose their work by this flag, so it has to be set
  // before they run.
  record.colourFlag = ColourFlag(context);
  // The grid starts behind the lists: with n = 9 it is 27 bytes after their start for three
  // inputs, and a further gridCounts[3] bytes for four.
  const size_t gridAt = lists + 3 * size_t(n) + (clut.fourInputs ? size_t(record.gridCounts[3]) : 0);
  return CopyGrid(record, in, gridAt);
}

// The gray curve from "egry", or no gray curve at all.
int ReadGrayCurveChunk(ByteReader& in, const ChunkPlaces& chunks, int32_t grayEncoding,
                       ColourInfoRecord& record) {
  // Without the chunk the record's curve is given up, so a null grayCurve means that no curve
  // applies.
  if (!chunks.Has(kEgry)) return ReleaseGrayCurve(record);
  // The curve record must already be allocated by the caller; only its values are allocated here.
  GrayCurveRecord& curve = *record.grayCurve;
  const size_t at = chunks.at[kEgry];
  curve.channelCount = in.U8At(at + fmt::kCurveChannelsOffset);
  curve.levelCount = in.U8At(at + fmt::kCurveLevelsOffset);
  curve.tableGamma = in.LE16At(at + fmt::kCurveGammaOffset);
  curve.kind = in.U8At(at + fmt::kCurveKindOffset);
  curve.encoding = grayEncoding;
  // The chunk runs on with one code per channel, one byte per level, then the 16-bit values. Six
  // channels and 17 levels make 102 values in 204 bytes.
  const size_t levelsAt = at + fmt::kCurveCodesOffset + size_t(curve.channelCount);
  const size_t valuesAt = levelsAt + size_t(curve.levelCount);
  const int64_t values = int64_t{curve.levelCount} * curve.channelCount;
  if (curve.channelCount > kMaxLutChannels || !in.Holds(levelsAt, size_t(curve.levelCount)) ||
      !in.Holds(valuesAt, size_t(values) * 2)) {
    return kImgBadData;
  }
  for (int32_t i = 0; i < curve.levelCount; ++i) curve.levels[i] = in.U8At(levelsAt + i);
  BufferRecord buffer{};
  if (const int r = ImgAllocBuffer(buffer, values * 2, 1); r != kImgOk) return r;
  curve.values = static_cast<uint16_t*>(buffer.pointer);
  // The curve record keeps the handle, through which ReleaseGrayCurve later frees the values.
  curve.valuesRaw = buffer.raw;
  for (int64_t v = 0; v < values; ++v) curve.values[v] = in.LE16At(valuesAt + 2 * size_t(v));
  return kImgOk;
}

// A table rendered in gray takes its mono table ("mlut") on the black axis.
int ConvertForGray(ByteReader& in, const ChunkPlaces& chunks, const ClutHeader& clut,
                   Type0ColourContext& context) {
  ColourInfoRecord& record = *context.info;
  // Only a gray rendering of a colour type is changed; in the other cases the grid stays as it was
  // read.
  if (!chunks.Has(kMlut) || record.colourFlag != 0 || !IsColourType(record.lutType)) return kImgOk;
  const size_t at = chunks.at[kMlut];
  // The chunk states how many bytes lie between its fixed part and its table.
  const size_t monoAt = at + fmt::kTableBase + in.U8At(at + fmt::kTableSkipOffset);
  const ByteSpan mono = in.SpanAt(monoAt, size_t(record.gridCounts[0]));
  // One test covers both the skip byte and the span, before the data is used.
  if (in.Overran()) return kImgBadData;
  if (!clut.fourInputs) return GrayDiagonal3(context, mono.data());
  // With four inputs, tables of four or eight channels take the mono bytes, while other channel
  // counts keep their own black axis and only have it corrected.
  if (record.channels == 4 || record.channels == 8) return GrayAxis4Mono(context, mono.data());
  return GrayAxis4Inverse(record);
}

// Document type 2 in colour needs the colour gray table ("cgry") and may carry a gray map ("gmcn").
int ReadDocumentGrayChunks(ByteReader& in, const ChunkPlaces& chunks, int64_t grayBytes,
                           Type0ColourContext& context) {
  const ColourInfoRecord& record = *context.info;
  const bool document2 = context.create.documentType == kDocumentType2;
  if (document2 && record.colourFlag == 1) {
    // The chunk is required for every variant of this document type in colour, though its table is
    // copied only for variant 0.
    if (!chunks.Has(kCgry)) return kImgBadData;
    if (context.create.documentVariant == 0) {
      const size_t at = chunks.at[kCgry];
      // Two skip bytes add up here, where the mono table has one.
      const size_t tableAt = at + fmt::kTableBase + in.U8At(at + fmt::kTableSkipOffset) +
                             in.U8At(at + fmt::kTableExtraSkipOffset);
      const ByteSpan table = in.SpanAt(tableAt, size_t(grayBytes));
      if (in.Overran()) return kImgBadData;
      // The gray table must already be allocated with grayBytes bytes, which is why
      // Clr0ReadChunkedLut allocates it first.
      std::copy(table.begin(), table.end(), context.grayTable);
    }
  }
  // This is set before the copy below, so that a map from the block replaces it.
  context.grayMap[0] = 255;
  if (chunks.Has(kGmcn) && document2) {
    const ByteSpan map = in.SpanAt(chunks.at[kGmcn] + fmt::kGrayMapOffset, fmt::kGrayMapSize);
    if (in.Overran()) return kImgBadData;
    std::copy(map.begin(), map.end(), context.grayMap);
  }
  return kImgOk;
}

}  // namespace

int Clr0ReleaseGrayCurve(ColourInfoRecord& record) {
  return ReleaseGrayCurve(record);
}

int Clr0ReadFixedLut(Type0ColourContext& context, ByteSpan block) {
  ColourInfoRecord& record = *context.info;
  ByteReader in(block);
  record.mainLutNumber = context.mainLutNumber;
  record.firstHalftoneBlock = context.firstHalftoneBlock;
  // The fixed form reads no encodings, so all are set to -1 and none remain from an earlier table.
  std::fill(std::begin(record.encoding), std::end(record.encoding), -1);
  context.lutKind = in.U8At(fmt::kKindOffset);
  const bool fourInputs = (context.lutKind & 0x80) != 0;

  const uint32_t attachedOffset = in.LE32At(16);
  const uint32_t attachedSize = in.LE32At(20);
  // The attached data is optional, and size 0 means there is none. It is copied into a buffer of
  // its own, so the record does not depend on the block staying in memory.
  if (attachedSize != 0) {
    if (!in.Holds(attachedOffset, attachedSize)) return kImgBadData;
    if (const int r = AllocInto(attachedSize, record.attachedData, record.attachedRaw); r != kImgOk) return r;
    const ByteSpan attached = in.SpanAt(attachedOffset, attachedSize);
    std::copy(attached.begin(), attached.end(), record.attachedData);
    record.attachedSize = static_cast<int32_t>(attachedSize);
  }

  record.lutType = in.U8At(24) == 2 ? 1 : in.U8At(24);
  for (int i = 0; i < 4; ++i) context.density[i] = in.U8At(32 + i);
  for (int i = 0; i < 3; ++i) context.hue[i] = static_cast<int16_t>(SByte(in, 36 + i));
  context.chroma = static_cast<int16_t>(SByte(in, 39));
  for (int i = 0; i < 3; ++i) context.secondary[i] = static_cast<int16_t>(SByte(in, 42 + i));
  record.densityBlack = static_cast<int16_t>(in.BE16At(48));
  record.densityWhite = static_cast<int16_t>(in.BE16At(50));
  for (int i = 0; i < 4; ++i) record.headerValues[i] = static_cast<int16_t>(in.BE16At(64 + 2 * i));
  for (int i = 0; i < 3; ++i) record.gridCounts[i] = in.U8At(72 + i);
  // Byte 75 is the fourth count with four inputs but the channel number with three. The extra
  // count pushes the channel number to byte 76 and the point lists from 76 to 77.
  record.gridCounts[3] = fourInputs ? in.U8At(75) : 1;
  record.channels = fourInputs ? in.U8At(76) : in.U8At(75);
  const int32_t n = record.gridCounts[0];
  const size_t lists = fourInputs ? 77 : 76;
  for (int axis = 0; axis < 3; ++axis) {
    if (!ReadPoints(in, lists + size_t(axis) * n, record.gridCounts[axis], record.axisPoints[axis])) {
      return kImgBadData;
    }
  }
  if (fourInputs && !ReadPoints(in, lists + 3 * size_t(n), record.gridCounts[3], record.axisPoints[3])) {
    return kImgBadData;
  }
  // The shape is checked before the grid is sized and copied from it.
  if (!LutShapeIsValid(record)) return kImgBadData;
  // This form carries no channel codes, so black is found by type: channel 5 for type 4, otherwise
  // the last.
  context.blackChannel = static_cast<int16_t>(record.lutType == 4 ? 5 : record.channels - 1);
  // A type 4 table with fewer than six channels has no channel 5 and is refused.
  if (context.blackChannel >= record.channels) return kImgBadData;
  record.colourFlag = ColourFlag(context);

  const size_t gridAt = lists + 3 * size_t(n) + (fourInputs ? size_t(record.gridCounts[3]) : 0);
  if (const int r = CopyGrid(record, in, gridAt); r != kImgOk) return r;
  const int64_t grayBytes = int64_t{n} * record.channels;
  if (const int r = AllocInto(grayBytes, context.grayTable, context.grayTableRaw); r != kImgOk) return r;

  // The parts follow one another without offsets of their own. Three inputs with n = 9 and four
  // channels put the grid at 103, the mono table 2916 bytes later at 3019, the gray table at 3028
  // and the gray map 36 bytes on at 3064.
  const size_t monoAt = gridAt + size_t(GridPoints(record) * record.channels);
  const size_t colourGrayAt = monoAt + size_t(n);
  const size_t grayMapAt = colourGrayAt + size_t(grayBytes);
  if (record.colourFlag == 0 && IsColourType(record.lutType)) {
    int r = kImgOk;
    if (fourInputs) {
      // A four-input table corrects its own black axis, so the mono bytes are read only for three
      // inputs.
      r = GrayAxis4Inverse(record);
    } else {
      const ByteSpan mono = in.SpanAt(monoAt, size_t(n));
      r = in.Overran() ? kImgBadData : GrayDiagonal3(context, mono.data());
    }
    if (r != kImgOk) return r;
  }
  const int kind = KindDigit(context);
  const int32_t documentType = context.create.documentType;
  // The gray table is read only for kinds '2' and '3', and the map that follows it only for kind
  // '3'. The map does not depend on the colour flag or the variant.
  if (documentType == kDocumentType2 && record.colourFlag == 1 && context.create.documentVariant == 0 &&
      (kind == '2' || kind == '3')) {
    const ByteSpan table = in.SpanAt(colourGrayAt, size_t(grayBytes));
    if (in.Overran()) return kImgBadData;
    std::copy(table.begin(), table.end(), context.grayTable);
  }
  if (documentType == kDocumentType2 && kind == '3') {
    const ByteSpan map = in.SpanAt(grayMapAt, 256);
    if (in.Overran()) return kImgBadData;
    std::copy(map.begin(), map.end(), context.grayMap);
  }
  if (in.Overran()) return kImgBadData;
  // This form has no gray curve, so one left from before is released as the last step.
  return ReleaseGrayCurve(record);
}

int Clr0ReadChunkedLut(Type0ColourContext& context, ByteSpan block) {
  ColourInfoRecord& record = *context.info;
  ByteReader in(block);
  record.mainLutNumber = context.mainLutNumber;
  record.firstHalftoneBlock = context.firstHalftoneBlock;
  record.smbId = context.smbId;
  record.secondColourOrMono = context.secondColourOrMono;
  context.lutKind = in.U8At(fmt::kKindOffset);

  ChunkPlaces chunks;
  // The ink system decides which of the two density chunks counts.
  const uint32_t densityTag = context.band.inkSystem != kInkOneBlack ? fmt::Tag("cdbg") : fmt::Tag("mdbg");
  if (const int r = FindChunks(in, densityTag, chunks); r != kImgOk) return r;
  if (!chunks.Has(kClut)) return kImgBadData;
  // These chunks come before the table because the gray conversion needs the densities and the
  // gray curve needs the encoding returned here.
  const int32_t grayEncoding = ReadAdjustmentChunks(in, chunks, context);

  ClutHeader clut;
  if (const int r = ReadClutChunk(in, chunks.at[kClut], context, clut); r != kImgOk) return r;
  if (const int r = ReadGrayCurveChunk(in, chunks, grayEncoding, record); r != kImgOk) return r;

  // One row of channel values for each point of the first axis, so this must follow the table,
  // which sets the channel number.
  const int64_t grayBytes = int64_t{clut.counts[0]} * record.channels;
  if (const int r = AllocInto(grayBytes, context.grayTable, context.grayTableRaw); r != kImgOk) return r;
  if (const int r = ConvertForGray(in, chunks, clut, context); r != kImgOk) return r;
  if (const int r = ReadDocumentGrayChunks(in, chunks, grayBytes, context); r != kImgOk) return r;
  return in.Overran() ? kImgBadData : kImgOk;
}

int Clr0ReadClut(Type0ColourContext& context, ByteSpan block, int which) {
  // The record that context.clut[which] points to must exist; this function fills it and allocates
  // only its grid.
  ClutRecord& clut = *context.clut[which];
  ByteReader in(block);
  const Directory directory = ReadDirectory(in);
  for (uint32_t i = 0; i < directory.count; ++i) {
    const DirectoryEntry entry = ReadDirectoryEntry(in, i);
    // The first "clut" chunk decides the result, whereas FindChunks lets the last one win. A block
    // without one, or with an invalid directory, falls through to bad data.
    if (entry.tag != fmt::Tag("clut")) continue;
    const size_t at = entry.offset;
    clut.channels = in.U8At(at + fmt::kClutChannelsOffset);
    for (int axis = 0; axis < 3; ++axis) clut.counts[axis] = in.U8At(at + fmt::kClutCountsOffset + axis);
    // Clr0InterpolateClut writes three channels per pixel, so fewer cannot be accepted.
    if (clut.channels < 3 || clut.channels > kMaxLutChannels) return kImgBadData;
    // The channel codes are stepped over and not kept.
    size_t p = at + fmt::kClutCodes3Offset + size_t(clut.channels);
    for (int axis = 0; axis < 3; ++axis) {
      const int32_t count = clut.counts[axis];
      // An axis needs two points to form a single cell.
      if (count < 2 || count > kMaxAxisPoints || !in.Holds(p, size_t(count))) return kImgBadData;
      for (int32_t k = 0; k < count; ++k) {
        clut.points[axis][k] = in.U8At(p + k);
        // The points must rise strictly; two equal ones would make a cell of length zero, by which
        // the interpolation divides.
        if (k > 0 && clut.points[axis][k] <= clut.points[axis][k - 1]) return kImgBadData;
      }
      // The ends at 0 and 255 ensure that every pixel byte falls inside a cell.
      if (clut.points[axis][0] != 0 || clut.points[axis][count - 1] != 255) return kImgBadData;
      // Each list is stepped over by its own count, so the three axes may differ in length.
      p += size_t(count);
    }
    const int64_t bytes = int64_t{clut.counts[0]} * clut.counts[1] * clut.counts[2] * clut.channels;
    if (!in.Holds(p, size_t(bytes))) return kImgBadData;
    // The old grid is released only after the new one is known to lie within the block. Clearing
    // the pointers then keeps a failed allocation from leaving a reference to released memory.
    ImgReleaseRaw(clut.gridRaw);
    clut.grid = nullptr;
    clut.gridRaw = nullptr;
    if (const int r = AllocInto(bytes, clut.grid, clut.gridRaw); r != kImgOk) return r;
    const ByteSpan grid = in.SpanAt(p, size_t(bytes));
    std::copy(grid.begin(), grid.end(), clut.grid);
    return kImgOk;
  }
  return kImgBadData;
}

int Clr0ReadClutGamma(Type0ColourContext& context, ByteSpan block) {
  ByteReader in(block);
  const Directory directory = ReadDirectory(in);
  // Both chunks must turn up, in either order; if a tag repeats, its last chunk is kept.
  bool matrix = false, gamma = false;
  for (uint32_t i = 0; i < directory.count; ++i) {
    const DirectoryEntry entry = ReadDirectoryEntry(in, i);
    const size_t at = entry.offset;
    if (entry.tag == fmt::Tag("clut")) {
      // Here the "clut" chunk carries matrix 2 where a table's header would be.
      if (!in.Holds(at, fmt::kMatrixChunkSize)) return kImgBadData;
      for (int k = 0; k < fmt::kMatrixValues; ++k)
        context.matrix2[k] = in.SLE16At(at + fmt::kMatrixOffset + 2 * size_t(k));
      matrix = true;
    } else if (entry.tag == fmt::Tag("gama")) {
      // The pre-conversion gamma is one byte.
      if (!in.Holds(at, fmt::kFieldsOffset + 1)) return kImgBadData;
      context.preGamma = in.U8At(at + fmt::kFieldsOffset);
      gamma = true;
    }
  }
  // The back conversion raises to 100 / gamma.
  return matrix && gamma && context.preGamma > 0 ? kImgOk : kImgBadData;
}

}  // namespace korvane::imaging
