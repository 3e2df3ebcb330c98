// The block walker: one ink plane of one run, in 2x2 blocks from left to right, zone by zone.
//
// Per block it fetches the four pixels' dot amounts (blending border and body tables across a
// transition), places the large dots where the threshold matrix says, then runs the medium and the
// small stage (or the one stage of a 1-bit screen) and packs the codes into the plane's two output
// words. The engine it serves comes in as a level source: where the amounts and the random numbers
// come from, and the few places where its frame differs.
#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>

#include "imaging/common/diffusion/body.h"
#include "imaging/common/diffusion/stage.h"
#include "imaging/common/screening.h"

namespace korvane::imaging::diffusion {

// One plane's run as the walker sees it, whatever engine it belongs to.
struct WalkPlane {
  const Zone* clipped;  // the run's five zones
  const Zone* layout;   // the line's own five zones: a transition's weight counts from its start
  uint32_t pending[2];  // the words of row 0 and row 1 as the run's first byte left them
  int32_t zoneTable;    // the line's band table
  int32_t pixelIndex;   // word position of the first block's left pixel
  int32_t matrixPos;
  uint8_t* outRows[2];
  int32_t* errorRows[2];  // by stage: medium, small; a 1-bit screen uses the first
  const int32_t* curve;   // 256 thresholds by block sum >> 6
  const int16_t* thresholds;
  uint32_t matrixMask;  // width x height - 1
  int32_t pixelCount;
  int32_t startBit;
  int32_t columnLimit;  // the error rows reach 18 cells past the last block and no further
};

// What a level source gives the walker (see Kind1Source in diffuse_plane.cpp):
//   const SmbLevel* Table(int t): the plane's zone table t;
//   bool Fetch(int32_t n, uint32_t (&index)[4]): the level indices of block n, false for a block
//     that is empty as a whole (skipped without touching the random word);
//   uint32_t Draw(): the next random number;
//   kDrawAtStart: every call starts with a draw; kFlushAtLastBlock: the pending cells go under the
//     last block walked instead of the largest zone end.

namespace walk {

inline void StoreBytes(uint8_t* out, uint32_t word, int count) {
  for (int k = 0; k < count; ++k) out[k] = static_cast<uint8_t>(word >> (8 * k));
}

// Row 1 first: with a one-line run both rows are the same bytes and row 0 has the last word.
inline void StoreWords(const WalkPlane& plane, int32_t offset, const uint32_t (&word)[2], int count) {
  StoreBytes(plane.outRows[1] + offset, word[1], count);
  StoreBytes(plane.outRows[0] + offset, word[0], count);
}

inline SmbLevel Blend(const SmbLevel& a, const SmbLevel& b, int32_t w) {
  return {((32 - w) * a.any + w * b.any) / 32, ((32 - w) * a.medium + w * b.medium) / 32,
          ((32 - w) * a.large + w * b.large) / 32};
}

// One zone as the blocks read it: its columns inside the error rows, the two tables it blends
// between and where its blend is measured from.
struct ZoneWalk {
  int32_t start, end;
  const SmbLevel* first;
  const SmbLevel* second;
  bool uniform;
  int32_t from, length;
};

template <class Source>
ZoneWalk ZoneOf(const Source& source, const WalkPlane& plane, int32_t z) {
  // Borders use the border table; transitions blend between it and the line's band table.
  const int32_t band = std::clamp(plane.zoneTable, 0, kZoneTables - 1);
  const int32_t primary[kZones] = {kZoneTableBorder, kZoneTableBorder, band, band, kZoneTableBorder};
  const int32_t secondary[kZones] = {kZoneTableBorder, band, band, kZoneTableBorder, kZoneTableBorder};
  const Zone& zone = plane.clipped[z];
  return {std::clamp(zone.start, 0, plane.columnLimit),
          std::clamp(zone.end, 0, plane.columnLimit),
          source.Table(primary[z]),
          source.Table(secondary[z]),
          zone.uniform != 0,
          plane.layout[z].start,
          zone.length};
}

// The four pixels' levels of a block at column x from their level indices. A flat block (the
// same index four times) reads its level once.
[[gnu::always_inline]] inline void BlockLevels(const ZoneWalk& zone, int32_t x, const uint32_t (&index)[4],
                                               SmbLevel (&level)[4]) {
  const bool flat = index[0] == index[1] && index[0] == index[2] && index[0] == index[3];
  if (zone.uniform) {
    if (flat) {
      level[0] = level[1] = level[2] = level[3] = zone.first[index[0]];
    } else {
      Unroll<4>([&](auto s) __attribute__((always_inline)) { level[s] = zone.first[index[s]]; });
    }
  } else {
    const int32_t w = zone.length > 0 ? std::clamp((x - zone.from) * 32 / zone.length, -1024, 1024) : 0;
    Unroll<4>([&](auto s) __attribute__((always_inline)) {
      level[s] = Blend(zone.first[index[s]], zone.second[index[s]], w);
    });
  }
}

// The large dots of a block, where the matrix's threshold lies below the large amount. The
// matrix holds the four thresholds of a block side by side: top left, bottom left, top right,
// bottom right.
[[gnu::always_inline]] inline void PlaceLargeDots(const WalkPlane& plane, int32_t matrixPos,
                                                  const SmbLevel (&level)[4], const uint32_t (&codeShift)[4],
                                                  uint32_t (&word)[2]) {
  const int16_t* th = plane.thresholds;
  const uint32_t m = plane.matrixMask;
  const int32_t threshold[4] = {th[matrixPos], th[(matrixPos + 2) & m], th[(matrixPos + 1) & m],
                                th[(matrixPos + 3) & m]};
  Unroll<4>([&](auto s) __attribute__((always_inline)) {
    word[s >> 1] |=
        (kLargeCode << codeShift[s]) & static_cast<uint32_t>(MaskOf(threshold[s] < level[s].large));
  });
}

// The same four compares at once, where the block's thresholds lie side by side in the matrix and
// its left pixel is at an even place, so that its two pixels share a byte of each word with the
// right one two bits below the left.
[[gnu::always_inline]] inline void PlaceLargeDotsAtOnce(const int16_t* thresholds, const SmbLevel (&level)[4],
                                                        int32_t left, uint32_t (&word)[2]) {
  const __m128i t16 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(thresholds));
  const __m128i t = _mm_srai_epi32(_mm_unpacklo_epi16(t16, t16), 16);
  const __m128i large = _mm_setr_epi32(level[0].large, level[2].large, level[1].large, level[3].large);
  const __m128i codes = _mm_and_si128(_mm_cmplt_epi32(t, large), _mm_set1_epi32(kLargeCode));
  // One byte a pixel, in the matrix's order.
  const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(codes, codes), codes);
  const uint32_t c = static_cast<uint32_t>(_mm_cvtsi128_si32(packed));
  const int32_t shift = kCodeShift[left + 1];
  word[0] |= ((c & 0xFFu) << 2 | ((c >> 16) & 0xFFu)) << shift;
  word[1] |= (((c >> 8) & 0xFFu) << 2 | (c >> 24)) << shift;
}

// What one stage of a block works on: its four dot amounts and where its codes go.
template <bool TwoBit, int Stage>
[[gnu::always_inline]] inline void StageInput(const SmbLevel (&level)[4], const uint32_t (&codeShift)[4],
                                              int32_t (&d)[4], BlockCodes& codes) {
  Unroll<4>([&](auto s) __attribute__((always_inline)) {
    if constexpr (TwoBit) {
      d[s] = Stage == 0 ? level[s].medium : level[s].any;
    } else {
      d[s] = level[s].large;
    }
  });
  codes.shift[0] = codeShift[0];
  codes.shift[1] = codeShift[1];
  codes.code = !TwoBit ? 1u : Stage == 0 ? kMediumCode : kSmallCode;
  codes.heldBit = TwoBit ? kMediumCode : 0u;
}

}  // namespace walk

template <const Body& B, class Source>
void WalkPlaneBlocks(Source& source, const WalkPlane& plane) {
  static_assert(CasesRise(B));
  constexpr bool kTwoBit = B.outBit == 2;
  constexpr int kStages = !B.placesDots ? 0 : kTwoBit ? 2 : 1;
  constexpr int32_t kWordPixels = kTwoBit ? 16 : 32;
  constexpr int32_t kPixelsPerByte = kTwoBit ? 4 : 8;

  uint32_t randomWord = (B.drawAtStart || Source::kDrawAtStart) ? source.Draw() : 0;
  uint32_t word[2] = {plane.pending[0], plane.pending[1]};
  int32_t pixelIndex = plane.pixelIndex;
  int32_t matrixPos = plane.matrixPos;
  int32_t offset = 0;
  int32_t maxEnd = 0;
  int32_t lastX = 0;
  int32_t block = 0;
  StageState stage[2];
  stage[0].idle = stage[1].idle = B.idleCount;
  // A matrix of a power of two cells (four at least) walked from a multiple of four keeps every
  // block's four thresholds side by side.
  const uint32_t m = plane.matrixMask;
  const bool sideBySide = m >= 3 && (m & (m + 1)) == 0 && (plane.matrixPos & 3) == 0;

  // One block: its levels, its large dots, then each stage with the random word moved on.
  auto walkBlock = [&](const walk::ZoneWalk& zone, int32_t x, int32_t left, int32_t right)
      __attribute__((always_inline)) {
    uint32_t index[4];
    if (!source.Fetch(block, index)) {
      Unroll<kStages>([&](auto which) __attribute__((always_inline)) {
        constexpr int kStage = decltype(which)::value;
        IdleStep<B.idleCount, *B.passOn>(stage[kStage], plane.errorRows[kStage] + x);
      });
      return;
    }
    SmbLevel level[4];
    walk::BlockLevels(zone, x, index, level);
    const int32_t* shifts = kTwoBit ? kCodeShift : kBitShift;
    const uint32_t codeShift[4] = {static_cast<uint32_t>(shifts[left]), static_cast<uint32_t>(shifts[right]),
                                   static_cast<uint32_t>(shifts[left]), static_cast<uint32_t>(shifts[right])};
    if constexpr (kTwoBit) {
      if (sideBySide && (left & 1) == 0) {
        walk::PlaceLargeDotsAtOnce(plane.thresholds + matrixPos, level, left, word);
      } else {
        walk::PlaceLargeDots(plane, matrixPos, level, codeShift, word);
      }
    }
    Unroll<kStages>([&](auto which) __attribute__((always_inline)) {
      constexpr int kStage = decltype(which)::value;
      BlockCodes codes;
      int32_t d[4];
      walk::StageInput<kTwoBit, kStage>(level, codeShift, d, codes);
      randomWord >>= 4;
      if (randomWord == 0) randomWord = source.Draw();
      RunStage<B, kStage>(stage[kStage], plane.errorRows[kStage] + x, d, randomWord, plane.curve, word,
                          codes);
    });
  };

  for (int32_t z = 0; z < kZones; ++z) {
    const walk::ZoneWalk zone = walk::ZoneOf(source, plane, z);
    maxEnd = std::max(maxEnd, zone.end);
    for (int32_t x = zone.start; x < zone.end; x += 2, ++block) {
      lastX = x;
      matrixPos = (matrixPos + 4) & static_cast<int32_t>(plane.matrixMask);
      const int32_t left = pixelIndex & (kWordPixels - 1);
      const int32_t right = (left + 1) & (kWordPixels - 1);
      pixelIndex += 2;
      if constexpr (kStages > 0) walkBlock(zone, x, left, right);
      if (pixelIndex + 1 >= kWordPixels) {
        walk::StoreWords(plane, offset, word, 4);
        word[0] = word[1] = 0;
        pixelIndex = 0;
        offset += 4;
      }
    }
  }

  // The run's last partial word, then what the stages collected for the next line pair.
  const int32_t tail =
      ((plane.pixelCount + plane.startBit) % kWordPixels + kPixelsPerByte - 1) / kPixelsPerByte;
  if (tail > 0 && pixelIndex != 0) walk::StoreWords(plane, offset, word, tail);
  const int32_t flushAt = Source::kFlushAtLastBlock ? lastX + 2 : maxEnd;
  for (int s = 0; s < (kStages > 0 ? kStages : 1); ++s) {
    int32_t* row = plane.errorRows[s];
    row[flushAt - 2] = stage[s].c0;
    row[flushAt - 1] = stage[s].c1;
  }
}

}  // namespace korvane::imaging::diffusion
