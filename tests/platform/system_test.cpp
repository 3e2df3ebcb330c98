#include "platform/system.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <optional>
#include <string>

#include "platform/file.h"

namespace korvane::platform {
namespace {

// Sets the locale variables for one test and puts the old ones back.
class Locale : public ::testing::Test {
 protected:
  void SetUp() override {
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
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(Locale, LanguagesInTheWindowsForm) {
  EXPECT_EQ(SystemLanguageId(), 0x0409);  // nothing set: English
  ::setenv("LANG", "fr_FR.UTF-8", 1);
  EXPECT_EQ(SystemLanguageId(), 0x040C);
  EXPECT_EQ(ThreadLanguageId(), 0x040C);
  ::setenv("LC_MESSAGES", "de_DE", 1);
  EXPECT_EQ(ThreadLanguageId(), 0x0407);
  ::setenv("LC_ALL", "ja_JP.UTF-8", 1);
  EXPECT_EQ(ThreadLanguageId() & 1023, 17);
  EXPECT_EQ(SystemLanguageId(), 0x040C);  // the system's language stays LANG's
  ::setenv("LANG", "C", 1);
  EXPECT_EQ(SystemLanguageId(), 0x0409);
  ::setenv("LANG", "esperanto", 1);  // "es" only as a whole language code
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
