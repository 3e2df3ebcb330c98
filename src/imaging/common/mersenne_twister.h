// The random source of the colour halftone engine: the published MT19937 generator.
//
// Every engine instance seeds its own generator once with the same key, so the same job gives the
// same dots on every run. The draws of one line pair come in a fixed order (the run's start value,
// the block conversion's start value, then the diffused planes in plane order), which is what
// makes the bytes of a job independent of how the host cuts it into bands.
#pragma once

#include <cstdint>

namespace korvane::imaging {

inline constexpr int32_t kMtWords = 624;

struct MersenneTwister {
  uint32_t state[kMtWords];
  int32_t left;    // counted down per draw; the draw that brings it to 0 refills first
  int32_t seeded;  // 0 until seeded: the first refill then seeds with the reference default
  int32_t next;    // index of the state word that the next draw takes
};

// The unseeded state: the next draw refills and, being unseeded, seeds with 5489 first.
void MtReset(MersenneTwister& mt);
void MtSeed(uint32_t seed, MersenneTwister& mt);
void MtSeedByArray(const uint32_t* key, int32_t length, MersenneTwister& mt);
void MtRefill(MersenneTwister& mt);
uint32_t MtNext(MersenneTwister& mt);

// One draw; the random source of the diffusion bodies.
inline uint32_t Ht1Random(MersenneTwister& mt) {
  return MtNext(mt);
}

// One draw, stepped by x := 17x - 1 until it is at least 2^24, so that its top byte, from which the
// block noise is taken, is never zero.
uint32_t Ht1RandomStart(MersenneTwister& mt);

// The key every kind-1 engine is seeded with, right after its first load step.
inline constexpr uint32_t kHt1SeedKey[4] = {0x123, 0x234, 0x345, 0x456};

}  // namespace korvane::imaging
