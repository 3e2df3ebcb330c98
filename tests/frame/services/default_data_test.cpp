// The default resource folder that korvane-mkdata writes, read back through the module's readers.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <tuple>

#include "base/byte_reader.h"
#include "frame/services/file_services.h"
#include "frame/services/resource_folder.h"
#include "frame/ui/ppd_reader.h"

namespace korvane {
namespace {

class DefaultData : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string root = std::string(KORVANE_BINARY_DIR) + "/resources/";
    folder_.SetRoots((root + "printer/").c_str(), "/tmp/", "VpThString.", (root + "common/").c_str());
  }
  CResourceFolder folder_;
};

TEST_F(DefaultData, PpdPapersAndPaperTableAgree) {
  BuildHiddenGroupList(folder_);
  auto table = std::make_unique<UIGroup[]>(kPpdGroupCount);
  ASSERT_EQ(ParsePPDFile(folder_, table.get()), 0);
  std::string keyword;
  ASSERT_EQ(GetGroupKeyword(table.get(), keyword, 0), 0);
  EXPECT_EQ(keyword, "*PageSize");
  // Every paper of the table names its PPD option; the user-defined size comes last.
  int32_t count = 0;
  ASSERT_EQ(GetGroupOptionCount(table.get(), count, 0), 0);
  int32_t papers = 0;
  int32_t w = 0;
  int32_t h = 0;
  while (GetPaperSize(folder_, w, h, static_cast<int16_t>(papers + 1)) == 0) ++papers;
  EXPECT_EQ(papers + 1, count);
  std::string name;
  ASSERT_EQ(GetPageSizeName(table.get(), 0, name), 0);
  EXPECT_EQ(name, "A4");
  ASSERT_EQ(GetPaperSize(folder_, w, h, 1), 0);
  EXPECT_EQ(std::make_pair(w, h), std::make_pair(595, 842));
  // The quality group is hidden from the dialog, and the resolutions keep their own options.
  std::set<std::string> groups;
  for (int32_t visible = 0; GetGroupKeyword(table.get(), keyword, visible) == 0; ++visible)
    groups.insert(keyword);
  EXPECT_EQ(groups.count("*RKQuality"), 0u);
  EXPECT_EQ(groups.count("*Resolution"), 1u);
}

TEST_F(DefaultData, MediaTableCoversEveryModeOfEveryMedia) {
  const MemBlock media = folder_.ReadResourceFile(kResMediaInfo, 0);
  ASSERT_TRUE(media);
  ByteReader in(media.bytes());
  const int count = in.SLE16At(0);
  ASSERT_EQ(media.size(), 2u + 26u * static_cast<size_t>(count));
  // Output resolution = page resolution (at most 720) x factor, for the seven modes.
  const std::set<std::tuple<int, int, int>> expected = {{360, 360, 2},  {720, 360, 2},  {720, 720, 2},
                                                        {1440, 720, 2}, {2880, 720, 2}, {720, 1440, 2},
                                                        {2880, 1440, 1}};
  std::map<int, std::set<std::tuple<int, int, int>>> byCode;
  int photo = 0;
  int matte = 0;
  for (int i = 0; i < count; ++i) {
    const size_t at = 2 + 26 * static_cast<size_t>(i);
    const int mode = in.SLE16At(at + 16);
    const int pageX = mode == 1 ? 360 : 720;
    const int pageY = mode == 1 || mode == 2 ? 360 : 720;
    byCode[in.SLE16At(at)].insert(
        {pageX * in.SLE16At(at + 8), pageY * in.SLE16At(at + 10), in.SLE16At(at + 12)});
    photo += in.SLE16At(at + 20) & 1;
    matte += (in.SLE16At(at + 20) >> 1) & 1;
  }
  EXPECT_GE(byCode.size(), 4u);
  for (const auto& [code, modes] : byCode) EXPECT_EQ(modes, expected) << "media " << code;
  // One option entry per entry of each black-ink list.
  const MemBlock options = folder_.ReadResourceFile(kResOptionInfo, 0);
  const MemBlock matteOptions = folder_.ReadResourceFile(kResOptionInfoMat, 0);
  ASSERT_TRUE(options && matteOptions);
  EXPECT_EQ(options.data()[0], photo);
  EXPECT_EQ(options.size(), 1u + 8u * static_cast<size_t>(photo));
  EXPECT_EQ(matteOptions.data()[0], matte);
  EXPECT_GT(photo, 0);
  EXPECT_GT(matte, 0);
}

TEST_F(DefaultData, StringsTheFrameNeedsAreThere) {
  std::string text;
  for (const auto& [table, n] : std::initializer_list<std::pair<int, int>>{{5000, 1},
                                                                           {5000, 2},
                                                                           {5000, 3},
                                                                           {5000, 4},
                                                                           {5000, 9},
                                                                           {5001, 4},
                                                                           {4000, 1},
                                                                           {21000, 8},
                                                                           {21000, 26},
                                                                           {6111, 1},
                                                                           {6112, 1},
                                                                           {6001, 1},
                                                                           {6003, 1}}) {
    EXPECT_EQ(folder_.ReadQuotedString(text, table, n), 0) << table << " " << n;
    EXPECT_FALSE(text.empty()) << table << " " << n;
  }
  EXPECT_EQ(folder_.ReadQuotedString(text, 4000, 3), 0);
  EXPECT_EQ(text, "P101_720x720");
}

}  // namespace
}  // namespace korvane
