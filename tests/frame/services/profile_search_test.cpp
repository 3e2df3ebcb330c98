#include "frame/services/profile_search.h"

#include <gtest/gtest.h>

#include "services_fixture.h"

namespace korvane {
namespace {

using ProfileSearch = testing::ServicesTest;

// The four resource places in the order they are asked; each case puts the profile in some of them
// and names the one that must be found. (The system's colour folder, last, exists only on Windows:
// the Wine tests ask for it.)
TEST_F(ProfileSearch, FirstPlaceThatHoldsTheFileWins) {
  struct Place {
    bool common;
    const char* folder;
  };
  const Place places[4] = {
      {true, "Color/icc_/"}, {true, "Color/icc/"}, {false, "Color/icc_/"}, {false, "Color/icc/"}};
  struct Case {
    const char* what;
    bool in[4];
    int found;  // index into places, or -1
  };
  const Case cases[] = {
      {"common user copy before all", {true, true, true, true}, 0},
      {"common before the printer's user copy", {false, true, true, false}, 1},
      {"printer's user copy before its own", {false, false, true, true}, 2},
      {"printer's own alone", {false, false, false, true}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::EmptyDirectory(printer_);
    platform::EmptyDirectory(common_);
    for (int i = 0; i < 4; ++i) {
      if (c.in[i]) Put(places[i].common ? common_ : printer_, std::string(places[i].folder) + "p.icc", "x");
    }
    std::string path;
    ASSERT_EQ(CheckUseProfile(folder_, "p.icc", path), 1);
    const Place& want = places[c.found];
    EXPECT_EQ(path, (want.common ? common_ : printer_) + want.folder + "p.icc");
  }
}

TEST_F(ProfileSearch, MissingProfileLeavesTheLastPlaceTried) {
  // A folder of the profile's name is no profile.
  ASSERT_TRUE(platform::MakeDirectories(common_ + "Color/icc_/p.icc"));
  std::string path = "untouched";
  EXPECT_EQ(CheckUseProfile(folder_, "p.icc", path), 0);
  EXPECT_EQ(path, printer_ + "Color/icc/p.icc");

  path = "untouched";
  EXPECT_EQ(CheckUseProfile(folder_, nullptr, path), -1);
  EXPECT_EQ(CheckUseProfile(folder_, "", path), 0);
  EXPECT_EQ(path, "untouched");

  CResourceFolder rootless;  // no place can be named
  EXPECT_EQ(CheckUseProfile(rootless, "p.icc", path), 0);
  EXPECT_EQ(path, "untouched");
}

}  // namespace
}  // namespace korvane
