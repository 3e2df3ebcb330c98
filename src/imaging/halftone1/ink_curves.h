// Calibration of the dot-size tables: when the colour engine has loaded per-ink calibration
// curves, every level of an ink's table moves to the position its curve gives, so a calibrated ink
// value gets the dot amounts of its calibrated position.
#pragma once

#include <cstdint>

#include "imaging/halftone1/kind1_state.h"

namespace korvane::imaging {

inline constexpr int32_t kCalibCodes = 14;

// The curves by channel code: 256 fixed-point positions each on the 256-step ink scale, or null.
struct InkCurves {
  const int32_t* curve[kCalibCodes];
  int32_t fractionBits;
};

// Remaps zone table zoneTable of every slot of the ink system's inks (and slot 8 when black was
// split) through the curves. Nothing changes unless every curve is there: 512 then, or for an
// ink system above 10; 257/258 when the work copy cannot be had; else 0.
int Ht1ApplyInkCurves(SmbTable* smbTables, const InkCurves& curves, int32_t inkSystem, int32_t zoneTable,
                      int32_t extraSlotFlag);

// One zone table through one curve, reading from an unchanged copy src.
void Ht1RemapLevels(SmbLevel* table, const SmbLevel* src, const int32_t* curve, int32_t fractionBits);

}  // namespace korvane::imaging
