/*
 * Moves every level of an ink's dot-size table to the position its calibration curve gives.
 * Ht1ApplyInkCurves first checks the curves of all codes the ink system prints, then copies the
 * tables of one zone, remaps the copies through Ht1RemapLevels and writes them back. LerpLevel
 * reads between two levels with LerpFixed. The caller must have loaded the zone table and the
 * extra-slot flag beforehand.
 */
#include "imaging/halftone1/ink_curves.h"

#include "imaging/common/memory.h"
#include "imaging/common/result_codes.h"

namespace korvane::imaging {
namespace {

// The channel codes each ink system prints, in order.
struct InkSet {
  int32_t count;
  int32_t codes[12];
};
// Indexed by ink system, 0 to 10. No row may name two codes that share a slot in kSlotOfCalibCode,
// such as 6 and 7, or that slot's table would be remapped twice.
constexpr InkSet kInkSets[11] = {
    {1, {0}},
    {4, {1, 2, 3, 0}},
    {3, {1, 2, 3}},
    {6, {1, 2, 3, 0, 4, 5}},
    {7, {1, 2, 3, 0, 4, 5, 6}},
    {4, {1, 2, 3, 0}},
    {7, {1, 2, 3, 0, 4, 5, 7}},
    {7, {1, 2, 3, 0, 8, 9, 10}},
    {6, {1, 2, 3, 0, 8, 9}},
    {8, {1, 2, 3, 0, 4, 5, 7, 11}},
    {8, {1, 2, 3, 12, 8, 9, 10, 13}},
};
constexpr int32_t kSlotOfCalibCode[kCalibCodes] = {0, 1, 2, 3, 4, 5, 6, 6, 4, 5, 6, 7, 0, 7};
constexpr int32_t kMaxFractionBits = 16;

// Rounds to the nearest step: a = 100, b = 110, f = 1, bits = 2 gives (10 + 2) >> 2 = 3, so 103.
// The early return also covers bits = 0, where f is 0 and the shift by bits - 1 would be invalid.
int32_t LerpFixed(int32_t a, int32_t b, int32_t f, int32_t bits) {
  if (f == 0) return a;
  const int64_t step = (int64_t{b} - a) * f + (int64_t{1} << (bits - 1));
  return static_cast<int32_t>(a + (step >> bits));
}

// Positions are on the 512-level scale. A curve entry outside the ink scale would index past the
// table; it is held at the table's ends, which leaves every valid curve as it is.
SmbLevel LerpLevel(int64_t position, const SmbLevel* src, int32_t bits) {
  // The last position is level 510, reached with f = 0, so the upper neighbour is at most 510 as
  // well.
  const int64_t top = int64_t{kSmbLevels - 2} << bits;
  const int64_t p = position < 0 ? 0 : (position > top ? top : position);
  const int32_t index = static_cast<int32_t>(p >> bits);
  const int32_t f = static_cast<int32_t>(p & ((int64_t{1} << bits) - 1));
  const SmbLevel& a = src[index];
  const SmbLevel& b = src[f == 0 ? index : index + 1];
  return {LerpFixed(a.any, b.any, f, bits), LerpFixed(a.medium, b.medium, f, bits),
          LerpFixed(a.large, b.large, f, bits)};
}

}  // namespace

void Ht1RemapLevels(SmbLevel* table, const SmbLevel* src, const int32_t* c, int32_t bits) {
  // Even levels take a curve point, odd ones the midpoint to the next: with no fraction bits, c[i]
  // = 10 and c[i + 1] = 13 give positions 20 and 23.
  for (int32_t i = 0; i < 255; ++i) {
    table[2 * i] = LerpLevel(2 * int64_t{c[i]}, src, bits);
    table[2 * i + 1] = LerpLevel(int64_t{c[i]} + c[i + 1], src, bits);
  }
  table[510] = table[511] = LerpLevel(2 * int64_t{c[255]}, src, bits);
}

int Ht1ApplyInkCurves(SmbTable* smbTables, const InkCurves& curves, int32_t inkSystem, int32_t zoneTable,
                      int32_t extraSlotFlag) {
  if (inkSystem < 0 || inkSystem > 10) return kImgUnsupported;
  if (curves.fractionBits < 0 || curves.fractionBits > kMaxFractionBits) return kImgUnsupported;
  const InkSet& set = kInkSets[inkSystem];
  for (int32_t i = 0; i < set.count; ++i) {
    if (curves.curve[set.codes[i]] == nullptr) return kImgUnsupported;
  }
  // Slot 8 follows curve 0 even for ink systems that do not list code 0, so that curve is checked
  // separately.
  if (extraSlotFlag == 1 && curves.curve[0] == nullptr) return kImgUnsupported;

  // Two work copies: the remapped tables, written back only when all is done, and the source of
  // the table being remapped.
  ImgBuffer work;
  if (const int code = work.Allocate(int64_t{sizeof(SmbLevel)} * kSmbLevels * (kSmbSlots + 1), false);
      code != 0) {
    return code;
  }
  SmbLevel* copy = work.As<SmbLevel>();
  SmbLevel* source = copy + kSmbSlots * kSmbLevels;
  for (int32_t s = 0; s < kSmbSlots; ++s) {
    for (int32_t i = 0; i < kSmbLevels; ++i) copy[s * kSmbLevels + i] = smbTables[s].zone[zoneTable][i];
  }
  auto remap = [&](int32_t slot, const int32_t* curve) {
    SmbLevel* table = copy + slot * kSmbLevels;
    // Remapping may read levels already rewritten, so it reads from this copy.
    for (int32_t i = 0; i < kSmbLevels; ++i) source[i] = table[i];
    Ht1RemapLevels(table, source, curve, curves.fractionBits);
  };
  for (int32_t i = 0; i < set.count; ++i) remap(kSlotOfCalibCode[set.codes[i]], curves.curve[set.codes[i]]);
  if (extraSlotFlag == 1) remap(kExtraSlot, curves.curve[0]);
  for (int32_t s = 0; s < kSmbSlots; ++s) {
    for (int32_t i = 0; i < kSmbLevels; ++i) smbTables[s].zone[zoneTable][i] = copy[s * kSmbLevels + i];
  }
  return work.Release();
}

}  // namespace korvane::imaging
