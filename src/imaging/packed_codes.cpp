#include "imaging/packed_codes.h"

#include <algorithm>

namespace korvane::imaging {
namespace {

constexpr int kMaxCodeLength = 12;
constexpr int32_t kUsedUp = 0x7FFF;  // the weight of a source with nothing left
constexpr int kDepthSlots = kPackedSymbols + 1;

// Shell sort of the counts into descending order, carrying the symbol ids along. Equal counts are
// never swapped, so the first build keeps symbol order.
void SortCounts(PackedCodeModel& model) {
  constexpr int n = kPackedSymbols;
  for (int i = 0; i < n; ++i) model.sorted[i] = i;
  for (int gap = n / 2; gap > 0; gap /= 2) {
    for (int i = gap; i < n; ++i) {
      for (int j = i - gap; j >= 0 && model.counts[j] < model.counts[j + gap]; j -= gap) {
        std::swap(model.counts[j], model.counts[j + gap]);
        std::swap(model.sorted[j], model.sorted[j + gap]);
      }
    }
  }
}

// The Huffman tree: leaves come from the smallest count upward, internal nodes in the order they
// were made; a leaf wins a tie. Children: a leaf as its sorted position, a node as n + its index.
void BuildTree(PackedCodeModel& model) {
  constexpr int n = kPackedSymbols;
  int nextLeaf = n - 1;
  int nextNode = 0;
  for (int k = 0; k < n - 1; ++k) {
    int32_t children[2];
    int32_t weight = 0;
    for (int32_t& child : children) {
      const int32_t leafWeight = nextLeaf >= 0 ? model.counts[nextLeaf] : kUsedUp;
      const int32_t nodeWeight = nextNode < k ? model.nodes[nextNode].weight : kUsedUp;
      if (nodeWeight < leafWeight) {
        child = n + nextNode++;
        weight += nodeWeight;
      } else {
        child = nextLeaf--;
        weight += leafWeight;
      }
    }
    model.nodes[k] = {children[0], children[1], weight};
  }
}

// Leaves per depth, from the root (node n - 2) whose children sit at depth 1.
void CountDepths(const PackedCodeModel& model, int32_t (&leaves)[kDepthSlots]) {
  constexpr int n = kPackedSymbols;
  std::fill(std::begin(leaves), std::end(leaves), 0);
  struct Item {
    int32_t node;
    int32_t depth;
  };
  Item stack[kPackedSymbols];
  int top = 0;
  stack[top++] = {n - 2, 0};
  while (top > 0) {
    const Item item = stack[--top];
    for (const int32_t child : {model.nodes[item.node].child0, model.nodes[item.node].child1}) {
      const int32_t depth = std::min(item.depth + 1, kDepthSlots - 1);
      if (child >= n) {
        stack[top++] = {child - n, depth};
      } else {
        leaves[depth] += 1;
      }
    }
  }
}

void LimitLengths(int32_t (&leaves)[kDepthSlots]) {
  for (;;) {
    int m = kDepthSlots - 1;
    while (m > 0 && leaves[m] == 0) --m;
    if (m <= kMaxCodeLength) return;
    int j = m - 2;
    while (j > 0 && leaves[j] == 0) --j;
    leaves[m] -= 2;
    leaves[m - 1] += 1;
    leaves[j] -= 1;
    leaves[j + 1] += 2;
  }
}

}  // namespace

void PackedBuildCodes(PackedCodeModel& model) {
  SortCounts(model);
  BuildTree(model);
  int32_t leaves[kDepthSlots];
  CountDepths(model, leaves);
  LimitLengths(leaves);

  int32_t code = 0;
  int length = 0;
  for (int i = 0; i < kPackedSymbols; ++i) {
    while (leaves[length] == 0) {
      ++length;
      code *= 2;
    }
    leaves[length] -= 1;
    const int32_t symbol = model.sorted[i];
    model.lengths[symbol] = length;
    model.codes[symbol] = code;
    const int32_t first = code << (kMaxCodeLength - length);
    const int32_t last = (code + 1) << (kMaxCodeLength - length);
    for (int32_t e = first; e < last; ++e) model.lookup[e] = symbol;
    ++code;
  }
  std::fill(std::begin(model.counts), std::end(model.counts), 1);
  model.counter = kPackedSymbols;
}

void PackedStartModel(PackedCodeModel& model) {
  std::fill(std::begin(model.lookup), std::end(model.lookup), 0);
  std::fill(std::begin(model.lengths), std::end(model.lengths), 0);
  std::fill(std::begin(model.counts), std::end(model.counts), 1);
  PackedBuildCodes(model);
  model.counter = kPackedCounterAfterFirstBuild;
}

}  // namespace korvane::imaging
