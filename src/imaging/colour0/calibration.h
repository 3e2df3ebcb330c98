// Printer calibration curves: from the printer's own calibration reply, or from a calibration file.
//
// The printer measures how strongly each ink prints and reports one ID value per ink, group and
// sample. Three data blocks say what to do with them: the ink combination block maps reported inks
// to channel codes and picks the group for this mode, the dot-level block gives the amount of ink
// each level lays down, and the IcTable turns an ID value into a density factor. The result is one
// curve per ink: for each level, the input position whose ink amount matches what this printer
// needs to print the level as the tables meant it.
#pragma once

#include <cstdint>

#include "base/byte_reader.h"
#include "imaging/common/curve_block.h"
#include "imaging/common/memory.h"

namespace korvane::imaging {

inline constexpr int32_t kInkCombinationBlock = 991;
inline constexpr int kCalibMaxInks = 12;
inline constexpr int kCalibMaxGroups = 6;
inline constexpr int kCalibMaxSamples = 4;
inline constexpr int kCalibMaxArrays = 8;
inline constexpr int kCalibMaxRecords = 17;
inline constexpr int32_t kCalibAnySlot = 12;  // the level record of every ink without its own
inline constexpr int32_t kCalibFractionBits = 8;

// One dot-level record as the calibration reads it: 256 points of up to eight dot kinds.
struct CalibLevelRecord {
  int32_t points;
  uint32_t fullScale;
  int32_t arrays;
  uint8_t present[kCalibMaxArrays];
  uint32_t levels[256][kCalibMaxArrays];
  uint32_t weights[kCalibMaxArrays];  // ink of one dot of each kind
};

struct CalibSlotPair {
  int32_t slot;
  int32_t record;
};

struct CalibLevelSet {
  int32_t pairCount;
  CalibSlotPair pairs[kCalibMaxRecords];
  int32_t recordCount;
  CalibLevelRecord records[kCalibMaxRecords];
};

// What the calibration knows of the job when it starts.
struct CalibSetup {
  CalibCurveSet* curves;    // the set in the first ColourInfoRecord
  int32_t* flag;            // its calibration flag
  int32_t correctionBlock;  // the IcTable: block base + the selected row's correction offset
  int32_t smbId;            // the dot-level block
  char microName[16];
  char inkSetName[16];
  int32_t inkSystem;
  int32_t outBits;
};

// The printer calibration in progress (kind 2 of the ink-ID correction).
struct CalibState {
  CalibSetup setup;
  int32_t step;  // 1 expects 991, 3 the dot-level block, 4 the IcTable, 5 done
  int32_t valueCount;
  uint8_t values[128];
  // From the ink combination block.
  int32_t inks;              // I
  int32_t groups;            // D2
  int32_t samples;           // D3
  int32_t group;             // g
  int32_t column;            // h
  int32_t channels;          // C
  int32_t valuesPerChannel;  // V; 0 when no mapping applied
  uint8_t channelCodes[kCalibMaxInks];
  uint8_t inkIndex[kCalibMaxInks][2];
  int32_t averaged[kCalibMaxGroups][kCalibMaxInks][kCalibMaxSamples];  // A[d2][c][d3]
  CalibLevelSet* levels;
  RawHandle levelsRaw;
};

// Starts the calibration from the reported values (byte 1 = N + 1, values from byte 3): 0 with the
// first block (991, or -1 when every value is 0), or 512 for a missing mode name or a bad count.
int CalibStart(CalibState& state, const CalibSetup& setup, ByteSpan reported, int32_t& firstBlock);
// One block of the calibration: 0, 512 (unusable ink combination block), 992 or 768 (unusable
// dot-level block), 1 (any other failure), 257 or 258.
int CalibLoadStep(CalibState& state, ByteSpan block, int32_t& next);
// Releases what the state holds.
void CalibRelease(CalibState& state);

// Copies the curves of a calibration file into set: 0; 1 when the file is not one or is cut short,
// 2 when its layout values are not the ones this module reads.
int CalibLoadCurves(CalibCurveSet* set, ByteSpan file);

// Exposed for tests: the dot-level reader and the curve computation.
int CalibReadLevels(ByteSpan block, CalibLevelSet& set);
const CalibLevelRecord* CalibLevelsForSlot(const CalibLevelSet& set, int32_t code);

}  // namespace korvane::imaging
