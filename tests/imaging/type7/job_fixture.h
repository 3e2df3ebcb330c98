// A whole gray job through both handles, from the blocks of gray_blocks.h, so that what a flat
// patch should print follows from arithmetic.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gray_blocks.h"
#include "imaging/common/handles.h"
#include "imaging/type7/kind2_context.h"
#include "imaging/type7/type7_context.h"

namespace korvane::imaging::test {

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
