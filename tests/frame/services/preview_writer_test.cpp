#include "frame/services/preview_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "frame/ui/ppd_reader.h"
#include "services_fixture.h"

namespace korvane {
namespace {

class Preview : public testing::ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    ASSERT_TRUE(platform::MakeDirectories(dir_ + "/PreviewDir/1"));
    Put(printer_, "STR\\STR01000.bin", "");
    BuildHiddenGroupList(folder_);
    // Paper entry 2 (option 1 of *PageSize) is 595 x 841 points.
    std::string table = {0, 5, 0, 0, 0x03, 0x48, 0, 0, 0x04, (char)0xA7, 0, 0, 0x02, 0x53, 0, 0, 0x03, 0x49};
    table += std::string(24, '\0');
    Put(printer_, "cROMs\\Paper_Size", table);
    ppd_ = std::make_unique<UIGroup[]>(kPpdGroupCount);
    std::strcpy(ppd_[0].keyword, "*PageSize");
    std::strcpy(ppd_[0].options[0].translation, "A3 sheet");
    std::strcpy(ppd_[0].options[1].translation, "A4 sheet");
    ppd_[0].optionCount = 2;
    writer_ = std::make_unique<CPreviewWriter>(folder_, ppd_.get(), dir_);
  }
  std::string Page(int n) {
    char name[16];
    std::snprintf(name, sizeof name, "/%04d.RAW", n);
    return Read(dir_ + "/PreviewDir/1/7" + name);
  }
  std::unique_ptr<UIGroup[]> ppd_;
  std::unique_ptr<CPreviewWriter> writer_;
};

std::string Rgb(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes) out += static_cast<char>(b);
  return out;
}

TEST_F(Preview, BandsBecomeRgbRows) {
  ASSERT_EQ(writer_->OpenPage(7, 1), 0);
  // Gray: 0 is paper; the stride's padding byte is skipped.
  const uint8_t gray[] = {0, 200, 99, 255, 1, 99};
  EXPECT_EQ(writer_->WriteBand(gray, 'G', 2, 3, 2), 12);
  // RGB pixels come as blue, green, red and a spare byte.
  const uint8_t rgb[] = {10, 20, 30, 0};
  EXPECT_EQ(writer_->WriteBand(rgb, 'R', 1, 4, 1), 3);
  // CMYK after the byte swap: cyan, magenta, yellow, black.
  const uint8_t cmyk[] = {0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 128, 255, 255, 255, 255};
  EXPECT_EQ(writer_->WriteBand(cmyk, 'C', 4, 16, 1), 12);
  EXPECT_EQ(writer_->ClosePage(), 0);
  EXPECT_EQ(writer_->ClosePage(), 1);
  EXPECT_EQ(Page(1), Rgb({255, 255, 255, 55,  55, 55,  0,   0,   0,   254, 254, 254, 30, 20,
                          10,  255, 255, 255, 0,  255, 255, 127, 127, 127, 0,   0,   0}));
}

TEST_F(Preview, PagesAreCutToTheirImageSize) {
  ASSERT_EQ(writer_->OpenPage(7, 1), 0);
  const std::vector<uint8_t> band(500 * 650, 0);
  EXPECT_EQ(writer_->WriteBand(band.data(), 'G', 500, 500, 650), 500 * 650 * 3);
  writer_->ClosePage();
  EXPECT_EQ(writer_->TrimPage(500 * 400 * 3), 0);
  EXPECT_EQ(Page(1).size(), 600000u);

  ASSERT_EQ(writer_->OpenPage(7, 2), 0);
  const std::vector<uint8_t> big(700 * 600, 0);
  writer_->WriteBand(big.data(), 'G', 700, 700, 600);
  writer_->ClosePage();
  EXPECT_EQ(writer_->TrimPage(700 * 600 * 3), -1);
  EXPECT_EQ(Page(2).size(), 1260000u);
}

TEST_F(Preview, TheIndexListsEveryClosedPage) {
  const PreviewPageInfo pages[] = {
      {100, 50, 12, 34, 595.3f, 841.9f},  // matches entry 2 as 595 x 841
      {100, 50, 12, 34, 841.0f, 595.0f},  // and the same paper turned
      {10, 20, 0, 0, 1000.0f, 1000.0f},   // no such paper
  };
  for (int page = 1; page <= 3; ++page) {
    ASSERT_EQ(writer_->OpenPage(7, page), 0);
    writer_->ClosePage();
    writer_->AddPageEntry(pages[page - 1], page);
    ASSERT_EQ(writer_->WriteIndex(), 0);
  }
  const std::string index = Read(dir_ + "/PreviewDir/1/7/PrevInfo.DAT");
  ASSERT_EQ(index.size(), 225u);
  EXPECT_EQ(index.substr(0, 9), Rgb({1, 0, 0, 0, 0xE1, 0, 0, 0, 3}));
  const std::string first = index.substr(9, 72);
  // 0, image bytes 15000, width, height, margin left twice, margin top twice.
  EXPECT_EQ(first.substr(0, 32), Rgb({0, 0, 0, 0,  0, 0, 0x3A, 0x98, 0, 0, 0, 100, 0, 0, 0, 50,
                                      0, 0, 0, 12, 0, 0, 0,    12,   0, 0, 0, 34,  0, 0, 0, 34}));
  EXPECT_EQ(first[32], 8);
  EXPECT_EQ(first.substr(33, 31), "A4 sheet" + std::string(23, '\0'));
  EXPECT_EQ(first.substr(64), Rgb({0, 0, 2, 0x53, 0, 0, 3, 0x49}));
  EXPECT_EQ(index.substr(9 + 72 + 33, 8), "A4 sheet");
  EXPECT_EQ(index.substr(9 + 144 + 32, 7), Rgb({6}) + "Custom");
}

TEST_F(Preview, FailuresAreAnswered) {
  // Without PreviewDir\1 the job folder cannot be made, so the page file cannot be created.
  CPreviewWriter elsewhere(folder_, ppd_.get(), dir_ + "/missing");
  EXPECT_EQ(elsewhere.OpenPage(7, 1), -1);
  const uint8_t gray[4] = {};
  EXPECT_EQ(elsewhere.WriteBand(gray, 'G', 4, 4, 1), -1);

  // A device that takes nothing: every band write is a failure the pipeline must see.
  ASSERT_EQ(writer_->OpenPage(7, 1), 0);
  ASSERT_EQ(::unlink((dir_ + "/PreviewDir/1/7/0001.RAW").c_str()), 0);
  const std::string full = FullDevice();
  ASSERT_FALSE(full.empty());
  ASSERT_EQ(::symlink(full.c_str(), (dir_ + "/PreviewDir/1/7/0002.RAW").c_str()), 0);
  ASSERT_EQ(writer_->OpenPage(7, 2), 0);
  EXPECT_EQ(writer_->WriteBand(gray, 'G', 1, 1, 1), -1);  // even three bytes are not left in a buffer
  const std::vector<uint8_t> band(64 * 64, 0);
  EXPECT_EQ(writer_->WriteBand(band.data(), 'G', 64, 64, 64), -1);
}

}  // namespace
}  // namespace korvane
