// The colour table block of colour type 0: where each field sits. A block whose kind byte is "5"
// is a directory of tagged chunks; every chunk begins with its four-letter tag, and its fields are
// counted from the chunk's start. Multi-byte fields are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvane::imaging::lut_format {

// The block.
inline constexpr size_t kKindOffset = 15;  // "1", "2", "3" (0x80 added: four inputs) or "5"
inline constexpr uint8_t kChunkedKind = '5';

// The chunk directory: a count, then {tag, offset of the chunk from the block's start} entries.
inline constexpr size_t kDirectoryCountOffset = 20;
inline constexpr size_t kDirectoryEntriesOffset = 24;
inline constexpr size_t kDirectoryEntrySize = 8;
inline constexpr size_t kEntryTagOffset = 0;
inline constexpr size_t kEntryChunkOffset = 4;

constexpr uint32_t Tag(const char (&t)[5]) {
  return uint32_t{uint8_t(t[0])} | uint32_t{uint8_t(t[1])} << 8 | uint32_t{uint8_t(t[2])} << 16 |
         uint32_t{uint8_t(t[3])} << 24;
}

// Every chunk's own fields start after its tag.
inline constexpr size_t kFieldsOffset = 4;

// "dncn": four signed density adjustments; "hucn": three signed hue adjustments; "chcn": one
// signed chroma adjustment.
inline constexpr size_t kDensityChunkSize = 8;
inline constexpr size_t kHueChunkSize = 7;
inline constexpr size_t kChromaChunkSize = 5;

// "cdbg" (colour inks) or "mdbg" (one black ink): the densities at black and at white, signed 16-bit.
inline constexpr size_t kDensityBlackOffset = 4;
inline constexpr size_t kDensityWhiteOffset = 6;
inline constexpr size_t kDensityPairChunkSize = 8;

// "encd": the encoding values, in the order 1, 3, the gray curve's, 2.
inline constexpr size_t kEncoding1Offset = 4;
inline constexpr size_t kEncoding3Offset = 5;
inline constexpr size_t kGrayEncodingOffset = 6;
inline constexpr size_t kEncoding2Offset = 7;
inline constexpr size_t kEncodingChunkSize = 8;

// "clut": the table. Three inputs: channel codes from 10; four inputs: axis 4's count at 10 and the
// codes from 11. Then the axes' point lists, then the grid.
inline constexpr size_t kClutInputsOffset = 4;  // 3, or any other value for four inputs
inline constexpr size_t kClutChannelsOffset = 5;
inline constexpr size_t kClutLutTypeOffset = 6;
inline constexpr size_t kClutCountsOffset = 7;  // axes 1, 2, 3
inline constexpr size_t kClutCount4Offset = 10;
inline constexpr size_t kClutCodes3Offset = 10;
inline constexpr size_t kClutCodes4Offset = 11;
inline constexpr uint8_t kClutThreeInputs = 3;
inline constexpr size_t kClutChunkSize = 10;

// "mlut": the mono table lies at 8 plus the byte at 7. "cgry": the colour gray table lies at 8 plus
// the bytes at 7 and at 5.
inline constexpr size_t kTableSkipOffset = 7;
inline constexpr size_t kTableExtraSkipOffset = 5;
inline constexpr size_t kTableBase = 8;
inline constexpr size_t kMonoChunkSize = 8;
inline constexpr size_t kColourGrayChunkSize = 8;

// "gmcn": the 256-byte gray map.
inline constexpr size_t kGrayMapOffset = 6;
inline constexpr size_t kGrayMapSize = 256;
inline constexpr size_t kGrayMapChunkSize = kGrayMapOffset + kGrayMapSize;

// "cspc" or "csin": a 3 x 3 matrix of signed 16-bit values in row order.
inline constexpr size_t kMatrixOffset = 4;
inline constexpr int kMatrixValues = 9;
inline constexpr size_t kMatrixChunkSize = kMatrixOffset + 2 * kMatrixValues;

// "gama": gamma x 100, 16-bit.
inline constexpr size_t kGammaOffset = 4;
inline constexpr size_t kGammaChunkSize = 6;

// "egry": the gray curve. Channel count Q, level count L, its table gamma and kind; from 14 the Q
// channel codes, then L input levels, then L x Q 16-bit values.
inline constexpr size_t kCurveChannelsOffset = 5;
inline constexpr size_t kCurveLevelsOffset = 7;
inline constexpr size_t kCurveGammaOffset = 8;
inline constexpr size_t kCurveKindOffset = 10;
inline constexpr size_t kCurveCodesOffset = 14;
inline constexpr size_t kGrayCurveChunkSize = 14;

}  // namespace korvane::imaging::lut_format
