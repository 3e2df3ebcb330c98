// MT19937 as published: initialisation, seeding by array, regeneration and tempered draw.
#include <cstddef>
#include <cstdint>

#include "imaging/common/mersenne_twister.h"

namespace korvane::imaging {
namespace {

constexpr int32_t kShiftWords = 397;
constexpr uint32_t kMatrixA = 0x9908B0DFu;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7FFFFFFFu;
constexpr uint32_t kDefaultSeed = 5489u;
constexpr uint32_t kArraySeed = 19650218u;

// Joins the top bit of one word to the low 31 bits of its successor; the bit shifted out decides
// whether the matrix constant is mixed in.
uint32_t Twist(uint32_t upper, uint32_t lower) {
  const uint32_t y = (upper & kUpperMask) | (lower & kLowerMask);
  return (y >> 1) ^ ((y & 1u) != 0 ? kMatrixA : 0u);
}

}  // namespace

void MtReset(MersenneTwister& mt) {
  mt.left = 1;
  mt.seeded = 0;
  mt.next = 0;
}

void MtSeed(uint32_t seed, MersenneTwister& mt) {
  mt.state[0] = seed;
  for (int32_t i = 1; i < kMtWords; ++i) {
    const uint32_t prev = mt.state[i - 1];
    mt.state[i] = 1812433253u * (prev ^ (prev >> 30)) + static_cast<uint32_t>(i);
  }
  // With left at 1 the next draw refills before it reads a word, and the refill also sets next.
  mt.left = 1;
  mt.seeded = 1;
}

void MtSeedByArray(const uint32_t* key, int32_t length, MersenneTwister& mt) {
  MtReset(mt);
  MtSeed(kArraySeed, mt);
  if (length <= 0) return;  // the reference divides by the key length; an empty key mixes nothing
  int32_t i = 1;
  int32_t j = 0;
  // The longer of state and key sets the rounds, so that every key word is used; a shorter key is
  // cycled, and i skips word 0, which receives a copy of the last word.
  for (int32_t k = kMtWords > length ? kMtWords : length; k > 0; --k) {
    const uint32_t prev = mt.state[i - 1];
    mt.state[i] = (mt.state[i] ^ ((prev ^ (prev >> 30)) * 1664525u)) + key[j] + static_cast<uint32_t>(j);
    ++i;
    ++j;
    if (i >= kMtWords) {
      mt.state[0] = mt.state[kMtWords - 1];
      i = 1;
    }
    if (j >= length) j = 0;
  }
  for (int32_t k = kMtWords - 1; k > 0; --k) {
    const uint32_t prev = mt.state[i - 1];
    mt.state[i] = (mt.state[i] ^ ((prev ^ (prev >> 30)) * 1566083941u)) - static_cast<uint32_t>(i);
    ++i;
    if (i >= kMtWords) {
      mt.state[0] = mt.state[kMtWords - 1];
      i = 1;
    }
  }
  // A set top bit guarantees a state that is not all zero, from which only zeros could follow.
  mt.state[0] = 0x80000000u;
  mt.left = 1;
  mt.seeded = 1;
}

void MtRefill(MersenneTwister& mt) {
  if (mt.seeded == 0) MtSeed(kDefaultSeed, mt);
  mt.left = kMtWords;
  mt.next = 0;
  uint32_t* s = mt.state;
  int32_t i = 0;
  // Works in place, so the ascending order matters: words 0 to 226 read old words 397 ahead, later
  // ones read words already renewed, 227 behind.
  for (; i < kMtWords - kShiftWords; ++i) s[i] = s[i + kShiftWords] ^ Twist(s[i], s[i + 1]);
  for (; i < kMtWords - 1; ++i) s[i] = s[i + kShiftWords - kMtWords] ^ Twist(s[i], s[i + 1]);
  s[kMtWords - 1] = s[kShiftWords - 1] ^ Twist(s[kMtWords - 1], s[0]);
}

uint32_t MtNext(MersenneTwister& mt) {
  // A refill sets left to 624 and serves this draw too, so one refill lasts 624 draws.
  if (--mt.left <= 0) MtRefill(mt);
  // A state whose index was damaged still draws inside its words.
  const int32_t at = mt.next >= 0 && mt.next < kMtWords ? mt.next : 0;
  mt.next = at + 1;
  uint32_t y = mt.state[at];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y;
}

uint32_t Ht1RandomStart(MersenneTwister& mt) {
  // A draw of 1 steps through 16, 271, 4606, 78301 and 1331116 to 22628971; a draw of 0 wraps to
  // 0xFFFFFFFF at once.
  uint32_t x = Ht1Random(mt);
  while (x < (1u << 24)) x = 17u * x - 1u;
  return x;
}

}  // namespace korvane::imaging
