#include "frame/services/first_start.h"

#include <gtest/gtest.h>

#include "frame/services/registry_access.h"
#include "services_fixture.h"

namespace korvane {
namespace {

class FirstStart : public testing::ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    program_ = dir_ + "/program";
    Put(program_, "/SpoolDir/RasterSpoolFile", "spooled");
    Put(program_, "/PreviewDir/1/3/0001.RAW", "page");
    Put(printer_, "cROMs\\OptionInfo_", "edited");
    Put(printer_, "cROMs\\OptionInfoMat_", "edited");
    Put(printer_, "STR\\STR06011.bin", "\"printer's own\"");
    Put(common_, "STR\\STR06011.bin", "\"user copy\"");
    Put(common_, "STR\\STR06012.bin", "\"not a user copy\"");
    RegKey key;
    ASSERT_EQ(CreateRegKey("Software\\VANTO\\Korvane\\JobTable\\Job1\\Page1", key), 0);
    ASSERT_EQ(CreateRegKey("Software\\VANTO\\Korvane\\ColorManager", key), 0);
    ASSERT_EQ(SetRegDword(key, "MediaCombo", 5), 0);
    ASSERT_EQ(CreateRegKey("Software\\VANTO\\Korvane\\Chromvale_Setting\\Paper", key), 0);
  }
  bool KeyExists(const std::string& path) {
    RegKey key;
    return OpenRegKey(path, key) == 0;
  }
  uint32_t Dword(const std::string& path, const char* name, uint32_t fallback) {
    RegKey key;
    uint32_t value = fallback;
    if (OpenRegKey(path, key) == 0) ReadRegDword(key, name, value, fallback);
    return value;
  }
  std::string program_;
};

TEST_F(FirstStart, ClearsWhatEarlierVersionsLeftOnce) {
  RegKey key;
  ASSERT_EQ(CreateRegKey(kPrinterKey, key), 0);
  ASSERT_EQ(SetRegString(key, "DriverName", "Chromvale"), 0);

  EXPECT_EQ(CleanUpAfterUpdate(folder_, program_), 0);
  EXPECT_FALSE(KeyExists("Software\\VANTO\\Korvane\\JobTable"));
  EXPECT_FALSE(KeyExists("Software\\VANTO\\Korvane\\Chromvale_Setting"));
  EXPECT_EQ(Dword("Software\\VANTO\\Korvane\\ColorManager", "MediaCombo", 99), 0u);
  EXPECT_EQ(Dword("Software\\VANTO\\Korvane\\ColorManager", "MediaProfCombo", 99), 99u);  // not created
  EXPECT_TRUE(platform::IsDirectory(program_ + "/SpoolDir"));
  EXPECT_TRUE(platform::ListDirectory(program_ + "/SpoolDir").empty());
  EXPECT_TRUE(platform::IsDirectory(program_ + "/PreviewDir/1"));
  EXPECT_TRUE(platform::ListDirectory(program_ + "/PreviewDir/1").empty());
  EXPECT_FALSE(platform::FileExists(printer_ + "cROMs/OptionInfo_"));
  EXPECT_FALSE(platform::FileExists(printer_ + "cROMs/OptionInfoMat_"));
  EXPECT_FALSE(platform::FileExists(common_ + "STR/STR06011.bin"));
  EXPECT_EQ(Read(printer_ + "STR/STR06011.bin"), "\"printer's own\"");
  EXPECT_EQ(Read(common_ + "STR/STR06012.bin"), "\"not a user copy\"");
  EXPECT_EQ(Dword(std::string(kUpdateKey), "Updatelog", 0), 1u);

  // Done once: a later start touches nothing.
  Put(program_, "/SpoolDir/RasterSpoolFile", "spooled again");
  ASSERT_EQ(CreateRegKey("Software\\VANTO\\Korvane\\JobTable\\Job2", key), 0);
  EXPECT_EQ(CleanUpAfterUpdate(folder_, program_), 0);
  EXPECT_EQ(Read(program_ + "/SpoolDir/RasterSpoolFile"), "spooled again");
  EXPECT_TRUE(KeyExists("Software\\VANTO\\Korvane\\JobTable\\Job2"));
}

TEST_F(FirstStart, WithoutDriverNameTheSettingsStay) {
  EXPECT_EQ(CleanUpAfterUpdate(folder_, program_), 0);
  EXPECT_TRUE(KeyExists("Software\\VANTO\\Korvane\\Chromvale_Setting\\Paper"));
  EXPECT_FALSE(KeyExists("Software\\VANTO\\Korvane\\JobTable"));
  EXPECT_EQ(Dword(std::string(kUpdateKey), "Updatelog", 0), 1u);
}

TEST_F(FirstStart, AStoreThatCannotBeWrittenIsReported) {
  // The registry's folder is a file: nothing can be recorded, so the next start must try again.
  Put(dir_, "/blocked", "");
  env_.Set("KORVANE_REGISTRY", dir_ + "/blocked/registry");
  EXPECT_EQ(CleanUpAfterUpdate(folder_, program_), -1);
}

}  // namespace
}  // namespace korvane
