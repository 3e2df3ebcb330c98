// A whole gray job put together from readable pieces: a selection table, a chunked profile whose
// ink table the test chooses, a shared dot-size curve and a 16 x 16 threshold matrix whose cells
// spread evenly over the full-dot scale, so that what a flat patch should print follows from
// arithmetic.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "imaging/common/handles.h"
#include "imaging/type7/kind2_context.h"
#include "imaging/type7/type7_context.h"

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
inline Bytes SharedCurve(const std::function<LevelTriple(int32_t)>& point) {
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
  b.U16(0).U16(0).U16(10).U16(20).U16(30);  // the dot-kind weights behind the curve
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

struct JobSetup {
  int32_t screenMode = 3;
  int32_t outBit = 2;
  int32_t resolutionX = 720;
  int32_t resolutionY = 720;
  int32_t width = 64;
  int32_t replicationCode = 0;
  int32_t pixelLayout = 3;
  ToneSliderRecord sliders{0, 0, 1, 0, 0, 0, 0, 0, 0};
  const ResourceDirectory* resources = nullptr;
};

// Both engines through the two handles.
class Job {
 public:
  static constexpr int32_t kWholeLine = INT32_MIN;

  explicit Job(const JobSetup& setup) : setup_(setup) {
    band_.screenMode = setup.screenMode;
    band_.pixelLayout = setup.pixelLayout;
    band_.inkSystem = 9;
    band_.resolutionX = setup.resolutionX;
    band_.resolutionY = setup.resolutionY;
    band_.outBit = setup.outBit;
    band_.replicationCode = setup.replicationCode;
    band_.pixelCount = setup.width;
    band_.pageLength = 1000;
    create_.documentType = 7;
    create_.resources = setup.resources;
    create_.toneSliders = &setup_.sliders;
  }
  ~Job() {
    if (halftone_ != nullptr) ImgHalftoneDestroy(halftone_);
    if (colour_ != nullptr) ImgColourDestroy(colour_);
  }

  int CreateColour(int32_t& next) { return ImgColourCreate(&create_, &band_, 0, &next, &colour_); }
  int LoadColour(ByteSpan block, int32_t& next) { return ImgColourLoadBlock(colour_, block, &next); }
  int CreateHalftone(int32_t& next) {
    ColourResult* result = ImgColourGetInfo(colour_);
    const ColourList list{result, nullptr};
    return ImgHalftoneCreate(&band_, &list, 0, &next, &halftone_);
  }
  int LoadHalftone(ByteSpan block, int32_t& next) { return ImgHalftoneLoadBlock(halftone_, block, &next); }

  // The whole chain with the given ink table and curve; every step must take its block.
  void Load(const std::function<uint16_t(int32_t, int32_t)>& ink,
            const std::function<LevelTriple(int32_t)>& curve) {
    int32_t next = -2;
    ASSERT_EQ(CreateColour(next), 0);
    ASSERT_EQ(next, 0);
    const std::string text =
        SelectionText(setup_.screenMode, setup_.outBit, setup_.resolutionX, setup_.resolutionY);
    ASSERT_EQ(LoadColour(ByteSpan(reinterpret_cast<const uint8_t*>(text.data()), text.size()), next), 0);
    ASSERT_EQ(next, kCmmId);
    ASSERT_EQ(LoadColour(Profile(ink).span(), next), 0);
    ASSERT_EQ(next, -1);
    ASSERT_EQ(CreateHalftone(next), 0);
    ASSERT_EQ(next, kSmbId);
    ASSERT_EQ(LoadHalftone(SharedCurve(curve).span(), next), 0);
    ASSERT_GE(next, 701);
    ASSERT_EQ(LoadHalftone(Matrix().span(), next), 0);
    ASSERT_EQ(next, -1);
  }

  const Type7ColourInfoRecord& info() {
    return *static_cast<const Type7ColourInfoRecord*>(ImgColourGetInfo(colour_)->info);
  }
  Kind2HalftoneContext& kind2() { return *static_cast<Kind2HalftoneContext*>(halftone_->context); }

  // Line pair y, y + 1 of gray pixels gray(x, line), into rows of bytesPerPlane bytes a plane.
  int Run(int32_t y, const std::function<uint8_t(int32_t, int32_t)>& gray, int32_t lines = 2,
          int32_t startX = 0, int32_t count = kWholeLine, int32_t startBit = 0) {
    if (count == kWholeLine) count = setup_.width;
    for (int r = 0; r < 2; ++r) {
      pixels_[r].assign(static_cast<size_t>(4 * setup_.width + 8), 0);
      for (int32_t x = 0; x < setup_.width; ++x)
        for (int c = 1; c < 4; ++c) pixels_[r][static_cast<size_t>(4 * x + c)] = gray(x, y + r);
    }
    const uint8_t* in[2] = {pixels_[0].data() + 4 * startX, pixels_[1].data() + 4 * startX};
    // The rows start at the byte that holds the run's first pixel.
    const size_t first = static_cast<size_t>(startX * setup_.outBit / 8);
    uint8_t* out[2] = {rows_[0].data() + first, rows_[1].data() + first};
    return ImgHalftoneProcessLines(halftone_, in, out, bytesPerPlane(), startBit, count, startX, lines, y, 0,
                                   0);
  }

  void ClearRows(uint8_t fill = 0) {
    for (auto& r : rows_) r.assign(static_cast<size_t>(8 * bytesPerPlane()), fill);
  }
  int32_t bytesPerPlane() const { return setup_.width / 4 + 8; }
  // Code of pixel x of plane p in output row r (0 to 3 at 2 bits, 0 or 1 at 1 bit).
  int32_t Code(int32_t r, int32_t p, int32_t x) const {
    const uint8_t byte = rows_[r][static_cast<size_t>(p * bytesPerPlane() + x * setup_.outBit / 8)];
    const int32_t perByte = 8 / setup_.outBit;
    const int32_t shift = (perByte - 1 - x % perByte) * setup_.outBit;
    return (byte >> shift) & ((1 << setup_.outBit) - 1);
  }
  std::vector<uint8_t>& row(int r) { return rows_[r]; }

 private:
  JobSetup setup_;
  BandRecord band_{};
  EngineCreateRecord create_{};
  ColourHandle* colour_ = nullptr;
  HalftoneHandle* halftone_ = nullptr;
  std::vector<uint8_t> pixels_[2];
  std::vector<uint8_t> rows_[2];
};

}  // namespace korvane::imaging::test
