// The block walker: one ink plane of one run, in 2x2 blocks from left to right, zone by zone.
//
// Per block it fetches the four pixels' dot amounts (blending border and body tables across a
// transition), places the large dots where the threshold matrix says, then runs the medium and the
// small stage (or the one stage of a 1-bit screen) and packs the codes into the plane's two output
// words. The engine it serves comes in as a level source: where the amounts and the random numbers
// come from, and the few places where its frame differs.
#pragma once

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

inline SmbLevel Blend(const SmbLevel& a, const SmbLevel& b, int32_t w) {
  return {((32 - w) * a.any + w * b.any) / 32, ((32 - w) * a.medium + w * b.medium) / 32,
          ((32 - w) * a.large + w * b.large) / 32};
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

  const int32_t band = std::clamp(plane.zoneTable, 0, kZoneTables - 1);
  const int32_t primary[kZones] = {kZoneTableBorder, kZoneTableBorder, band, band, kZoneTableBorder};
  const int32_t secondary[kZones] = {kZoneTableBorder, band, band, kZoneTableBorder, kZoneTableBorder};

  for (int32_t z = 0; z < kZones; ++z) {
    const Zone& zone = plane.clipped[z];
    const int32_t start = std::clamp(zone.start, 0, plane.columnLimit);
    const int32_t end = std::clamp(zone.end, 0, plane.columnLimit);
    maxEnd = std::max(maxEnd, end);
    const SmbLevel* first = source.Table(primary[z]);
    const SmbLevel* second = source.Table(secondary[z]);
    const bool uniform = zone.uniform != 0;
    const int32_t from = plane.layout[z].start;
    const int32_t length = zone.length;

    for (int32_t x = start; x < end; x += 2, ++block) {
      lastX = x;
      matrixPos = (matrixPos + 4) & static_cast<int32_t>(plane.matrixMask);
      const int32_t left = pixelIndex & (kWordPixels - 1);
      const int32_t right = (left + 1) & (kWordPixels - 1);
      pixelIndex += 2;

      uint32_t index[4];
      if constexpr (kStages > 0) {
        if (source.Fetch(block, index)) {
          SmbLevel level[4];
          if (uniform) {
            Unroll<4>([&](auto s) __attribute__((always_inline)) { level[s] = first[index[s]]; });
          } else {
            const int32_t w = length > 0 ? std::clamp((x - from) * 32 / length, -1024, 1024) : 0;
            Unroll<4>([&](auto s) __attribute__((always_inline)) {
              level[s] = walk::Blend(first[index[s]], second[index[s]], w);
            });
          }

          uint32_t codeShift[4];
          if constexpr (kTwoBit) {
            codeShift[0] = codeShift[2] = static_cast<uint32_t>(kCodeShift[left]);
            codeShift[1] = codeShift[3] = static_cast<uint32_t>(kCodeShift[right]);
            // The matrix holds the four thresholds of a block side by side: top left, bottom
            // left, top right, bottom right.
            const int16_t* th = plane.thresholds;
            const uint32_t m = plane.matrixMask;
            const int32_t threshold[4] = {th[matrixPos], th[(matrixPos + 2) & m], th[(matrixPos + 1) & m],
                                          th[(matrixPos + 3) & m]};
            Unroll<4>([&](auto s) __attribute__((always_inline)) {
              word[s >> 1] |=
                  (kLargeCode << codeShift[s]) & static_cast<uint32_t>(MaskOf(threshold[s] < level[s].large));
            });
          } else {
            codeShift[0] = codeShift[2] = static_cast<uint32_t>(kBitShift[left]);
            codeShift[1] = codeShift[3] = static_cast<uint32_t>(kBitShift[right]);
          }

          Unroll<kStages>([&](auto which) __attribute__((always_inline)) {
            constexpr int kStage = decltype(which)::value;
            BlockCodes codes;
            int32_t d[4];
            Unroll<4>([&](auto s) __attribute__((always_inline)) {
              if constexpr (kTwoBit) {
                codes.code[s] = (kStage == 0 ? kMediumCode : kSmallCode) << codeShift[s];
                codes.held[s] = MaskOf((word[s >> 1] & (kMediumCode << codeShift[s])) != 0);
                d[s] = kStage == 0 ? level[s].medium : level[s].any;
              } else {
                codes.code[s] = 1u << codeShift[s];
                codes.held[s] = 0;
                d[s] = level[s].large;
              }
            });
            codes.blockHeld = codes.held[0] | codes.held[1] | codes.held[2] | codes.held[3];
            randomWord >>= 4;
            if (randomWord == 0) randomWord = source.Draw();
            RunStage<B, kStage>(stage[kStage], plane.errorRows[kStage] + x, d, randomWord, plane.curve, word,
                                codes);
          });
        } else {
          Unroll<kStages>([&](auto which) __attribute__((always_inline)) {
            constexpr int kStage = decltype(which)::value;
            IdleStep<B.idleCount, *B.passOn>(stage[kStage], plane.errorRows[kStage] + x);
          });
        }
      }

      if (pixelIndex + 1 >= kWordPixels) {
        // Row 1 first: with a one-line run both rows are the same bytes and row 0 has the last word.
        walk::StoreBytes(plane.outRows[1] + offset, word[1], 4);
        walk::StoreBytes(plane.outRows[0] + offset, word[0], 4);
        word[0] = word[1] = 0;
        pixelIndex = 0;
        offset += 4;
      }
    }
  }

  const int32_t tail =
      ((plane.pixelCount + plane.startBit) % kWordPixels + kPixelsPerByte - 1) / kPixelsPerByte;
  if (tail > 0 && pixelIndex != 0) {
    walk::StoreBytes(plane.outRows[1] + offset, word[1], tail);
    walk::StoreBytes(plane.outRows[0] + offset, word[0], tail);
  }

  const int32_t flushAt = Source::kFlushAtLastBlock ? lastX + 2 : maxEnd;
  for (int s = 0; s < (kStages > 0 ? kStages : 1); ++s) {
    int32_t* row = plane.errorRows[s];
    row[flushAt - 2] = stage[s].c0;
    row[flushAt - 1] = stage[s].c1;
  }
}

}  // namespace korvane::imaging::diffusion
