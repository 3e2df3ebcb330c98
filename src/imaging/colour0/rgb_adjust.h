// The RGB adjustment: brightness, contrast, gamma, channel offsets, an optional user RGB table,
// saturation and sharpening, turned into per-channel tables and applied to rows of table nodes.
#pragma once

#include <cstdint>

#include "imaging/common/memory.h"
#include "imaging/common/records.h"

namespace korvane::imaging {

// Layout codes: where colour channels 1, 2, 3 sit in a pixel.
inline constexpr int32_t kRgbLayout3Rgb = 1;   // 3 bytes at 0, 1, 2
inline constexpr int32_t kRgbLayout3Bgr = 2;   // 3 bytes at 2, 1, 0
inline constexpr int32_t kRgbLayout4Xrgb = 3;  // 4 bytes at 1, 2, 3
inline constexpr int32_t kRgbLayout4Rgbx = 7;  // 4 bytes at 0, 1, 2

inline constexpr int32_t kDefaultGamma = 150;

struct RgbAdjustRecord {
  int32_t words[7];  // create words 0 to 6
  int32_t sharpenMode;
  int32_t tables[6][256];  // 0 to 2 per colour channel; 3 to 5 the gray curve's
  int32_t offset[3];
  int32_t bytesPerPixel;
  int32_t layoutCode;
  RawHandle raw;
};

// v^(e / 100) on the 0 to 255 scale, in integers, from logarithms of primes.
int32_t GammaMap(int32_t v, int32_t e);

// Builds a record from the create record's words 0 to 6 (and its directory's gamma and RGB table)
// for a colour table made for tableGamma: 0; 513 bad words; 514 bad sharpening mode or gamma;
// 515 bad layout code; 768 an RGB table too short; 257, 258 memory.
int RgbAdjustCreate(const EngineCreateRecord& words, int32_t sharpenMode, int32_t layoutCode,
                    RgbAdjustRecord*& outRecord, int32_t tableGamma);
int RgbAdjustApply(const RgbAdjustRecord& record, int32_t count, const uint8_t* in, uint8_t* out);
// Fills tables 3 to 5 for the gray curve: as RgbAdjustCreate without the channel offsets;
// 1024 when the directory holds an RGB table.
int RgbAdjustCreateGray(const EngineCreateRecord& words, int32_t sharpenMode, int32_t layoutCode,
                        RgbAdjustRecord& record, int32_t tableGamma);
int RgbAdjustApplyGray(const RgbAdjustRecord* record, int32_t count, const uint8_t* in, uint8_t* out);
int RgbAdjustDestroy(RgbAdjustRecord* record);

}  // namespace korvane::imaging
