// Colour type 0's private context: what the engine keeps between its block loads. The ink-ID
// correction reads it too (the selection, the main table, the gray curve).
#pragma once

#include <cstdint>

#include "base/byte_reader.h"
#include "imaging/common/colour_info.h"
#include "imaging/common/memory.h"
#include "imaging/common/records.h"

namespace korvane::imaging {

struct IdCorrection;

// A pre-conversion table: three inputs, at least three outputs, of which the first three replace
// the pixel's three colour bytes.
struct ClutRecord {
  int32_t reserved;
  RawHandle gridRaw;
  uint8_t* grid;
  int32_t channels;
  int32_t counts[3];
  int32_t points[3][kMaxAxisPoints];
};

// Load states of the engine (block consumed in each).
inline constexpr int32_t kClr0StateSelection = 1;
inline constexpr int32_t kClr0StateClut1 = 2;
inline constexpr int32_t kClr0StateClut2 = 3;
inline constexpr int32_t kClr0StateClutGamma = 4;
inline constexpr int32_t kClr0StateMainLut = 5;
inline constexpr int32_t kClr0StateCorrection = 6;  // and up

// How the three table axes are read from an input pixel.
struct PixelLayout {
  int16_t bytesPerPixel;
  int16_t axisOffset[3];
};

struct Type0ColourContext {
  RawHandle ownRaw;
  EngineCreateRecord create;
  BandRecord band;
  int32_t loadState;
  ColourInfoRecord* info;
  RawHandle infoRaw;
  IdCorrection* correction;  // while the ink-ID correction loads
  uint8_t* grayTable;        // first-axis count x channels: the colour table's gray axis
  RawHandle grayTableRaw;
  int16_t documentIndex;  // matched against the selection table
  int16_t lutKind;        // byte 15 of the main table block
  int16_t defaultDocumentIndex;
  int16_t blackChannel;
  PixelLayout layout;
  int16_t density[4];  // document adjustments (the first three are used)
  int16_t secondary[3];
  int16_t hue[3];
  int16_t chroma;
  uint8_t grayMap[256];  // first byte 255: no map
  int16_t selectionVersion;
  int32_t blockBase;  // main table number rounded down to a thousand
  int32_t mainLutNumber;
  int32_t firstHalftoneBlock;
  int32_t gamma;  // x 100, the main table's "gama"
  int16_t matrix1[9];
  int16_t matrix2[9];
  int32_t preGamma;  // x 100, from the clut+gama block
  int32_t correctionOffset;
  int32_t clut1;
  int32_t clut2;
  int32_t clutGamma;
  int32_t smbId;
  int32_t secondColourOrMono;
  int32_t clutOffsets[4];
  ClutRecord* clut[2];
  RawHandle clutRaw[2];
  char inkSetName[16];
  int32_t bSmbId;
  int32_t upper;
  int32_t lower;
  int32_t left;
  int32_t right;
  char microName[16];
};

// Reads the selection table in block with the context's settings, stores the selection in the
// context (and the version in its ColourInfoRecord) and answers the main table number, or 0 when
// no row matched. outError: 0, 257 / 258 for memory, 768 for a malformed table, 259 / 260.
int32_t Clr0ReadSelectionTable(Type0ColourContext& context, ByteSpan block, int& outError);

// The 16-bit little-endian value at p, zero-extended.
inline int32_t Clr0ReadLE16(const uint8_t* p) {
  return p[0] | p[1] << 8;
}

}  // namespace korvane::imaging
