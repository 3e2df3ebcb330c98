// The engine through its handle entry points: creation, the four load steps, runs and release.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "imaging/common/engines.h"
#include "imaging/halftone1/kind1_engine.h"

namespace korvane::imaging {
namespace {

constexpr int32_t kWidth = 128;
constexpr int32_t kBpr = kWidth / 4;

// A colour table of two points per axis whose every node asks for the same eight ink bytes.
struct Colour {
  std::array<uint8_t, 8 * 8> grid{};
  ColourInfoRecord record{};
  explicit Colour(uint8_t ink) {
    grid.fill(ink);
    record.lutType = 1;
    record.channels = 8;
    record.colourFlag = 1;
    record.densityBlack = record.densityWhite = 100;
    record.gridCounts[0] = record.gridCounts[1] = record.gridCounts[2] = 2;
    record.gridCounts[3] = 1;
    for (auto& axis : record.axisPoints) axis[0] = 0, axis[1] = 255;
    record.gridData = grid.data();
    record.firstHalftoneBlock = 100;
    record.smbId = 801;
  }
};

std::vector<uint8_t> MatrixBlock() {
  const int32_t side = 16;
  const int32_t header = 132;
  std::vector<uint8_t> b(static_cast<size_t>(header + 2 * side * side));
  auto le16 = [&](size_t at, int32_t v) {
    b[at] = static_cast<uint8_t>(v), b[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  le16(4, 0xf9cf), le16(6, 0x472e);
  b[8] = 3, b[9] = 2, b[22] = 2;
  le16(10, header), le16(12, side), le16(14, side);
  for (int32_t i = 0; i < side * side; ++i)
    le16(static_cast<size_t>(header + 2 * i), ((i * 167) & 255) * 4079 / 255);
  return b;
}

// Linear dot sizes, 16-bit samples at shift 4: level i asks for i x 8 of any dot, half of it
// medium or larger, a quarter large.
std::vector<uint8_t> DotSizeBlock() {
  std::vector<uint8_t> b(32 + 512 * 6);
  auto le16 = [&](size_t at, int32_t v) {
    b[at] = static_cast<uint8_t>(v), b[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  b[8] = 3;
  le16(16, 3), le16(18, 512), le16(20, 16), le16(22, 4);
  for (int32_t i = 0; i < 512; ++i) {
    const int32_t any = std::min(8 * i, 4080);
    le16(static_cast<size_t>(32 + 6 * i), any / 2);                      // small
    le16(static_cast<size_t>(32 + 6 * i + 2), any / 4);                  // medium
    le16(static_cast<size_t>(32 + 6 * i + 4), any - any / 2 - any / 4);  // large
  }
  return b;
}

BandRecord Band(int32_t screenMode) {
  BandRecord band{};
  band.screenMode = screenMode;
  band.pixelLayout = kLayoutXrgb4;
  band.inkSystem = kInkEightInks;
  band.resolutionX = band.resolutionY = 720;
  band.outBit = 2;
  band.pixelCount = kWidth;
  return band;
}

class Engine : public ::testing::Test {
 protected:
  int Create(const BandRecord& band) {
    const EngineInfoList list{&colour_.record, nullptr};
    int32_t first = 0;
    const int code = Ht1Create(&band, &list, 0, &first, &context_);
    if (code == 0) {
      EXPECT_EQ(first, 100);
    }
    return code;
  }
  void Load() {
    int32_t next = 0;
    ASSERT_EQ(Ht1LoadBlock(context_, {}, &next), 0);
    ASSERT_EQ(next, 701);
    const std::vector<uint8_t> matrix = MatrixBlock();
    ASSERT_EQ(Ht1LoadBlock(context_, matrix, &next), 0);
    ASSERT_EQ(next, 801);
    const std::vector<uint8_t> sizes = DotSizeBlock();
    ASSERT_EQ(Ht1LoadBlock(context_, sizes, &next), 0);
    ASSERT_EQ(next, -1);
  }
  // One line pair of a flat colour into out (8 planes of kBpr bytes per row).
  int Run(std::vector<uint8_t>& row0, std::vector<uint8_t>& row1, int32_t y, int32_t startBit = 0,
          int32_t count = kWidth) {
    const uint8_t* lines[2] = {pixels_.data(), pixels_.data()};
    uint8_t* rows[2] = {row0.data(), row1.data()};
    return Ht1ProcessLines(context_, lines, rows, kBpr, startBit, count, 0, 2, y, 0, 0);
  }
  void TearDown() override { EXPECT_EQ(Ht1Destroy(context_), 0); }

  Colour colour_{96};
  void* context_ = nullptr;
  std::vector<uint8_t> pixels_ = std::vector<uint8_t>(4 * kWidth, 128);
};

TEST_F(Engine, LoadsAndScreensAFlatPatch) {
  ASSERT_EQ(Create(Band(3)), 0);
  std::vector<uint8_t> row0(8 * kBpr), row1(8 * kBpr);
  EXPECT_EQ(Run(row0, row1, 0), 768);  // nothing to screen with before loading is complete
  Load();
  int64_t dots[8] = {};
  for (int32_t y = 0; y < 16; y += 2) {
    ASSERT_EQ(Run(row0, row1, y), 0);
    for (int32_t p = 0; p < 8; ++p) {
      for (int32_t i = 0; i < kBpr; ++i) {
        for (const auto* row : {&row0, &row1}) {
          const uint8_t b = (*row)[static_cast<size_t>(p * kBpr + i)];
          for (int32_t s = 0; s < 8; s += 2) dots[p] += ((b >> s) & 3) != 0;
        }
      }
    }
  }
  // Ink 96 everywhere: level 192 asks for 1536 of 4080 of any dot.
  for (int32_t p = 0; p < 8; ++p) EXPECT_NEAR(dots[p] / (16.0 * kWidth), 1536.0 / 4080, 0.005) << p;
}

TEST_F(Engine, TheSameJobGivesTheSameBytes) {
  auto render = [&](std::vector<uint8_t>& all) {
    ASSERT_EQ(Create(Band(1)), 0);
    Load();
    std::vector<uint8_t> row0(8 * kBpr), row1(8 * kBpr);
    for (int32_t y = 0; y < 40; y += 2) {
      ASSERT_EQ(Run(row0, row1, y), 0);
      all.insert(all.end(), row0.begin(), row0.end());
      all.insert(all.end(), row1.begin(), row1.end());
    }
  };
  std::vector<uint8_t> first, second;
  render(first);
  ASSERT_EQ(Ht1Destroy(context_), 0);
  context_ = nullptr;
  render(second);
  EXPECT_EQ(first, second);
}

TEST_F(Engine, RefusesWhatItCannotServe) {
  BandRecord band = Band(3);
  band.outBit = 3;
  EXPECT_EQ(Create(band), 512);
  band = Band(3);
  band.inkSystem = 5;
  EXPECT_EQ(Create(band), 512);
  ASSERT_EQ(Create(Band(3)), 0);
  Load();
  std::vector<uint8_t> row0(8 * kBpr), row1(8 * kBpr);
  EXPECT_EQ(Run(row0, row1, 0, 4), 512);              // a 2-bit byte holds four pixels
  EXPECT_EQ(Run(row0, row1, 0, 0, kWidth + 1), 512);  // past the line's end
  EXPECT_EQ(Run(row0, row1, 0, 0, -2), 512);          // a negative count
  EXPECT_EQ(Run(row0, row1, -2), 512);                // a negative line
  int32_t next = 0;
  EXPECT_EQ(Ht1LoadBlock(context_, {}, &next), 768);  // loading is over
}

}  // namespace
}  // namespace korvane::imaging

namespace korvane::imaging {
namespace {

// Without its own number the dot-size block is named in the table's attached data, at a place
// that depends on the data's kind; an area too short for its kind names none.
TEST(FindSmbId, ReadsTheAttachedData) {
  ColourInfoRecord record{};
  record.smbId = 803;
  EXPECT_EQ(Ht1FindSmbId(record), 803);
  record.smbId = -1;
  EXPECT_EQ(Ht1FindSmbId(record), -1);
  uint8_t data[24] = {24, 0, 0, 0, 2, 0};
  data[16] = 0x22, data[17] = 0x03;  // 802
  record.attachedData = data;
  record.attachedSize = sizeof(data);
  EXPECT_EQ(Ht1FindSmbId(record), 802);
  data[4] = 3, data[20] = 0x25, data[21] = 0x03;
  EXPECT_EQ(Ht1FindSmbId(record), 805);
  record.attachedSize = 18;  // the area ends before the id
  EXPECT_EQ(Ht1FindSmbId(record), -1);
}

}  // namespace
}  // namespace korvane::imaging

namespace korvane::imaging {
namespace {

// Screen mode 1 through the engine: the diffused planes (4, 5, 6) cover a flat patch as the dot
// sizes ask, like the dithered ones.
TEST_F(Engine, DiffusedPlanesCoverWhatTheTablesAsk) {
  ASSERT_EQ(Create(Band(1)), 0);
  Load();
  std::vector<uint8_t> row0(8 * kBpr), row1(8 * kBpr);
  int64_t any[8] = {}, large[8] = {};
  constexpr int32_t kLines = 64;
  for (int32_t y = 0; y < kLines; y += 2) {
    ASSERT_EQ(Run(row0, row1, y), 0);
    for (int32_t p = 0; p < 8; ++p) {
      for (int32_t i = 0; i < kBpr; ++i) {
        for (const auto* row : {&row0, &row1}) {
          const uint8_t b = (*row)[static_cast<size_t>(p * kBpr + i)];
          for (int32_t s = 0; s < 8; s += 2) any[p] += ((b >> s) & 3) != 0, large[p] += ((b >> s) & 3) == 3;
        }
      }
    }
  }
  const double total = double{kLines} * kWidth;
  for (int32_t p = 0; p < 8; ++p) {
    EXPECT_NEAR(any[p] / total, 1536.0 / 4080, 0.005) << p;
    EXPECT_NEAR(large[p] / total, 384.0 / 4080, 0.005) << p;
  }
}

}  // namespace
}  // namespace korvane::imaging

namespace korvane::imaging {
namespace {

struct JobCase {
  int32_t outBit;
  int32_t resolutionX;  // the vertical resolution is 720
  int32_t inkSystem;
  bool cmyk;
  int32_t screenMode;
};

// Every group through the engine, diffused or dithered, RGB or CMYK: runs that start at any bit
// of a byte write their own bytes of their own planes and nothing else.
class EveryGroup : public ::testing::TestWithParam<JobCase> {};

TEST_P(EveryGroup, RunsWriteOnlyTheirBytes) {
  const JobCase c = GetParam();
  std::array<uint8_t, 16 * 8> grid{};
  for (size_t i = 0; i < grid.size(); ++i) grid[i] = static_cast<uint8_t>(37 * i);
  ColourInfoRecord record = Colour(0).record;
  record.gridData = grid.data();
  if (c.cmyk) record.gridCounts[3] = 2, record.axisPoints[3][0] = 0, record.axisPoints[3][1] = 255;
  BandRecord band = Band(c.screenMode);
  band.outBit = c.outBit;
  band.resolutionX = c.resolutionX;
  band.inkSystem = c.inkSystem;
  band.pixelLayout = c.cmyk ? kLayoutCmyk4 : kLayoutXrgb4;
  const EngineInfoList list{&record, nullptr};
  void* context = nullptr;
  int32_t next = 0;
  ASSERT_EQ(Ht1Create(&band, &list, 0, &next, &context), 0);
  const std::vector<uint8_t> matrix = MatrixBlock();
  const std::vector<uint8_t> sizes = DotSizeBlock();
  ASSERT_EQ(Ht1LoadBlock(context, {}, &next), 0);
  ASSERT_EQ(Ht1LoadBlock(context, matrix, &next), 0);
  ASSERT_EQ(Ht1LoadBlock(context, sizes, &next), 0);
  ASSERT_EQ(next, -1);

  const int32_t inks = c.inkSystem == kInkEightInks ? 8 : 4;
  const int32_t perByte = 8 / c.outBit;
  constexpr uint8_t kFill = 0xC3;
  std::vector<uint8_t> pixels(4 * kWidth);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 29 / 7);
  for (int32_t y = 0; y < 24; y += 2) {
    const int32_t startBit = (y / 2) % perByte;
    const int32_t count = 90 - y;
    std::vector<uint8_t> row0(8 * kBpr, kFill), row1(8 * kBpr, kFill);
    const uint8_t* lines[2] = {pixels.data(), pixels.data() + 4};
    uint8_t* rows[2] = {row0.data(), row1.data()};
    ASSERT_EQ(Ht1ProcessLines(context, lines, rows, kBpr, startBit, count, 7 + startBit, 2, y, 0, 0), 0) << y;
    const int32_t bytes = (startBit + count + perByte - 1) / perByte;
    for (int32_t p = 0; p < 8; ++p) {
      for (const auto* row : {&row0, &row1}) {
        for (int32_t i = p < inks ? bytes : 0; i < kBpr; ++i) {
          ASSERT_EQ((*row)[static_cast<size_t>(p * kBpr + i)], kFill)
              << "line " << y << " plane " << p << " byte " << i;
        }
      }
    }
  }
  EXPECT_EQ(Ht1Destroy(context), 0);
}

INSTANTIATE_TEST_SUITE_P(Groups, EveryGroup,
                         ::testing::Values(JobCase{2, 720, 9, false, 1}, JobCase{2, 720, 9, true, 1},
                                           JobCase{2, 360, 9, false, 1}, JobCase{2, 1440, 9, true, 1},
                                           JobCase{2, 2880, 9, false, 1}, JobCase{2, 2880, 1, true, 1},
                                           JobCase{2, 720, 1, true, 1}, JobCase{2, 360, 1, false, 1},
                                           JobCase{2, 1440, 1, false, 1}, JobCase{1, 1440, 9, false, 1},
                                           JobCase{1, 1440, 1, true, 1}, JobCase{1, 720, 9, true, 3},
                                           JobCase{1, 720, 1, false, 3}, JobCase{2, 2880, 9, true, 3}));

}  // namespace
}  // namespace korvane::imaging
