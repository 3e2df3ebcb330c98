// The adaptive Huffman codes of packed blocks, shared by the unpacker and the packer so that both
// rebuild exactly the same codes at exactly the same symbol counts.
//
// Symbols: 0 to 255 literal bytes, 256 the end mark, 257 to 391 matches. For a match symbol s,
// c = s - 257 gives the distance class c / 9 and the length class c % 9. Class 0 repeats the last
// value; class k > 0 stands for 2^(k-1) plus k - 1 further bits.
#pragma once

#include <array>
#include <cstdint>

namespace korvane::imaging {

inline constexpr int kPackedSymbols = 392;
inline constexpr int kPackedEndMark = 256;
inline constexpr int kPackedFirstMatch = 257;
inline constexpr int kPackedLengthClasses = 9;
inline constexpr int kPackedDistanceClasses = 15;
inline constexpr int kPackedLookupBits = 12;
inline constexpr int kPackedWindow = 16384;
inline constexpr int kPackedMinCopy = 3;  // a match copies its length + 2 bytes
inline constexpr int kPackedMaxCopy = 257;
inline constexpr int kPackedMaxDistance = kPackedWindow - 1;
// Codes are rebuilt whenever the symbol counter reaches this.
inline constexpr int kPackedRebuildAt = 4096;
// The counter after the first build: the first rebuild follows 4096 - 3000 symbols.
inline constexpr int kPackedCounterAfterFirstBuild = 3000;

struct PackedTreeNode {
  int32_t child0;
  int32_t child1;
  int32_t weight;
};

// The coder's model: the counts since the last rebuild and the codes built from them.
struct PackedCodeModel {
  int32_t lookup[1 << kPackedLookupBits];  // symbol per 12-bit code prefix
  int32_t lengths[kPackedSymbols];         // code length per symbol
  int32_t counts[kPackedSymbols];          // counts since the last rebuild, sorted in a rebuild
  int32_t counter;                         // symbols toward the next rebuild
  int32_t codes[kPackedSymbols];           // code per symbol, lengths[s] bits, first bit highest
  int32_t sorted[kPackedSymbols];          // symbol ids in the order of the sorted counts
  PackedTreeNode nodes[kPackedSymbols - 1];
};

// Rebuilds the codes from the counts, then restarts the counts at 1 and the counter at 392.
void PackedBuildCodes(PackedCodeModel& model);
// The state at the start of a block: every count 1, codes built, counter at 3000.
void PackedStartModel(PackedCodeModel& model);
// Counts one coded symbol and rebuilds when the counter comes round.
inline void PackedCountSymbol(PackedCodeModel& model, int symbol) {
  model.counts[symbol] += 1;
  model.counter += 1;
  if (model.counter == kPackedRebuildAt) PackedBuildCodes(model);
}

// The class and extra bits of a distance or copy value v >= 1 that differs from the last one:
// class k = (bit length of v), extra = v - 2^(k-1) in k - 1 bits.
struct PackedClass {
  int klass;
  int extraBits;
  uint32_t extra;
};
constexpr PackedClass PackedClassOf(uint32_t value) {
  int bits = 0;
  while ((value >> bits) > 1) ++bits;
  return {bits + 1, bits, value - (uint32_t{1} << bits)};
}

}  // namespace korvane::imaging
