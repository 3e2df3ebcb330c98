/*
 * Turns a byte block into a 16-byte header followed by a bit stream of literals and copies.
 * PackBlock asks MatchFinder at each position for an earlier copy and hands the result to
 * SymbolWriter, which codes it with an adaptive model and sends the bits through BitOutput. Header
 * and bits share one vector, so the header's space is laid out before the first symbol and the
 * packed size is filled in after the last.
 */
#include "pack_encoder.h"

#include <algorithm>
#include <memory>

namespace korvane::imaging {
namespace {

// Bits are written most significant first, as the decoder reads them.
class BitOutput {
 public:
  explicit BitOutput(std::vector<uint8_t>& out) : out_(out) {}
  void Put(uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      pending_ = static_cast<uint8_t>(pending_ << 1 | ((value >> i) & 1));
      if (++count_ == 8) {
        out_.push_back(pending_);
        pending_ = 0;
        count_ = 0;
      }
    }
  }
  void Flush() {
    // The last partial byte is filled up with zero bits on the right: a pending 101 goes out as
    // 0xA0.
    if (count_ > 0) out_.push_back(static_cast<uint8_t>(pending_ << (8 - count_)));
    count_ = 0;
  }

 private:
  std::vector<uint8_t>& out_;
  uint8_t pending_ = 0;
  int count_ = 0;
};

// Greedy LZ77 over hash chains of three-byte prefixes.
class MatchFinder {
 public:
  explicit MatchFinder(ByteSpan data) : data_(data), head_(kHashSize, -1), chain_(data.size(), -1) {}

  void Insert(size_t at) {
    if (at + 3 > data_.size()) return;
    const uint32_t h = Hash(at);
    chain_[at] = head_[h];
    head_[h] = static_cast<int64_t>(at);
  }

  // The longest earlier copy of the bytes at `at` (length 0 when none of at least three bytes).
  void Find(size_t at, size_t& length, size_t& distance) const {
    length = 0;
    distance = 0;
    if (at + kPackedMinCopy > data_.size()) return;
    const size_t limit = std::min<size_t>(kPackedMaxCopy, data_.size() - at);
    int depth = 0;
    for (int64_t candidate = head_[Hash(at)]; candidate >= 0 && depth < kMaxChain;
         candidate = chain_[static_cast<size_t>(candidate)], ++depth) {
      const size_t from = static_cast<size_t>(candidate);
      // Positions only fall along a chain, so once one is too far back the rest are too.
      if (at - from > static_cast<size_t>(kPackedMaxDistance)) break;
      // The copy may run on past `at`: in six equal bytes, position 1 matches position 0 at
      // distance 1 for the remaining five.
      size_t n = 0;
      while (n < limit && data_[from + n] == data_[at + n]) ++n;
      if (n > length) {
        length = n;
        distance = at - from;
        if (n == limit) break;
      }
    }
    if (length < static_cast<size_t>(kPackedMinCopy)) length = 0;
  }

 private:
  static constexpr uint32_t kHashSize = 1u << 15;
  static constexpr int kMaxChain = 96;
  uint32_t Hash(size_t at) const {
    const uint32_t v = uint32_t{data_[at]} << 16 | uint32_t{data_[at + 1]} << 8 | data_[at + 2];
    // The shift leaves the top 15 of 32 bits, an index below kHashSize.
    return (v * 2654435761u) >> 17;
  }

  ByteSpan data_;
  std::vector<int64_t> head_;
  std::vector<int64_t> chain_;
};

class SymbolWriter {
 public:
  explicit SymbolWriter(std::vector<uint8_t>& out) : bits_(out), model_(std::make_unique<PackedCodeModel>()) {
    PackedStartModel(*model_);
  }

  void Literal(uint8_t byte) { Code(byte); }

  void Match(uint32_t distance, uint32_t copy) {
    // Class 0 means "same as the last one" and carries no extra bits, for distance and length
    // alike.
    const uint32_t length = copy - 2;
    const PackedClass d = distance == lastDistance_ ? PackedClass{0, 0, 0} : PackedClassOf(distance);
    const PackedClass l = length == lastLength_ ? PackedClass{0, 0, 0} : PackedClassOf(length);
    Code(kPackedFirstMatch + d.klass * kPackedLengthClasses + l.klass);
    // The decoder reads the extra bits after it has counted the symbol, with the codes that the
    // count may just have rebuilt; extra bits do not depend on the codes.
    bits_.Put(d.extra, d.extraBits);
    bits_.Put(l.extra, l.extraBits);
    if (d.klass != 0) lastDistance_ = distance;
    if (l.klass != 0) lastLength_ = length;
  }

  void Finish() { bits_.Flush(); }

 private:
  void Code(int symbol) {
    // The symbol goes out with the codes as they stood before it was counted; counting first could
    // write it with codes the decoder does not have yet.
    bits_.Put(static_cast<uint32_t>(model_->codes[symbol]), model_->lengths[symbol]);
    PackedCountSymbol(*model_, symbol);
  }

  BitOutput bits_;
  std::unique_ptr<PackedCodeModel> model_;
  uint32_t lastDistance_ = 1;
  uint32_t lastLength_ = 1;
};

void PutLE32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

std::vector<uint8_t> PackBlock(ByteSpan content, uint8_t form) {
  std::vector<uint8_t> out(16, 0);
  std::copy(std::begin(kPackedSignature), std::end(kPackedSignature), out.begin());
  out[7] = form;
  PutLE32(out, 12, static_cast<uint32_t>(content.size()));

  SymbolWriter writer(out);
  MatchFinder finder(content);
  for (size_t at = 0; at < content.size();) {
    size_t length = 0, distance = 0;
    finder.Find(at, length, distance);
    if (length == 0) {
      writer.Literal(content[at]);
      // Inserted only after the search, or the position would find itself at distance 0.
      finder.Insert(at);
      ++at;
      continue;
    }
    writer.Match(static_cast<uint32_t>(distance), static_cast<uint32_t>(length));
    // Positions inside the copy are entered too, so that later matches can start there.
    for (size_t i = 0; i < length; ++i) finder.Insert(at + i);
    at += length;
  }
  writer.Finish();
  // Taken after the flush, so that the padded last byte counts.
  PutLE32(out, 8, static_cast<uint32_t>(out.size() - kPackedHeaderBytes));
  return out;
}

}  // namespace korvane::imaging
