// The records of colour type 7, the monochrome colour engine, and the info record that halftone
// kind 2 reads: one ink table of up to 256 rows (one per gray level) of eight 16-bit ink amounts,
// shaped by tone sliders, balance, ink limit and gain, then packed four words a row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/byte_reader.h"
#include "imaging/common/memory.h"
#include "imaging/common/records.h"

namespace korvane::imaging {

inline constexpr int32_t kClr7Rows = 256;
inline constexpr int32_t kClr7Channels = 8;
inline constexpr int32_t kClr7DocumentType = 7;
inline constexpr int32_t kClr7InkSystem = 9;
inline constexpr int32_t kClr7UnsetValue = -999;
inline constexpr int32_t kClr7BlockSelection = 0;
inline constexpr int32_t kClr7BlockIcData = 990;
inline constexpr int32_t kClr7LoadDone = -999;
inline constexpr int32_t kClr7MaxGain = 65280;

// The user's nine tone sliders, copied at create.
struct ToneSliderRecord {
  int32_t balanceA;  // with balanceB inside the circle of radius 75
  int32_t balanceB;
  int32_t power;       // numerator of the tone curve's power, above 0
  int32_t midtone;     // -25 to 25
  int32_t contrast;    // -25 to 25
  int32_t shadow;      // -25 to 25
  int32_t highlight;   // -25 to 25
  int32_t floor;       // -50 to 0
  int32_t fixedScale;  // 0 or 1
};

inline constexpr int32_t kInkIdValues = 128;
inline constexpr int32_t kInkIdSlots = 16;
inline constexpr int32_t kInkIdGroups = 6;
inline constexpr int32_t kInkIdComponents = 3;
inline constexpr int32_t kNameChars = 16;

// What the printer reported about its inks; halftone kind 2 copies it and completes it.
struct InkIdRecord {
  int32_t values[kInkIdValues];  // -1 where absent
  int32_t dims[3];               // slots, groups, components
  int32_t valueCount;
  int32_t inkIdBlock;
  int32_t slotCodes[kInkIdSlots];  // -1 where unmapped
  int32_t microGroup;
  char inkSetName[kNameChars];
  char microName[kNameChars];
  int32_t inkSystem;
  int32_t flag;  // 1: the status bytes carried a non-zero ID, so kind 2 rebuilds its dot tables
  int32_t roles[3];
  int32_t orders[3];
  int32_t perSlot[kInkIdGroups][kInkIdSlots][kInkIdComponents];  // -1 where absent
};

// The colour-balance tables of "ctcn".
struct BalanceTables {
  int32_t count;
  int32_t kind;
  int32_t scaleType;
  int32_t range[3][2];  // (lowest, highest)
  int32_t four[13][4];  // by channel code
  int32_t six[13][6];   // by channel code
  int32_t headerByte;
  int32_t codes[8];
};

struct Type7ColourInfoRecord {
  int32_t rasterStep;
  int32_t model;
  int32_t resolution[2];
  int32_t media;
  int32_t firstHalftoneBlock;
  int32_t inkDescription[19];
  int32_t debug[2];
  int32_t gamma;
  // "abwp"
  int32_t headerByte0;
  int32_t channelCount;
  int32_t rowCount;
  int32_t powerReference;
  int32_t headerByte11;
  int32_t fullScale;
  int32_t levels[kClr7Rows];
  int32_t headerByte6;
  int32_t channelCodes[kClr7Channels];
  int32_t encoding[5];
  BalanceTables balance;
  // rows x channels amounts, row-major; packed, each row is four 32-bit words.
  alignas(4) uint16_t inkTable[kClr7Rows * kClr7Channels];
  uint16_t scratch[kClr7Rows * kClr7Channels];
  InkIdRecord inkIds;
};

// The ink limit's chunk value: "inkd" value 12, at chunk offset 26.
inline constexpr int32_t kInkLimitIndex = 12;

// The packed gray table as kind 2 reads it: row g, word k = plane 2k high, plane 2k + 1 low. The
// words were written over the 16-bit amounts, so they are read back as bytes.
inline const uint8_t* Clr7PackedRows(const Type7ColourInfoRecord& record) {
  return reinterpret_cast<const uint8_t*>(record.inkTable);
}
inline uint32_t Clr7PackedWord(const uint8_t* rows, int32_t index) {
  uint32_t word;
  std::memcpy(&word, rows + 4 * static_cast<size_t>(index), sizeof word);
  return word;
}

int32_t Clr7FindChannel(const Type7ColourInfoRecord& record, int32_t code);
int Clr7CheckBandRecord(const BandRecord* band);

}  // namespace korvane::imaging
