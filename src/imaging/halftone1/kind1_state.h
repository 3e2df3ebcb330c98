// The working state of the colour halftone engine (halftone kind 1).
//
// One Kind1HalftoneState per engine instance, allocated zero-filled in the first load step and
// filled by the load steps; the line engines and the diffusion bodies read it, and every run
// rewrites its run fields. A zero-filled state is valid: a slot that no dot-size block fills has
// all amounts 0 and prints nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/common/mersenne_twister.h"
#include "imaging/common/screening.h"

namespace korvane::imaging {

// The dot sizes of one ink slot; ink value v uses level 2v.
struct SmbTable {
  SmbLevel zone[kZoneTables][kSmbLevels];
};

struct Kind1HalftoneState {
  uint32_t* lutA;  // dense ink table of colour table 0
  uint32_t* lutB;  // of colour table 1; lutA with one table
  int32_t lutChannels;
  int32_t inkCount;  // 4, 6, 7 or 8
  int32_t nodePositions[256];
  int32_t thresholdCurve[kThresholdCurveEntries];
  int32_t ratioMethod;  // ResolutionRatio: kRatioSquare to kRatioWideFour
  SmbLevel levelScratch[2 * kSmbLevels];
  SmbTable smbTables[kSmbSlots];
  ThresholdMatrix matrix;
  MersenneTwister mt;
  int32_t regridScratch[2307];
  int32_t errorAreaSize;  // bytes
  int32_t* errorArea;
  int32_t* errorRowsA[kMaxInks];  // rows 1, 3, ..., 15: the small stage (and the 1-bit bodies)
  int32_t* errorRowsB[kMaxInks];  // rows 0, 2, ..., 14: the medium stage
  uint32_t* detailRow;
  uint32_t* levelRows[kMaxInks];
  ZoneLayout zones;
  SideWidths borderWidths;
  SideWidths transitionWidths;
  VerticalBands verticalBands;      // full transitions: the blend weights
  VerticalBands verticalBandsCopy;  // overlapping transitions meet midway: the classification
  // Run fields, rewritten by every run.
  int32_t inputChannels;  // 4 selects the CMYK engines
  int32_t lineWidth;
  int32_t pageLength;
  int32_t outBit;
  int32_t replicationCode;
  int32_t secondRowFlag;
  const uint8_t* const* inputLines;  // line 0 pixels, line 1 pixels, line 0 tags, line 1 tags
  uint8_t* const* outputRows;        // row 0 base, row 1 base
  int32_t bytesPerPlaneRow;
  int32_t startBit;  // pixel position of the run's first pixel inside its first output byte
  int32_t pixelCount;
  int32_t startX;
  int32_t lineCount;
  int32_t lineNumber;
  int32_t previousLine;
  int32_t screenMode;
  int32_t endX;
  int32_t extraSlotFlag;  // 1 when slot 8 holds black one dot size down
};

// What a screening pass over one ink plane of a run is given: the ordered dither and the
// diffusion bodies take the same record. Masks and shifts are the fixed code layout below.
struct PlaneRun {
  const ZoneLayout* zones;    // the run's zones, clipped to the run and evened
  uint32_t pending[2];        // the plane's row-0 and row-1 words as the first byte left them
  const SmbTable* table;      // the dot sizes of the plane's slot
  int32_t zoneTable;          // the line's band table: 0 border, 1 body, 2 vertical blend
  int32_t pixelPos;           // word position of the first block's left pixel (even)
  int32_t matrixPos;          // the plane's matrix position before the first block
  const uint32_t* levelRow;   // one level word per block
  const uint32_t* detailRow;  // one detail bit per block, 32 a word
  uint8_t* outRows[2];        // where this pass's first output byte of row 0 and row 1 goes
  int32_t* errorRowMedium;    // 2-bit: errorRowsB[plane]; unused by the 1-bit bodies
  int32_t* errorRowSmall;     // 2-bit: errorRowsA[plane]; 1-bit: the plane's one error row
};

}  // namespace korvane::imaging
