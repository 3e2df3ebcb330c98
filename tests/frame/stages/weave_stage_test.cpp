// The weave stage with the default resource folder: every mode of the media table opens an engine
// from the weave data files, takes its lines, flushes its page and sends the dots it was given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/module.h"
#include "frame/printer_settings.h"
#include "frame/services/resource_folder.h"
#include "frame/stages/backend_ktx.h"
#include "inspect.h"
#include "platform/file.h"

namespace korvane {
namespace {

class WeaveStage : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string root = std::string(KORVANE_BINARY_DIR) + "/resources/";
    printer_ = root + "printer/";
    common_ = root + "common/";
    ASSERT_TRUE(platform::IsDirectory(printer_ + "PREC")) << "build the resources target first";
    Module().resourceFolder = std::make_unique<CResourceFolder>();
    Module().resourceFolder->SetRoots(printer_.c_str(), "/tmp/", "", common_.c_str());
    ASSERT_EQ(stage_.Settings().LoadPrinterTables(kJobParamCount * 4, 0), 0);
  }
  void TearDown() override {
    stage_.Settings().FreePrinterTables();
    Module().resourceFolder.reset();
  }

  std::string printer_, common_;
  std::vector<uint8_t> sent_;  // what the stage's engine sent, in place of the driver's sink
  CBackEnd_KTX stage_{
      [this](std::span<const uint8_t> bytes) { sent_.insert(sent_.end(), bytes.begin(), bytes.end()); }};
};

// The print modes of the media table, in its order: dots per inch across and down.
constexpr int kModes[7][2] = {{360, 360},  {720, 360},  {720, 720},  {1440, 720},
                              {2880, 720}, {720, 1440}, {2880, 1440}};

// The code of dot x in a line that repeats one byte: 2-bit codes or single bits, from the top bit.
int CodeOf(uint8_t byte, int bits, int32_t x) {
  const int perByte = 8 / bits;
  return (byte >> (8 - bits - bits * (x % perByte))) & ((1 << bits) - 1);
}

TEST_F(WeaveStage, EveryModeOfTheFirstMediaPrintsItsLinesDotForDot) {
  CPrinterSettings& settings = stage_.Settings();
  for (int entry = 0; entry < 7; ++entry) {
    SCOPED_TRACE(::testing::Message() << "mode " << entry + 1);
    sent_.clear();
    settings.SetJobParam(entry, kMediaIndex);
    MediaInfoEntry media{};
    settings.GetMediaInfo(entry, media);
    ASSERT_GT(media.horizontalFactor, 0);
    ASSERT_GT(media.verticalFactor, 0);
    PageParams page{};
    page.resolutionX = static_cast<float>(kModes[entry][0] / media.horizontalFactor);
    page.resolutionY = static_cast<float>(kModes[entry][1] / media.verticalFactor);
    page.pixelWidth = 64;
    page.pixelHeight = 40;
    page.colorModel = 1;
    settings.UpdatePageParams(page);

    // Every plane of line A holds 0x5A, of line B 0xA5; pairs from line 22 on send B blank.
    const int bits = media.bitsPerDot;
    const int32_t dotsWide = media.horizontalFactor * page.pixelWidth;
    const int bytesPerLine = ((dotsWide + 7) / 8) * bits;
    std::vector<uint8_t> bandA(static_cast<size_t>(bytesPerLine) * 8, 0x5A), bandB(bandA.size(), 0xA5);
    uint8_t* const buffers[2] = {bandA.data(), bandB.data()};
    ASSERT_EQ(stage_.KTX_Start(buffers, nullptr), 0);
    const int lines = media.verticalFactor * page.pixelHeight;
    for (int y = 0; y < lines; y += 2) {
      ASSERT_EQ(stage_.WriteLineA(y, page.pixelHeight, 0, nullptr), 0) << "line " << y;
      ASSERT_EQ(stage_.WriteLineB(y + 1, page.pixelHeight, y > 20, nullptr), 0) << "line " << y + 1;
    }
    EXPECT_NE(stage_.FlushPage(), 0);
    sent_.push_back(0x0C);  // the driver's form feed
    // The engine reset itself: a second page of line 0 alone goes through the same engine.
    ASSERT_EQ(stage_.WriteLineA(0, page.pixelHeight, 0, nullptr), 0);
    EXPECT_NE(stage_.FlushPage(), 0);
    sent_.push_back(0x0C);
    EXPECT_EQ(stage_.KTX_End(nullptr), 0);

    // The bytes the stage sent, read back by the printer in software, which shares no code with
    // the engine: each ink holds exactly the lines that were sent, each dot once.
    inspect::Options options;
    options.horizontal_resolution = kModes[entry][0];
    options.vertical_resolution = kModes[entry][1];
    options.old_header_bits = bits;
    const inspect::Job printed = inspect::ReadJob(sent_, options);
    ASSERT_FALSE(printed.error.has_value()) << printed.error->message << " at " << printed.error->offset;
    ASSERT_EQ(printed.pages.size(), 2u);
    for (int n = 0; n < 2; ++n) {
      const inspect::Page& p = printed.pages[static_cast<size_t>(n)];
      EXPECT_EQ(p.StruckTwice(), 0) << "page " << n;
      for (int ink = 0; ink < inspect::kInkCount; ++ink) {
        int64_t expected = 0, wrong = 0;
        for (int y = 0; y < lines; ++y) {
          const bool sent = n == 0 ? (y % 2 == 0 || y <= 21) : y == 0;
          for (int32_t x = 0; x < dotsWide; ++x) {
            const int code = sent ? CodeOf(y % 2 == 0 ? 0x5A : 0xA5, bits, x) : 0;
            expected += code != 0;
            wrong += p.inks[static_cast<size_t>(ink)].Get(x, y) != code;
          }
        }
        EXPECT_EQ(wrong, 0) << "page " << n << " " << inspect::InkName(ink);
        EXPECT_EQ(p.dots[static_cast<size_t>(ink)].total(), expected)
            << "page " << n << " " << inspect::InkName(ink);
      }
    }
  }
}

TEST_F(WeaveStage, WithoutAnEngineLinesAreRefused) {
  EXPECT_EQ(stage_.WriteLineA(0, 10, 0, nullptr), -20);
  EXPECT_EQ(stage_.WriteLineB(1, 10, 0, nullptr), -1);
  EXPECT_EQ(stage_.FlushPage(), 0);
  EXPECT_EQ(stage_.KTX_End(nullptr), 0);
  // A resolution no mode row has: the engine does not open.
  CPrinterSettings& settings = stage_.Settings();
  settings.SetJobParam(0, kMediaIndex);
  PageParams page{};
  page.resolutionX = 300;
  page.resolutionY = 300;
  page.pixelWidth = 64;
  page.pixelHeight = 40;
  settings.UpdatePageParams(page);
  std::vector<uint8_t> band(1024);
  uint8_t* const buffers[2] = {band.data(), band.data()};
  EXPECT_EQ(stage_.KTX_Start(buffers, nullptr), -1);
  EXPECT_EQ(stage_.WriteLineA(0, 10, 0, nullptr), -20);
}

}  // namespace
}  // namespace korvane
