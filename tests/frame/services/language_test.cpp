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
    for (const char* name : {"LANG", "LC_ALL", "LC_MESSAGES"}) env_.Unset(name);
  }
};

TEST_F(Language, TheThreadLocaleChoosesTheStringFolder) {
  env_.Set("LANG", "en_US.UTF-8");
  env_.Set("LC_ALL", "ja_JP.UTF-8");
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

  env_.Set("LC_ALL", "sv_SE.UTF-8");  // not one of ours: English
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
  // Fixed times, so that the single-digit fields are there whatever the day of the run.
  EXPECT_EQ(FormatLocalTime({2027, 1, 5, 9, 4, 3}), "2027/1/5, 9:4:3");
  EXPECT_EQ(FormatLocalTime({2026, 12, 29, 0, 0, 0}), "2026/12/29, 0:0:0");
  EXPECT_EQ(FormatLocalTime({2030, 10, 31, 23, 59, 59}), "2030/10/31, 23:59:59");
  // Now, read back field by field against the platform's own clock read just before and after.
  const platform::LocalTime before = platform::CurrentLocalTime();
  const std::string text = FormatLocalTime();
  const platform::LocalTime after = platform::CurrentLocalTime();
  EXPECT_TRUE(text == FormatLocalTime(before) || text == FormatLocalTime(after)) << text;
}

}  // namespace
}  // namespace korvane
