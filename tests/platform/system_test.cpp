#include "platform/system.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <optional>
#include <string>

#include "platform/file.h"
#include "support/environment.h"

namespace korvane::platform {
namespace {

// Sets the locale variables for one test and puts the old ones back.
class Locale : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"LANG", "LC_ALL", "LC_MESSAGES"}) env_.Unset(name);
  }
  test_support::ScopedEnvironment env_;
};

TEST_F(Locale, LanguagesInTheWindowsForm) {
  EXPECT_EQ(SystemLanguageId(), 0x0409);  // nothing set: English
  env_.Set("LANG", "fr_FR.UTF-8");
  EXPECT_EQ(SystemLanguageId(), 0x040C);
  EXPECT_EQ(ThreadLanguageId(), 0x040C);
  env_.Set("LC_MESSAGES", "de_DE");
  EXPECT_EQ(ThreadLanguageId(), 0x0407);
  env_.Set("LC_ALL", "ja_JP.UTF-8");
  EXPECT_EQ(ThreadLanguageId() & 1023, 17);
  EXPECT_EQ(SystemLanguageId(), 0x040C);  // the system's language stays LANG's
  env_.Set("LANG", "C");
  EXPECT_EQ(SystemLanguageId(), 0x0409);
  env_.Set("LANG", "esperanto");  // "es" only as a whole language code
  EXPECT_EQ(SystemLanguageId(), 0x0409);
}

TEST(System, WhereTheModuleLives) {
  const std::string module = ModulePath();
  ASSERT_FALSE(module.empty());
  EXPECT_EQ(module[0], '/');
  EXPECT_TRUE(FileExists(module));
  EXPECT_EQ(module, HostProgramPath());  // linked into this program, the module is the program
  EXPECT_GT(PhysicalMemoryBytes(), 0u);
}

TEST(System, ClockAndPause) {
  const LocalTime now = CurrentLocalTime();
  EXPECT_GE(now.year, 2024);
  EXPECT_GE(now.month, 1);
  EXPECT_LE(now.month, 12);
  const auto start = std::chrono::steady_clock::now();
  SleepMilliseconds(20);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}

}  // namespace
}  // namespace korvane::platform
