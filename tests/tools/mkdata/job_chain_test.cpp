// Every job the module makes, through both handles with the default data: the selection table picks
// a row for every media, mode and page kind, the engines load every block they ask for, white paper
// prints nothing and a solid black page prints.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <vector>

#include "imaging/common/handles.h"
#include "imaging/common/records.h"
#include "imaging/common/result_codes.h"
#include "imgdata_fixture.h"

namespace korvane::imgdata_test {
namespace {

using namespace korvane::imaging;

constexpr int32_t kPageWidth = 160;  // input pixels of a line
// The resource directory holds its address, so it has to outlive the records.
constexpr int32_t kGamma = 180;

struct Job {
  bool matte;
  Page page;
  int media;
  PrintMode mode;
  int32_t documentType;
};

// Output dots per input pixel across the line: input is at most 720 per inch, so 2880 gives 4,
// 1440 gives 2, and 720 or 360 gives 1.
int HorizontalFactor(const PrintMode& mode) {
  return mode.horizontal / std::min(mode.horizontal, 720);
}

// The records as the halftone stage fills them.
struct Records {
  explicit Records(const Job& job) {
    create.modeNumber = job.mode.number;
    create.mediaCode = job.media;
    create.documentType = job.documentType;
    // Points into this same object, so a copied Records would still refer to the resources of the
    // one it was copied from.
    create.resources = &resources;
    band.screenMode = 1;
    band.modeNumber = job.mode.number;
    band.pixelLayout = job.page == Page::kGray  ? kLayoutGray
                       : job.page == Page::kRgb ? kLayoutXrgb4
                                                : kLayoutCmyk4;
    band.inkSystem = job.page == Page::kGray ? kInkOneBlack : kInkEightInks;
    band.resolutionX = job.mode.horizontal;
    band.resolutionY = job.mode.vertical;
    band.outBit = job.mode.bits;
    // The code is one less than the factor: at 2880 dpi it is 3, and the 160 input pixels become a
    // pixelCount of 640.
    band.replicationCode = HorizontalFactor(job.mode) - 1;
    band.pixelCount = HorizontalFactor(job.mode) * kPageWidth;
    band.extendedParam = 1;
    band.version = kBandVersionStage;
  }
  ResourceDirectory resources{1, {{kResGamma, &kGamma}}};
  EngineCreateRecord create{};
  BandRecord band{};
};

// Owns both handles, so they are released even when a failed assertion leaves the test early. The
// halftone engine goes first because it was created from the colour engine's info. A copy would
// destroy the same handles twice.
struct Engines {
  ~Engines() {
    if (halftone != nullptr) {
      EXPECT_EQ(ImgHalftoneDestroy(halftone), kImgOk);
    }
    if (colour != nullptr) {
      EXPECT_EQ(ImgColourDestroy(colour), kImgOk);
    }
  }
  ColourHandle* colour = nullptr;
  HalftoneHandle* halftone = nullptr;
  std::vector<int32_t> colourBlocks, halftoneBlocks;
};

// Loads the colour engine, and the halftone engine when asked, block by block as the stage does.
void Load(const Job& job, Records& records, Engines& engines, bool halftone) {
  int32_t next = 0;
  ASSERT_EQ(ImgColourCreate(&records.create, &records.band, 0, &next, &engines.colour), kImgOk);
  // Loading starts at block 0, the selection table; after that each load writes the number of the
  // block it wants next, until kNoMoreBlocks.
  for (next = 0; next != kNoMoreBlocks;) {
    // Ends the loop if an engine keeps asking for blocks.
    ASSERT_LT(engines.colourBlocks.size(), 8u);
    // Recorded before the load, so the failure message can name the block that was refused.
    engines.colourBlocks.push_back(next);
    ASSERT_EQ(ImgColourLoadPacked(engines.colour, ReadBlock(job.matte, job.page, next), &next), kImgOk)
        << "colour block " << engines.colourBlocks.back();
  }
  if (!halftone) return;
  // Needs the colour engine from the first half. Unlike the colour loop, the halftone loop starts
  // at the block number its create call wrote.
  const ColourList colours{ImgColourGetInfo(engines.colour), nullptr};
  ASSERT_EQ(ImgHalftoneCreate(&records.band, &colours, 0, &next, &engines.halftone), kImgOk);
  while (next != kNoMoreBlocks) {
    ASSERT_LT(engines.halftoneBlocks.size(), 8u);
    engines.halftoneBlocks.push_back(next);
    ASSERT_EQ(ImgHalftoneLoadPacked(engines.halftone, ReadBlock(job.matte, job.page, next), &next), kImgOk)
        << "halftone block " << engines.halftoneBlocks.back();
  }
}

std::vector<int32_t> DocumentTypes(Page page) {
  // The stage's document types: RGB pages by the job's rendering choice, the rest always 4.
  if (page == Page::kRgb) return {5, 2, 0, 6, 4};
  return {4};
}

// Loads only the selection table, for each combination, and checks which colour table it leads to.
// Matte does not enter the records; it only changes which block file is read.
TEST(DefaultImagingData, EveryMediaModeAndPageSelectsItsTable) {
  for (const bool matte : {false, true}) {
    for (const Page page : {Page::kGray, Page::kCmyk, Page::kRgb}) {
      const std::vector<uint8_t> selection = ReadBlock(matte, page, 0);
      for (const int media : MediaCodes()) {
        for (const PrintMode& mode : PrintModes()) {
          for (const int32_t document : DocumentTypes(page)) {
            const Job job{matte, page, media, mode, document};
            Records records(job);
            SCOPED_TRACE(testing::Message() << "matte " << matte << " page " << int(page) << " media "
                                            << media << " mode " << mode.number << " document " << document);
            ColourHandle* colour = nullptr;
            int32_t next = 0;
            ASSERT_EQ(ImgColourCreate(&records.create, &records.band, 0, &next, &colour), kImgOk);
            // Non-fatal from here on, so the handle is still destroyed when a load fails.
            EXPECT_EQ(ImgColourLoadPacked(colour, selection, &next), kImgOk);
            EXPECT_EQ(next, page == Page::kGray ? 2000 : 1000);
            EXPECT_EQ(ImgColourDestroy(colour), kImgOk);
          }
        }
      }
    }
  }
}

TEST(DefaultImagingData, EveryPageLoadsItsColourTable) {
  for (const bool matte : {false, true}) {
    for (const Page page : {Page::kGray, Page::kCmyk, Page::kRgb}) {
      for (const int32_t document : DocumentTypes(page)) {
        const Job job{matte, page, MediaCodes().back(), PrintModes().front(), document};
        Records records(job);
        Engines engines;
        Load(job, records, engines, false);
        // The selection table, then exactly one colour table; a further request would make the
        // lists differ.
        const std::vector<int32_t> expected = {0, page == Page::kGray ? 2000 : 1000};
        EXPECT_EQ(engines.colourBlocks, expected) << "matte " << matte << " document " << document;
      }
    }
  }
}

// The matrix block each resolution ratio asks for, by halftone kind.
int GrayMatrix(const PrintMode& m) {
  // Must come before the 2:1 test: 1440 x 720 is also 2:1 but takes 603, while 720 x 360 and 2880
  // x 1440 fall through to 602.
  if ((m.horizontal == 1440 && m.vertical == 720) || m.horizontal >= 4 * m.vertical) return 603;
  if (m.horizontal == 2 * m.vertical || m.horizontal > m.vertical) return 602;
  if (2 * m.horizontal == m.vertical) return 604;
  return 601;
}
int ColourMatrix(const PrintMode& m) {
  // Goes by the exact ratio alone, so 1440 x 720 gives 702 here. Whatever matches no ratio, such
  // as 720 x 1440, gets 704.
  if (m.horizontal == m.vertical) return 701;
  if (m.horizontal == 2 * m.vertical) return 702;
  if (m.horizontal == 4 * m.vertical) return 703;
  return 704;
}

// Dots of the pair of output rows, over all planes.
int64_t CountDots(const std::vector<uint8_t>& rows, int bits) {
  int64_t dots = 0;
  for (const uint8_t b : rows) {
    if (bits == 1) {
      dots += std::popcount(b);
    } else {
      // A two-bit dot counts once whatever its size: 0xC1 holds codes 3, 0, 0 and 1, which is two
      // dots, though three bits are set.
      for (int s = 0; s < 8; s += 2) dots += ((b >> s) & 3) != 0;
    }
  }
  return dots;
}

TEST(DefaultImagingData, EveryModeLoadsItsScreensAndWhitePrintsNothing) {
  for (const bool matte : {false, true}) {
    for (const Page page : {Page::kGray, Page::kCmyk, Page::kRgb}) {
      for (const PrintMode& mode : PrintModes()) {
        // Document type 4 is the one that every page kind accepts in DocumentTypes.
        const Job job{matte, page, MediaCodes().front(), mode, 4};
        Records records(job);
        Engines engines;
        SCOPED_TRACE(testing::Message()
                     << "matte " << matte << " page " << int(page) << " mode " << mode.number);
        Load(job, records, engines, true);
        // A failed assertion inside Load returns only from Load; without this check the test would
        // go on with engines that are missing or half loaded.
        if (::testing::Test::HasFatalFailure()) return;
        const int dots =
            mode.bits == 1 ? (page == Page::kGray ? 812 : 802) : (page == Page::kGray ? 811 : 801);
        const std::vector<int32_t> expected = {
            100, page == Page::kGray ? GrayMatrix(mode) : ColourMatrix(mode), dots};
        EXPECT_EQ(engines.halftoneBlocks, expected);

        const int32_t pixels = records.band.pixelCount;
        const int planes = page == Page::kGray ? 1 : 8;
        // Rounds up to whole groups of 8 pixels, each taking one byte per bit of depth: 640 pixels
        // at 2 bits need 160 bytes.
        const int32_t bytesPerRow = mode.bits * ((pixels + 7) / 8);
        const int bytesPerPixel = page == Page::kGray ? 1 : 4;
        // Engine input: a gray page arrives inverted (255 is paper), RGB as 0, R, G, B.
        const uint8_t white = page == Page::kCmyk ? 0 : 255;
        for (const bool black : {false, true}) {
          // The line is in input pixels, not output dots; the engine does the widening. Black is
          // the complement of white, so a CMYK page gets full cover in all four channels.
          std::vector<uint8_t> line(size_t(kPageWidth) * size_t(bytesPerPixel),
                                    black ? uint8_t(255 - white) : white);
          if (page == Page::kRgb) {
            // The unused first byte of each pixel stays 0 on white as well as on black.
            for (size_t x = 0; x < line.size(); x += 4) line[x] = 0;
          }
          int64_t dotsPrinted = 0;
          for (int32_t y = 0; y < 16; y += 2) {
            // A fresh zeroed buffer for each pair of rows, so no dots carry over into the next
            // count. All planes of the first row come before those of the second.
            std::vector<uint8_t> rows(size_t(2 * planes * bytesPerRow));
            // Every line of the page is the same, so one buffer serves as both input lines.
            const uint8_t* lines[2] = {line.data(), line.data()};
            uint8_t* out[2] = {rows.data(), rows.data() + planes * bytesPerRow};
            ASSERT_EQ(
                ImgHalftoneProcessLines(engines.halftone, lines, out, bytesPerRow, 0, pixels, 0, 2, y, 0, 0),
                kImgOk);
            dotsPrinted += CountDots(rows, mode.bits);
          }
          // The bounds cover all 16 rows: at 160 pixels a full plane is 2560 dots, so a black gray
          // page passes from 2534 and a colour page from 2560, counted over its eight planes
          // together.
          if (!black) {
            EXPECT_EQ(dotsPrinted, 0);
          } else {
            // Solid black: on a gray page every dot, on a colour page at least the black plane's.
            EXPECT_GE(dotsPrinted, int64_t{16} * pixels * (page == Page::kGray ? 99 : 100) / 100);
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace korvane::imgdata_test
