// A calibration recorded for the printer reaches the printed dots. The printer names itself by its
// serial in its status reply; the calibration of a medium lies in the registry under the driver's
// name, that serial and the medium's calibration number, as a flag and the name of a file of
// curves. A gray page then prints each level n with the dot sizes of the level that the curve of
// black (channel code 0) gives for n, read with four fraction bits: curve[n] / 16.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>

#include "base/byte_writer.h"
#include "frame/services/registry_access.h"
#include "host_print.h"
#include "imaging/common/curve_block.h"
#include "imaging/common/result_codes.h"
#include "imgdata_fixture.h"
#include "platform/file.h"
#include "platform/registry.h"

namespace korvane::testing {
namespace {

constexpr char kDriver[] = "Chromvale 24";
constexpr char kSerial[] = "CV24001234";  // ten characters, as the status field carries it
constexpr int kCalibrationMedium = 101;   // the first medium's calibration number in the media table
constexpr int kLines = 96;                // lines of the gray patch at the top of the page

using Curve = std::array<uint16_t, 256>;

Curve Constant(int level) {
  Curve c;
  c.fill(static_cast<uint16_t>(level * 16));
  return c;
}

Curve Identity() {
  Curve c;
  for (int n = 0; n < 256; ++n) c[static_cast<size_t>(n)] = static_cast<uint16_t>(n * 16);
  return c;
}

// The curve file: its size, the format words 400, 256 and 12, and each curve with its channel
// code.
Bytes CurveFile(const std::vector<std::pair<int, Curve>>& curves) {
  const auto count = static_cast<uint32_t>(curves.size());
  ByteWriter out;
  out.LE32(128 + 512 * count);
  out.LE32(0);
  out.LE32(400);
  out.LE32(0);
  out.LE32(256);
  out.LE32(12);
  out.LE32(count);
  out.LE32(0);
  for (uint32_t i = 0; i < count; ++i) {
    out.LE32(128 + 512 * i);  // the curves follow the header
    out.LE32(static_cast<uint32_t>(curves[i].first));
  }
  while (out.size() < 128) out.U8(0);
  for (const auto& c : curves)
    for (uint16_t v : c.second) out.LE16(v);
  return out.bytes();
}

// A binary status reply: printer status 4 and the serial.
Bytes StatusReply() {
  std::string fields = std::string("\x01\x01\x04", 3) + "\x1f\x0a" + kSerial;
  std::string text = "@BDC ST2\r\n";
  text += static_cast<char>(fields.size());
  text += '\0';
  text += fields;
  return Bytes(text.begin(), text.end());
}

class Calibration : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host_.ok()) << host_.error();
    ASSERT_TRUE(host_.SetStatusReply(StatusReply()));
    platform::RegKey printer;
    ASSERT_EQ(platform::RegCreateKey(kPrinterKey, printer), platform::kRegOk);
    ASSERT_EQ(platform::RegSetString(printer, "DriverName", kDriver), platform::kRegOk);
    file_ = host_.folder() + "/curves.cal";
  }

  // Records the calibration of the first medium: its flag and its curve file.
  void Record(const Curve& black, uint32_t flag = 1) { Record({{0, black}}, flag); }
  void Record(const std::vector<std::pair<int, Curve>>& curves, uint32_t flag = 1) {
    char medium[8];
    std::snprintf(medium, sizeof medium, "%06d", kCalibrationMedium);
    const std::string path =
        std::string("SoftWare\\VANTO\\Printer\\VANTO Chromvale\\") + kDriver + "\\" + kSerial + "\\" + medium;
    platform::RegKey key;
    ASSERT_EQ(platform::RegCreateKey(path, key), platform::kRegOk);
    ASSERT_EQ(platform::RegSetDword(key, "Flag", flag), platform::kRegOk);
    ASSERT_EQ(platform::RegSetString(key, "CalFN", file_), platform::kRegOk);
    ASSERT_TRUE(platform::WriteFileAtomically(file_, CurveFile(curves)));
  }

  // A patch of one gray across the whole raster at the top of the page, paper below.
  HostResult PrintGray(uint8_t level) {
    HostPage page;
    page.width = page.height = 144;
    page.image = HostImage(2000, kLines, 1, level);
    HostResult r = host_.Print(page);
    EXPECT_TRUE(r.printed()) << r.answer;
    return r;
  }

  // The same patch as an RGB colour.
  HostResult PrintRgb(uint8_t red, uint8_t green, uint8_t blue) {
    HostPage page;
    page.width = page.height = 144;
    page.colourModel = "DeviceRGB";
    page.image = HostImage(2000, kLines, 3, 0);
    for (size_t i = 0; i < page.image.samples.size(); i += 3) {
      page.image.samples[i] = red;
      page.image.samples[i + 1] = green;
      page.image.samples[i + 2] = blue;
    }
    return host_.Print(page);
  }

  HostPrinter host_;
  std::string file_;
};

bool SameDots(const HostResult& a, const HostResult& b) {
  if (!a.printed() || !b.printed()) return false;
  const inspect::DotPlane &p = a.job.pages[0].inks[inspect::kBlack],
                          &q = b.job.pages[0].inks[inspect::kBlack];
  if (p.width() != q.width() || p.height() != q.height()) return false;
  for (int32_t y = 0; y < p.height(); ++y)
    if (p.Line(y) != q.Line(y)) return false;
  return true;
}

// Dots of black by code over the patch: the raster's lines that carry it.
std::array<int64_t, 4> CountCodes(const HostResult& r, int64_t& places) {
  std::array<int64_t, 4> count{};
  places = 0;
  if (!r.printed()) return count;
  const inspect::Page& page = r.job.pages[0];
  const Origin o = FirstDot(page, inspect::kBlack);
  for (int32_t y = o.y; y < o.y + kLines; ++y) {
    for (int32_t x = o.x; x < o.x + r.engine.pixelWidth; ++x) {
      ++count[static_cast<size_t>(page.inks[inspect::kBlack].Get(x, y))];
      ++places;
    }
  }
  return count;
}

// The gray dot sizes as a second reader reads them: 512 points on the 4080 scale, level n at 2n.
imaging::LevelTriple GrayDotSizes(int level) {
  imaging::LevelTable levels{};
  imaging::CurveHeader header{};
  EXPECT_EQ(imaging::CurveReadTagged(
                levels, imgdata_test::ReadUnpacked(false, imgdata_test::Page::kGray, 811), header),
            imaging::kImgOk);
  return levels[2 * static_cast<size_t>(level)];
}

TEST_F(Calibration, ACurveThatTakesEveryLevelToPaperPrintsNothing) {
  const HostResult plain = PrintGray(200);
  ASSERT_GT(plain.job.pages[0].dots[inspect::kBlack].total(), 0);
  Record(Constant(0));
  const HostResult calibrated = PrintGray(200);
  ASSERT_TRUE(calibrated.printed());
  EXPECT_EQ(calibrated.job.pages[0].dots[inspect::kBlack].total(), 0);
}

// Level 255 of the dot sizes is a large dot in every cell, and the curve takes paper there too:
// every place of the patch's lines, the paper beside the gray included, holds a large dot.
TEST_F(Calibration, ACurveThatTakesEveryLevelToFullPrintsLargeDotsEverywhere) {
  const imaging::LevelTriple full = GrayDotSizes(255);
  ASSERT_EQ(full.first + full.second, 0);
  Record(Constant(255));
  const HostResult calibrated = PrintGray(30);
  int64_t places = 0;
  const std::array<int64_t, 4> count = CountCodes(calibrated, places);
  ASSERT_GT(places, 0);
  EXPECT_EQ(count[3], places);
  EXPECT_EQ(calibrated.job.pages[0].dots[inspect::kBlack].total(), places) << "dots below the patch";
}

// With every level taken to one, a light and a dark gray print the same dots, and their shares of
// the cells are that level's dot sizes: any dot, medium or larger, large.
TEST_F(Calibration, ACurveThatTakesEveryLevelToOnePrintsThatLevelsDotSizes) {
  constexpr int kLevel = 128;
  const imaging::LevelTriple asked = GrayDotSizes(kLevel);
  const double want[3] = {(asked.first + asked.second + asked.third) / 4080.0,
                          (asked.second + asked.third) / 4080.0, asked.third / 4080.0};
  ASSERT_FALSE(SameDots(PrintGray(60), PrintGray(200)));
  Record(Constant(kLevel));
  const HostResult light = PrintGray(60), dark = PrintGray(200);
  EXPECT_TRUE(SameDots(light, dark));
  int64_t places = 0;
  const std::array<int64_t, 4> count = CountCodes(light, places);
  ASSERT_GT(places, 0);
  const double got[3] = {static_cast<double>(count[1] + count[2] + count[3]) / static_cast<double>(places),
                         static_cast<double>(count[2] + count[3]) / static_cast<double>(places),
                         static_cast<double>(count[3]) / static_cast<double>(places)};
  for (int s = 0; s < 3; ++s) EXPECT_NEAR(got[s], want[s], 0.01) << "size " << s;
}

// Curves carry four fraction bits: 16 n is level n itself, so the page prints as it does without a
// calibration; and a calibration whose flag is not 1 is not applied.
TEST_F(Calibration, TheIdentityCurveAndAnUnflaggedCalibrationChangeNothing) {
  const HostResult plain = PrintGray(120);
  Record(Identity());
  EXPECT_TRUE(SameDots(PrintGray(120), plain));
  Record(Constant(0), 0);
  EXPECT_TRUE(SameDots(PrintGray(120), plain));
}

// The colour engine remaps the dot sizes of each of its inks through that ink's curve: with every
// ink's curve taking all levels to paper a colour page prints nothing. It applies the curves only
// when every ink of its ink system has one; a calibration of black alone stops colour jobs at
// their start, while gray pages, which print black only, take it.
TEST_F(Calibration, AColourPageTakesTheCurvesOfAllItsInks) {
  const HostResult plain = PrintRgb(40, 120, 200);
  ASSERT_TRUE(plain.printed()) << plain.answer;
  int64_t inked = 0;
  for (int ink = 0; ink < inspect::kInkCount; ++ink)
    inked += plain.job.pages[0].dots[static_cast<size_t>(ink)].total();
  ASSERT_GT(inked, 0);
  std::vector<std::pair<int, Curve>> everyInk;
  for (int code = 0; code < 12; ++code) everyInk.push_back({code, Constant(0)});
  Record(everyInk);
  const HostResult calibrated = PrintRgb(40, 120, 200);
  ASSERT_TRUE(calibrated.printed()) << calibrated.answer;
  for (int ink = 0; ink < inspect::kInkCount; ++ink)
    EXPECT_EQ(calibrated.job.pages[0].dots[static_cast<size_t>(ink)].total(), 0) << inspect::InkName(ink);

  Record(Constant(0));
  EXPECT_EQ(PrintRgb(40, 120, 200).answer, KORVANE_ERR_HALFTONE_START);
  const HostResult gray = PrintGray(200);
  ASSERT_TRUE(gray.printed());
  EXPECT_EQ(gray.job.pages[0].dots[inspect::kBlack].total(), 0);
}

}  // namespace
}  // namespace korvane::testing
