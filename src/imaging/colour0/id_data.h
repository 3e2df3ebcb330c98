// The inputs of the ink-ID correction: the printer's ink IDs, the channel map, and the IDs the
// colour tables were made for with the rules of the correction (the ic_data text or a legacy table).
//
// Every ink batch carries ID values; when the printer's inks differ from the ones the tables were
// measured with, the correction picks a curve per ink by the difference.
#pragma once

#include <cstdint>

#include "base/byte_reader.h"
#include "imaging/common/memory.h"

namespace korvane::imaging {

struct Type0ColourContext;
struct ColourInfoRecord;

inline constexpr int kIdMaxValues = 20;
inline constexpr int kIdMaxRows = 4;
inline constexpr uint8_t kIdNoGroup = 0xFF;

// Correction modes.
inline constexpr int32_t kIdModeSingle = 1;
inline constexpr int32_t kIdModeDual = 2;
inline constexpr int32_t kIdModeSmbRate = 4;

struct IdRows {
  int32_t length;
  int32_t rowCount;
  int32_t values[kIdMaxRows][kIdMaxValues];
};

struct IdCorrContext {
  RawHandle raw;
  int32_t state;
  Type0ColourContext* colour;
  ColourInfoRecord* info;
  int32_t inkSystem;
  int32_t resolutionX;
  int32_t resolutionY;
  uint8_t key;
  uint8_t channelMap[kIdMaxValues];
  IdRows list;  // the printer's ID strings as read (length n, up to four rows)
  IdRows printer;
  IdRows data;
  int32_t lastIdCount;  // values of the last "id" element
  int32_t inkNum;
  int32_t idRow;
  int32_t levelIds[kIdMaxValues][256];  // per ink and level, built by the curve path
  int32_t mode;
  int32_t colourConvMatched;
  uint8_t groups[kIdMaxValues][2];  // one or two ID indexes per channel, kIdNoGroup unused
  int32_t smbRate[3];
  uint8_t* table;  // kIdMaxValues rows of 256 bytes: one correction curve per output channel
  RawHandle tableRaw;
  int32_t step;
  int32_t ncRange;
  int32_t lowest;
  int32_t rankUpper;
  int32_t rankLower;
};

// The printer's ID strings into the context's list and key: 1 when a usable list was read, else 0.
int IdStringRead(IdCorrContext& context, const ByteSpan* strings);
// The channel map of block 980 for the key: 1, or 0 for a malformed block.
int IcMapRead(uint8_t (&map)[kIdMaxValues], ByteSpan block, uint8_t key);
// Block 990, a legacy ID table or the ic_data text: 0 or 768. lutChannels is the colour table's
// output channel count, the ID count of a legacy table; inkSetName is the selected row's.
int IdCorrReadIcData(IdCorrContext& context, ByteSpan block, int32_t lutChannels, const char* inkSetName);

}  // namespace korvane::imaging
