// Small colour tables and selection tables built in the tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace korvane::imaging::testing {

// Overwrites in place and never grows the vector, so at + 2 bytes must already exist. Bits above
// 16 are dropped.
inline void PutLE16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  out[at] = static_cast<uint8_t>(v);
  out[at + 1] = static_cast<uint8_t>(v >> 8);
}
// Low half first: 0x11223344 is stored as 44 33 22 11.
inline void PutLE32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  PutLE16(out, at, v & 0xFFFF);
  PutLE16(out, at + 2, v >> 16);
}

// A chunked colour table: chunks are added in order and the directory is written at the end.
class ChunkedLut {
 public:
  // The array reference admits only four-character literals. The tag is also copied to the front
  // of the chunk, so body byte 0 is chunk byte 4.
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
    // Four-input tables carry a fourth axis count, which moves everything after it by one byte.
    if (inputs != 3) body.push_back(static_cast<uint8_t>(n));
    body.insert(body.end(), codes.begin(), codes.end());
    for (int axis = 0; axis < (inputs == 3 ? 3 : 4); ++axis)
      body.insert(body.end(), points.begin(), points.end());
    // With n = 2 this gives 8 points for three inputs and 16 for four; the channels of a point lie
    // side by side.
    int total = n * n * n * (inputs == 3 ? 1 : n);
    for (int p = 0; p < total; ++p) {
      for (int c = 0; c < channels; ++c) body.push_back(value(p, c));
    }
    Add("clut", body);
  }
  // Negative values are stored as 16-bit two's complement: -75 becomes B5 FF.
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
    // Tag plus these four zeros fill chunk bytes 0 to 7, so byte 7 is 0 and the table starts at 8.
    std::vector<uint8_t> body = {0, 0, 0, 0};
    body.insert(body.end(), mono.begin(), mono.end());
    Add("mlut", body);
  }

  std::vector<uint8_t> Bytes() const {
    // Two chunks give a header of 24 + 16 = 40 bytes, so the first chunk starts at offset 40.
    const size_t header = 24 + 8 * chunks_.size();
    std::vector<uint8_t> out(header, 0);
    out[0] = 'R';
    out[1] = 'K';
    out[15] = out[16] = '5';
    PutLE32(out, 20, static_cast<uint32_t>(chunks_.size()));
    for (size_t i = 0; i < chunks_.size(); ++i) {
      std::copy(chunks_[i].first.begin(), chunks_[i].first.end(), out.begin() + 24 + 8 * i);
      // The offset is the size before the chunk is appended, so this must precede the insert.
      // Chunks are not padded: an 8-byte one at 40 puts the next at 48.
      PutLE32(out, 28 + 8 * i, static_cast<uint32_t>(out.size()));
      out.insert(out.end(), chunks_[i].second.begin(), chunks_[i].second.end());
    }
    return out;
  }

 private:
  // Directory tag and full chunk bytes, in the order added; a repeated tag keeps its own entry.
  std::vector<std::pair<std::string, std::vector<uint8_t>>> chunks_;
};

inline std::vector<uint8_t> Text(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

}  // namespace korvane::imaging::testing
