// Builders of the imaging engines' data blocks, written from the block layouts: chunked colour
// tables, block-id lists, a threshold matrix and curve blocks.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "base/byte_writer.h"
#include "imaging/common/curve_block.h"

namespace korvane::test_support {

using imaging::kCurveTag;
using imaging::kCurveTypeShared;
using imaging::LevelTriple;

inline void PutLE16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  out[at] = static_cast<uint8_t>(v);
  out[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void PutLE32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  PutLE16(out, at, v & 0xFFFF);
  PutLE16(out, at + 2, v >> 16);
}

inline std::vector<uint8_t> Text(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

// A chunked colour table: chunks are added in order and the directory is written at the end.
class ChunkedLut {
 public:
  void Add(const char (&tag)[5], std::vector<uint8_t> body) {
    std::vector<uint8_t> chunk(tag, tag + 4);
    chunk.insert(chunk.end(), body.begin(), body.end());
    chunks_.emplace_back(std::string(tag, 4), std::move(chunk));
  }
  // A "clut" chunk of a three-input (inputs 3) or four-input table with n points per axis.
  void AddClut(int inputs, int channels, int lutType, std::vector<uint8_t> points, std::vector<uint8_t> codes,
               const std::function<uint8_t(int point, int channel)>& value) {
    const int n = static_cast<int>(points.size());
    std::vector<uint8_t> body = {static_cast<uint8_t>(inputs),  static_cast<uint8_t>(channels),
                                 static_cast<uint8_t>(lutType), static_cast<uint8_t>(n),
                                 static_cast<uint8_t>(n),       static_cast<uint8_t>(n)};
    if (inputs != 3) body.push_back(static_cast<uint8_t>(n));
    body.insert(body.end(), codes.begin(), codes.end());
    for (int axis = 0; axis < (inputs == 3 ? 3 : 4); ++axis)
      body.insert(body.end(), points.begin(), points.end());
    int total = n * n * n * (inputs == 3 ? 1 : n);
    for (int p = 0; p < total; ++p) {
      for (int c = 0; c < channels; ++c) body.push_back(value(p, c));
    }
    Add("clut", body);
  }
  void AddPair(const char (&tag)[5], int a, int b) {
    std::vector<uint8_t> body(4);
    PutLE16(body, 0, static_cast<uint32_t>(a));
    PutLE16(body, 2, static_cast<uint32_t>(b));
    Add(tag, body);
  }
  void AddGamma(int gamma) {
    std::vector<uint8_t> body(4);
    PutLE16(body, 0, static_cast<uint32_t>(gamma));
    Add("gama", body);
  }
  // "mlut": the mono table at 8 + byte 7 of the chunk.
  void AddMono(std::vector<uint8_t> mono) {
    std::vector<uint8_t> body = {0, 0, 0, 0};
    body.insert(body.end(), mono.begin(), mono.end());
    Add("mlut", body);
  }

  std::vector<uint8_t> Bytes() const {
    const size_t header = 24 + 8 * chunks_.size();
    std::vector<uint8_t> out(header, 0);
    out[0] = 'R';
    out[1] = 'K';
    out[15] = out[16] = '5';
    PutLE32(out, 20, static_cast<uint32_t>(chunks_.size()));
    for (size_t i = 0; i < chunks_.size(); ++i) {
      std::copy(chunks_[i].first.begin(), chunks_[i].first.end(), out.begin() + 24 + 8 * i);
      PutLE32(out, 28 + 8 * i, static_cast<uint32_t>(out.size()));
      out.insert(out.end(), chunks_[i].second.begin(), chunks_[i].second.end());
    }
    return out;
  }

 private:
  std::vector<std::pair<std::string, std::vector<uint8_t>>> chunks_;
};

// The list of block ids that a halftone engine asks for next, ended by 0xFFFF.
inline std::vector<uint8_t> BlockIds(std::initializer_list<uint16_t> ids) {
  ByteWriter out;
  for (uint16_t id : ids) out.LE16(id);
  out.LE16(0xFFFF);
  return out.Take();
}

// A 64 x 64 threshold matrix of 12-bit thresholds, each value once: 1013 is prime to 4096, so
// i * 1013 mod 4096 visits every value.
inline std::vector<uint8_t> ScatteredMatrix() {
  ByteWriter out;
  out.U8(64);
  out.U8(64);
  out.LE16(0);
  for (uint32_t i = 0; i < 4096; ++i) out.LE16(static_cast<uint16_t>((i * 1013 + 77) % 4096));
  return out.Take();
}

// The first 16 bytes of every curve block: size (unused, 0), tag, type and a word of 0.
inline void CurveBlockStart(ByteWriter& out, int32_t type) {
  out.LE32(0);
  out.LE32(kCurveTag);
  out.LE32(static_cast<uint32_t>(type));
  out.LE32(0);
}

// The 32-byte header of a curve block of one table: the start, then the 16-bit fields from offset
// 16 and six bytes of 0.
inline void CurveBlockHeader(ByteWriter& out, int32_t type, int16_t channels, int16_t points, int16_t bits,
                             int16_t shift = 0, int16_t flag = 0) {
  CurveBlockStart(out, type);
  out.LE16(static_cast<uint16_t>(channels));
  out.LE16(static_cast<uint16_t>(points));
  out.LE16(static_cast<uint16_t>(bits));
  out.LE16(static_cast<uint16_t>(shift));
  out.LE16(static_cast<uint16_t>(flag));
  out.Fill(0, 6);
}

// A shared curve of 256 points of 8-bit (small, medium, large) levels, with the dot kinds'
// weights behind the data (they sit 36 bytes past the data's size, not 32).
inline std::vector<uint8_t> SharedLevels(const std::function<LevelTriple(int)>& point,
                                         const LevelTriple& weights = {0, 0, 0}) {
  ByteWriter out;
  CurveBlockHeader(out, kCurveTypeShared, 3, 256, 8);
  for (int i = 0; i < 256; ++i) {
    const LevelTriple p = point(i);
    out.U8(static_cast<uint8_t>(p.first));
    out.U8(static_cast<uint8_t>(p.second));
    out.U8(static_cast<uint8_t>(p.third));
  }
  out.Fill(0, 4);
  out.LE16(static_cast<uint16_t>(weights.first));
  out.LE16(static_cast<uint16_t>(weights.second));
  out.LE16(static_cast<uint16_t>(weights.third));
  return out.Take();
}

}  // namespace korvane::test_support
