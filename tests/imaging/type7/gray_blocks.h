// The blocks of a gray job, built from readable pieces: a selection table, a chunked profile whose
// ink table the caller chooses, a shared dot-size curve, a 16 x 16 threshold matrix whose cells
// spread evenly over the full-dot scale, and the ink-ID blocks of both corrections. The tests and
// the fuzz target start from the same well-formed job.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "imaging/common/curve_block.h"
#include "imaging/common/records.h"

namespace korvane::imaging::test {

inline constexpr int32_t kCmmId = 40;
inline constexpr int32_t kInkId = 41;
inline constexpr int32_t kSmbId = 42;
inline constexpr int32_t kSide = 16;
// Channel codes of the profile's columns: column p is plane p's ink.
inline constexpr uint8_t kPlaneCodes[8] = {1, 2, 3, 0, 4, 5, 7, 11};

class Bytes {
 public:
  std::vector<uint8_t> data;
  Bytes& U8(uint32_t v) {
    data.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  Bytes& U16(uint32_t v) { return U8(v).U8(v >> 8); }
  Bytes& U32(uint32_t v) { return U16(v).U16(v >> 16); }
  Bytes& Text(const char* s) {
    while (*s != 0) U8(static_cast<uint8_t>(*s++));
    return *this;
  }
  void Put16(size_t at, uint32_t v) {
    data[at] = static_cast<uint8_t>(v);
    data[at + 1] = static_cast<uint8_t>(v >> 8);
  }
  void Put32(size_t at, uint32_t v) {
    Put16(at, v);
    Put16(at + 2, v >> 16);
  }
  ByteSpan span() const { return ByteSpan(data.data(), data.size()); }
};

inline std::string SelectionText(int32_t screenMode, int32_t outBit, int32_t h, int32_t v) {
  const std::string row = std::string("Dither Mono plain 0 ") + std::to_string(h) + " " + std::to_string(v) +
                          " " + std::to_string(outBit) + " K8 " + std::to_string(kCmmId) + " " +
                          std::to_string(kInkId) + " " + std::to_string(kSmbId) + " M1\r\n";
  (void)screenMode;
  return "gray engine table\r\n//512 release\r\nskipped\r\n"
         "Halftone DocType media subType H-RES V-RES OUT_BIT ink_set CMM-ID INK-ID SMB-ID Micro\r\n" +
         std::string("Diffusion Mono plain 0 ") + std::to_string(h) + " " + std::to_string(v) + " " +
         std::to_string(outBit) + " K8 " + std::to_string(kCmmId) + " " + std::to_string(kInkId) + " " +
         std::to_string(kSmbId) + " M1\r\n" + row +
         "//\r\nS0 Diffusion S2 Dither\r\n0 plain glossy\r\nD0 D1 D2 D3 D4 D5 D6 Mono\r\n";
}

// A profile with an "inkd" chunk (the ink limit in 1/255 of full scale at chunk offset 26) and an
// "abwp" table of 256 rows over the eight inks, full scale 4080, power reference 1.
inline Bytes Profile(const std::function<uint16_t(int32_t row, int32_t column)>& ink, int32_t limit = 32767,
                     const uint8_t* codes = kPlaneCodes, Bytes* extra = nullptr) {
  Bytes b;
  b.data.resize(20);
  const int32_t chunks = extra != nullptr ? 3 : 2;
  b.U32(static_cast<uint32_t>(chunks));
  const size_t dir = b.data.size();
  b.data.resize(dir + 8 * static_cast<size_t>(chunks));
  const auto entry = [&](int32_t i, const char* tag) {
    std::memcpy(&b.data[dir + 8 * static_cast<size_t>(i)], tag, 4);
    b.Put32(dir + 8 * static_cast<size_t>(i) + 4, static_cast<uint32_t>(b.data.size()));
  };
  entry(0, "inkd");
  b.Text("inkd");
  for (int i = 0; i < 18; ++i) b.U16(i == 11 ? static_cast<uint32_t>(limit) : 0);
  entry(1, "abwp");
  b.Text("abwp").U8(0).U8(8).U8(1).U16(256).U16(1).U8(0).U8(0).U16(0);
  for (int k = 0; k < 8; ++k) b.U8(codes[k]);
  for (int r = 0; r < 256; ++r) b.U8(static_cast<uint32_t>(r));
  for (int r = 0; r < 256; ++r)
    for (int c = 0; c < 8; ++c) b.U16(ink(r, c));
  if (extra != nullptr) {
    entry(2, reinterpret_cast<const char*>(extra->data.data()));
    b.data.insert(b.data.end(), extra->data.begin(), extra->data.end());
  }
  return b;
}

// One curve for every ink: point k = (small, medium, large) of amount 128k.
// The dot-kind weights behind the curve (small, medium, large) follow the points.
inline Bytes SharedCurve(const std::function<LevelTriple(int32_t)>& point,
                         const LevelTriple& weights = {10, 20, 30}) {
  Bytes b;
  b.data.resize(32);
  b.Put32(8, kCurveTypeShared);
  b.Put16(16, 3);
  b.Put16(18, 512);
  b.Put16(20, 16);
  for (int k = 0; k < 512; ++k) {
    const LevelTriple p = point(k);
    b.U16(static_cast<uint32_t>(p.first))
        .U16(static_cast<uint32_t>(p.second))
        .U16(static_cast<uint32_t>(p.third));
  }
  b.U16(0).U16(0);
  b.U16(static_cast<uint32_t>(weights.first))
      .U16(static_cast<uint32_t>(weights.second))
      .U16(static_cast<uint32_t>(weights.third));
  return b;
}

// Threshold of matrix cell (x, y): a permutation of 0..255 spread over 0..4079.
inline int32_t CellThreshold(int32_t x, int32_t y) {
  return ((x + 16 * y) * 167 & 255) * 4079 / 255;
}

inline Bytes Matrix(int32_t side = kSide, int32_t height = kSide) {
  Bytes b;
  b.data.resize(132);
  b.Put32(4, 0x472ef9cf);
  b.data[8] = 3;
  b.data[9] = 2;
  b.Put16(10, 132);
  b.Put16(12, static_cast<uint32_t>(side));
  b.Put16(14, static_cast<uint32_t>(height));
  b.data[22] = 2;
  for (int k = 0; k < 8; ++k) {
    b.Put16(100 + 4 * static_cast<size_t>(k), static_cast<uint32_t>(3 * k));
    b.Put16(102 + 4 * static_cast<size_t>(k), static_cast<uint32_t>(2 * k));
  }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < side; ++x) b.U16(static_cast<uint32_t>(CellThreshold(x % 16, y % 16)));
  return b;
}

inline std::string IcData(int32_t inkNum = 8, int32_t step = 1) {
  const std::string n = std::to_string(inkNum);
  std::string ids = "50";
  std::string cnv = "0";
  for (int32_t i = 1; i < inkNum; ++i) ids += "-50", cnv += ":" + std::to_string(i);
  return "zzzz\n<ic_data>\n<version=\"10_03\">\n<ink_num=" + n + ">\n<id_row=1>\n<id=0:" + ids +
         ">\n<color_cnv=4:K8::" + cnv + ">\n<color_cnv=9:K8::" + cnv +
         ">\n<default_id_step=" + std::to_string(step) +
         ">\n<default_id_lowest_value=10>\n<default_rank_lower_limmt=0>\n<default_rank_upper_limmt=20>\n"
         "<default_nc_range=1>\n<mode>\n360 360 single a 1 &\n* * single n 1 &\n</mode>\n</ic_data>\n";
}

// Rows 0 to rows - 1 over the given levels; row 20 scales every amount by top / 65535, the others
// keep it.
inline Bytes CorrectionTable(const std::vector<uint32_t>& levels = {0, 65535}, int32_t rows = 21,
                             uint32_t top = 32767) {
  Bytes b;
  b.Text("abwp").U16(static_cast<uint32_t>(levels.size()));
  for (const uint32_t l : levels) b.U16(l);
  for (int32_t r = 0; r < rows; ++r)
    for (const uint32_t l : levels) b.U16(r == 20 ? static_cast<uint32_t>(uint64_t{l} * top / 65535) : l);
  return b;
}

inline std::vector<uint8_t> IdStrings(uint8_t value) {
  std::vector<uint8_t> s = {'C', 'W', ':', 'K'};
  for (int i = 0; i < 8; ++i) s.push_back(value);
  s.push_back(0xFE);
  s.push_back(0xFF);
  return s;
}

// Block 991: 8 slots, 1 group, 3 components, IDs in slot-major order, slot i printing plane i's ink.
struct CombinationShape {
  int32_t roles[3] = {1, 0, 2};
  int32_t orders[3] = {0, 1, 2};
  uint8_t group = 0;        // the group the Micro name picks
  bool closeEarly = false;  // an end record before the others
};

inline Bytes Combination(const CombinationShape& shape = {}) {
  Bytes b;
  b.Text("HL<c").U32(0).U16(1).U16(shape.closeEarly ? 6 : 5);
  b.U16(7).U8(0).U8(1).U8(8).U8(1).U8(3);
  if (shape.closeEarly) b.U16(3).U8(255);
  for (const auto& [kind, v] : {std::pair{1u, shape.roles}, std::pair{2u, shape.orders}})
    b.U16(6)
        .U8(kind)
        .U8(static_cast<uint32_t>(v[0]))
        .U8(static_cast<uint32_t>(v[1]))
        .U8(static_cast<uint32_t>(v[2]));
  const size_t slots = b.data.size();
  b.U16(0).U8(3).U8(9).Text("K8").U8(0).U8(8).U8(1);
  for (int i = 0; i < 8; ++i) b.U8(kPlaneCodes[i]).U8(static_cast<uint32_t>(i));
  b.Put16(slots, static_cast<uint32_t>(b.data.size() - slots));
  const size_t micro = b.data.size();
  b.U16(0).U8(4).U16(1).Text("M1").U8(0).U8(shape.group);
  b.Put16(micro, static_cast<uint32_t>(b.data.size() - micro));
  return b;
}

// Weights table of lines: weight = ID, so the IDs 128 are neutral.
inline Bytes WeightLines(int32_t y0 = 0, int32_t x1 = 255) {
  Bytes b;
  const uint8_t sig[8] = {0xA9, 0x81, 0x55, 0x27, 0x40, 0xAA, 0x35, 0x4A};
  for (uint8_t v : sig) b.U8(v);
  b.U16(1).U16(0).U16(255).U16(1).U16(2).U8(8).U8(3).U8(1);
  b.data.resize(32);
  const uint32_t lines = 32 + 8 * 8;
  for (int e = 0; e < 8; ++e) b.U16(kPlaneCodes[e]).U16(lines).U16(lines).U16(lines);
  b.U16(0).U16(static_cast<uint32_t>(y0)).U16(static_cast<uint32_t>(x1)).U16(255);
  return b;
}

}  // namespace korvane::imaging::test
