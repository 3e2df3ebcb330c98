#include "frame/services/language.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include "services_fixture.h"

namespace korvane {
namespace {

class Language : public testing::ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    for (const char* name : {"LANG", "LC_ALL", "LC_MESSAGES"}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      ::unsetenv(name);
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
    ServicesTest::TearDown();
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(Language, TheThreadLocaleChoosesTheStringFolder) {
  ::setenv("LANG", "en_US.UTF-8", 1);
  ::setenv("LC_ALL", "ja_JP.UTF-8", 1);
  EXPECT_EQ(ThreadLanguage(), 17);
  EXPECT_EQ(LanguageLibraryName(9), "libKorvanE.so");  // the library follows the system's language
  Put(printer_, "STR\\J\\STR06121", "\"one\"\r\n\"\"\r\n\"three\"");
  Put(printer_, "STR\\E\\STR06121", "\"English\"");
  std::string out = "kept";
  EXPECT_EQ(GetLocalizedString(folder_, out, 6121, 1), 0);
  EXPECT_EQ(out, "one");
  EXPECT_EQ(GetLocalizedString(folder_, out, 6121, 2), -1);  // empty
  EXPECT_EQ(GetLocalizedString(folder_, out, 6121, 3), 0);
  EXPECT_EQ(out, "three");
  EXPECT_EQ(GetLocalizedString(folder_, out, 6121, 4), -1);
  EXPECT_EQ(GetLocalizedString(folder_, out, 6122, 1), -1);  // no such file
  // A copy in the common folder comes first.
  Put(common_, "STR\\J\\STR06121", "\"common\"");
  EXPECT_EQ(GetLocalizedString(folder_, out, 6121, 1), 0);
  EXPECT_EQ(out, "common");

  ::setenv("LC_ALL", "sv_SE.UTF-8", 1);  // not one of ours: English
  EXPECT_EQ(GetLocalizedString(folder_, out, 6121, 1), 0);
  EXPECT_EQ(out, "English");
}

TEST_F(Language, MissingStringsAreReportedAndLeaveTheText) {
  std::string out = "kept";
  EXPECT_EQ(GetLanguageString(out, 99999), -1);
  EXPECT_EQ(out, "kept");
  EXPECT_EQ(GetLanguageString(out, 807), 0);
  EXPECT_EQ(out, "UserDefined");
  EXPECT_EQ(LoadLanguageLibrary(folder_), 0);  // no language library in the common folder
  EXPECT_EQ(FreeLanguageLibrary(), 0);
}

TEST(LocalTime, TextHasNoPadding) {
  const std::string text = FormatLocalTime();
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  ASSERT_EQ(std::sscanf(text.c_str(), "%d/%d/%d, %d:%d:%d", &year, &month, &day, &hour, &minute, &second), 6);
  EXPECT_GE(year, 2024);
  EXPECT_EQ(text.find("/0"), std::string::npos);  // month and day without zero padding
}

}  // namespace
}  // namespace korvane
