// A module installed without its colour library still starts and prints; only matching fails, and
// says so.
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "colour_host.h"
#include "platform/file.h"

namespace korvane::testing {
namespace {

class WithoutColourLibrary : public ColourHost {
 protected:
  // A copy of the module with its port and status libraries beside it, but no colour library.
  static void SetUpTestSuite() {
    copy_ = std::make_unique<test_support::TempFolder>("korvane-nocolour");
    ASSERT_TRUE(copy_->ok());
    folder_ = copy_->path();
    const std::string lib =
        std::string(KORVANE_REAL_MODULE_PATH).substr(0, std::string(KORVANE_REAL_MODULE_PATH).rfind('/'));
    for (const char* file : {"libchromvale.so", "libRkIO_Lib.so", "libTWAPI.so"}) {
      auto bytes = platform::ReadWholeFile(lib + "/" + file);
      ASSERT_TRUE(bytes) << file;
      ASSERT_TRUE(platform::WriteFileAtomically(folder_ + "/" + file, *bytes));
    }
    ASSERT_FALSE(platform::FileExists(folder_ + "/libLogoSync.so"));
    LoadModule(folder_ + "/libchromvale.so");
  }
  static void TearDownTestSuite() {
    ColourHost::TearDownTestSuite();
    copy_.reset();
  }
  static std::unique_ptr<test_support::TempFolder> copy_;
  static std::string folder_;
};
std::unique_ptr<test_support::TempFolder> WithoutColourLibrary::copy_;
std::string WithoutColourLibrary::folder_;

TEST_F(WithoutColourLibrary, TheSetUpAnswersThatNoLinkCanBeBuilt) {
  Start();
  uint8_t colours[8] = {10, 20, 30, 40, 50, 60, 70, 80};
  ColourMatchRequest r{};
  r.count = 2;
  r.interleaved = 1;
  r.data = colours;
  r.colourType = 0;
  r.requestKind = 3;
  r.bits = 8;
  r.matchingSwitch = 255;
  r.profileIds = 1 | 1 << 8 | 1 << 16;
  EXPECT_EQ(Adjust(r), -5103);
  EXPECT_EQ(colours[2], 30);
  EXPECT_EQ(colours[6], 70);
  // Without an output profile the profiles are looked at first: that is the answer then.
  NewJob();
  r.profileIds = 1 | 1 << 8;
  EXPECT_EQ(Adjust(r), KORVANE_ERR_NO_PROFILE);
}

}  // namespace
}  // namespace korvane::testing
