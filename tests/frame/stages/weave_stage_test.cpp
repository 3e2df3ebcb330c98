// The weave stage with the default resource folder: every mode of the media table opens an engine
// from the weave data files, takes its lines and flushes its page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/module.h"
#include "frame/printer_settings.h"
#include "frame/services/resource_folder.h"
#include "frame/stages/backend_ktx.h"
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
  CBackEnd_KTX stage_;
};

// The print modes of the media table, in its order: dots per inch across and down.
constexpr int kModes[7][2] = {{360, 360},  {720, 360},  {720, 720},  {1440, 720},
                              {2880, 720}, {720, 1440}, {2880, 1440}};

TEST_F(WeaveStage, EveryModeOfTheFirstMediaPrintsAPage) {
  CPrinterSettings& settings = stage_.Settings();
  for (int entry = 0; entry < 7; ++entry) {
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

    const int bytesPerLine = ((media.horizontalFactor * page.pixelWidth + 7) / 8) * media.bitsPerDot;
    std::vector<uint8_t> bandA(static_cast<size_t>(bytesPerLine) * 8, 0x5A), bandB(bandA.size(), 0xA5);
    uint8_t* const buffers[2] = {bandA.data(), bandB.data()};
    ASSERT_EQ(stage_.KTX_Start(buffers, nullptr), 0) << "mode " << entry + 1;
    const int lines = media.verticalFactor * page.pixelHeight;
    for (int y = 0; y < lines; y += 2) {
      ASSERT_EQ(stage_.WriteLineA(y, page.pixelHeight, 0, nullptr), 0)
          << "mode " << entry + 1 << " line " << y;
      ASSERT_EQ(stage_.WriteLineB(y + 1, page.pixelHeight, y > 20, nullptr), 0);
    }
    EXPECT_NE(stage_.FlushPage(), 0) << "mode " << entry + 1;
    // The engine reset itself: a second page goes through the same engine.
    ASSERT_EQ(stage_.WriteLineA(0, page.pixelHeight, 0, nullptr), 0);
    EXPECT_NE(stage_.FlushPage(), 0);
    EXPECT_EQ(stage_.KTX_End(nullptr), 0);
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
