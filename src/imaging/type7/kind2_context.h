// The context of halftone kind 2: the gray engine that renders the lightness of RGB pixels with
// the eight inks, the amount of each ink for each gray level coming from colour type 7's table.
#pragma once

#include <cstdint>

#include "imaging/common/curve_block.h"
#include "imaging/common/memory.h"
#include "imaging/common/mersenne_twister.h"
#include "imaging/common/resolution_ratio.h"
#include "imaging/common/screening.h"
#include "imaging/type7/type7_records.h"

namespace korvane::imaging {

// A zone table of kind 2 is indexed by the 16-bit ink amount itself.
inline constexpr int32_t kHt2Levels = 65535;
// The 128 amounts from here up lie past the last curve segment and take its last point.
inline constexpr int32_t kHt2LastSegmentEnd = 510 * 128 + 128;
inline constexpr int32_t kHt2Planes = 8;
inline constexpr int32_t kHt2Buffers = 20;
inline constexpr int32_t kHt2ErrorBuffer = 0;
inline constexpr int32_t kHt2ThresholdBuffer = 1;
inline constexpr int32_t kHt2StreamBuffer = 2;

struct Ht2DotTable {
  SmbLevel zone[kZoneTables][kHt2Levels];
};

// The ink-ID weights table of the INK-ID block: three dot-size weights from three IDs, by ink.
struct IcTableSlot {
  int32_t key;
  int32_t offsets[3];
  int32_t lines[3][4];  // x0, x1, y0, y1
  int32_t tables[3][256];
};
struct IcTable {
  int32_t version;
  int32_t lowest;
  int32_t highest;
  int32_t lengthFlag;
  int32_t count;
  int32_t samples;
  int32_t two;
  int32_t mode;  // 0 tables, 1 lines
  int32_t out[3];
  IcTableSlot slot[16];
};

struct Kind2Band {
  int32_t resolutionX;
  int32_t resolutionY;
  int32_t screenMode;
  int32_t outBit;
  int32_t inputChannels;
  int32_t inkSystem;
  int32_t lineWidth;
  int32_t pageLength;
  int32_t replicationCode;
  int32_t secondRowFlag;  // always 0
};

struct Kind2HalftoneContext {
  const uint8_t* grayTable;  // 256 rows of four words (Clr7PackedWord)
  int32_t ratio;             // ResolutionRatio
  ThresholdMatrix matrix;
  int32_t errorAreaSize;
  int32_t* errorArea;
  int32_t* errorRowsA[kHt2Planes];
  int32_t* errorRowsB[kHt2Planes];
  int32_t thresholdCurve[kThresholdCurveEntries];
  MersenneTwister mt;
  int64_t rebuildScratch[1024];
  int32_t planeCount;
  int32_t loadStep;
  int32_t loadComplete;  // 1 once the last block was taken; a failed step clears it for good
  // Run fields, rewritten by every run.
  int32_t inputChannels;
  int32_t lineWidth;
  int32_t pageLength;
  int32_t outBit;
  int32_t replicationCode;
  int32_t secondRowFlag;
  const uint8_t* const* inputLines;
  uint8_t* const* outputRows;
  int32_t bytesPerPlaneRow;
  int32_t startBit;
  int32_t pixelCount;
  int32_t startX;
  int32_t lineCount;
  int32_t lineNumber;
  int32_t previousLine;
  int32_t screenMode;
  int32_t endX;
  int32_t extraSlotFlag;
  Kind2Band band;
  SideWidths borderWidths;
  SideWidths transitionWidths;
  VerticalBands verticalBands;
  VerticalBands verticalBandsCopy;
  BufferRecord buffers[kHt2Buffers];
  uint32_t* levelStreams[1 + kHt2Planes];
  RawHandle raw;
  LevelTriple curveTriples[kSmbSlots];
  int32_t icWeights[3];
  LevelTriple levelScratch[2 * kSmbLevels];
  LevelZoneSet smbTables;  // by slot: zone tables 0 to 2 of 512 points {small, medium, large}
  Ht2DotTable dotTables[kSmbSlots];
  ZoneLayout zones;
  IcTable icTable;
  InkIdRecord inkIds;
};

// Load steps and their helpers.
int Ht2ReadInkCurves(Kind2HalftoneContext& c, ByteSpan block);
int Ht2LoadMatrix(Kind2HalftoneContext& c, ByteSpan block);
int Ht2AllocWorkRows(Kind2HalftoneContext& c);
void Ht2BuildThresholdCurve(int32_t ratio, int32_t outBit, int32_t curve[kThresholdCurveEntries]);
void Ht2ExpandCurve(const LevelTriple* points, SmbLevel* table);
void Ht2CumulateLevels(SmbLevel* table, int32_t count);
int Ht2ReadInkCombination(ByteSpan block, InkIdRecord& ids);
int Ht2ScatterInkValues(InkIdRecord& ids);
int Ht2ReadIcTable(ByteSpan block, IcTable& table);
int Ht2IcLookup(IcTable& table, const int32_t in[3], int32_t code);
int Ht2RebuildDotTables(Kind2HalftoneContext& c);
int32_t Ht2ChannelSlot(int32_t code);

uint32_t Ht2Random(Kind2HalftoneContext& c);

// One run of one or two lines through the driver of the context's depth and ratio.
int Ht2ScreenRun(Kind2HalftoneContext& c);

}  // namespace korvane::imaging
