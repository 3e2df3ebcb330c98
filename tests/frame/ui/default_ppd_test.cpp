// The default PPD that korvane-mkdata writes, as the setting dialog sees it: its sixteen lists,
// the hidden ink group, and constraints that each forbid a pair the printer cannot print.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/byte_reader.h"
#include "frame/services/resource_folder.h"
#include "frame/ui/dialog_rules.h"
#include "frame/ui/ppd_reader.h"
#include "platform/file.h"

namespace korvane {
namespace {

struct Constraint {
  std::string keyword1, option1, keyword2, option2;
};

class DefaultPpd : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string root = std::string(KORVANE_BINARY_DIR) + "/resources/";
    folder_.SetRoots((root + "printer/").c_str(), "/tmp/", "VpThString.", (root + "common/").c_str());
    BuildHiddenGroupList(folder_);
    table_ = std::make_unique<UIGroup[]>(kPpdGroupCount);
    ASSERT_EQ(ParsePPDFile(folder_, table_.get()), 0);
    choices_.table = table_.get();
    for (int entry = 0; entry < kSettingEntryCount; ++entry) {
      std::string keyword;
      if (GetGroupKeyword(table_.get(), keyword, entry) == 0) entries_[keyword] = entry;
    }
  }

  // The constraint lines, read straight from the file: they end at the product information.
  std::vector<Constraint> Constraints() {
    std::vector<Constraint> out;
    const auto bytes =
        platform::ReadWholeFile(std::string(KORVANE_BINARY_DIR) + "/resources/printer/cROMs/PPDFile");
    EXPECT_TRUE(bytes.has_value());
    if (!bytes) return out;
    const std::string text(bytes->begin(), bytes->end());
    size_t at = 0;
    for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
      const std::string line = text.substr(at, end - at);
      if (line.rfind("*% === Product Information", 0) == 0) break;
      if (line.rfind("*UIConstraints: ", 0) != 0) continue;
      char w[4][64];
      EXPECT_EQ(std::sscanf(line.c_str() + 16, "%63s %63s %63s %63s", w[0], w[1], w[2], w[3]), 4) << line;
      out.push_back({w[0], w[1], w[2], w[3]});
    }
    return out;
  }

  // The list index of an option in a visible group, or -1.
  int32_t OptionIndex(int entry, const std::string& option) {
    int32_t count = 0;
    GetGroupOptionCount(table_.get(), count, entry);
    for (int32_t i = 0; i < count; ++i) {
      std::string keyword;
      if (GetOptionKeyword(table_.get(), keyword, entry, i) == 0 && keyword == option) return i;
    }
    return -1;
  }
  int32_t InkIndex(const std::string& option) {
    for (int32_t i = 0; i < table_[0].optionCount; ++i) {
      if (option == table_[0].options[i].keyword) return i;
    }
    return -1;
  }

  // Chooses one side of a constraint; false when the PPD names no such group or option.
  bool Choose(const std::string& keyword, const std::string& option) {
    if (keyword == "*Option1") {
      choices_.blackInkType = InkIndex(option);
      return choices_.blackInkType >= 0;
    }
    const auto found = entries_.find(keyword);
    if (found == entries_.end()) return false;
    const int32_t index = OptionIndex(found->second, option);
    choices_.selection[static_cast<size_t>(found->second)] = index;
    return index >= 0;
  }

  // The black inks the media table lists each media code for (bit 0 photo, bit 1 matte).
  std::map<int, int> MediaInks() {
    std::map<int, int> inks;
    const MemBlock media = folder_.ReadResourceFile(kResMediaInfo, 0);
    EXPECT_TRUE(media);
    ByteReader in(media.bytes());
    for (int i = 0; i < in.SLE16At(0); ++i) {
      const size_t entry = 2 + 26 * static_cast<size_t>(i);
      inks[in.SLE16At(entry)] |= in.SLE16At(entry + 20) & 3;
    }
    return inks;
  }

  CResourceFolder folder_;
  std::unique_ptr<UIGroup[]> table_;
  SettingChoices choices_;
  std::map<std::string, int> entries_;  // visible group keyword -> dialog entry
};

TEST_F(DefaultPpd, SixteenListsAndTheInkGroupBehindThem) {
  EXPECT_EQ(entries_.size(), 16u);
  std::string keyword;
  EXPECT_NE(GetGroupKeyword(table_.get(), keyword, kSettingEntryCount), 0);  // nothing beyond them
  // The dialog's fixed entries: sizes first, then source, media and resolution.
  EXPECT_EQ(entries_["*PageSize"], kPageSizeEntry);
  EXPECT_EQ(entries_["*InputSlot"], 1);
  EXPECT_EQ(entries_["*MediaType"], kMediaTypeEntry);
  EXPECT_EQ(entries_["*Resolution"], 3);
  EXPECT_EQ(entries_.count("*RKQuality"), 0u);
  for (int entry = 0; entry < kSettingEntryCount; ++entry) {
    std::string translation;
    EXPECT_EQ(GetGroupTranslation(table_.get(), translation, entry), 0) << entry;
    EXPECT_GE(OfferedOptionCount(table_.get(), entry), 2) << entry << " offers no choice";
  }
  // The ink combinations: the first group, one option for each black ink type the printer reports.
  EXPECT_STREQ(table_[0].keyword, "*Option1");
  ASSERT_EQ(table_[0].optionCount, 3);
  for (int32_t k = 0; k < 3; ++k) {
    std::string option;
    EXPECT_EQ(GetOption1Keyword(table_.get(), option, k), 0);
    EXPECT_FALSE(InkCombinationName(table_.get(), k).empty());
  }
}

TEST_F(DefaultPpd, TheFirstOptionOfEveryListIsPrintable) {
  ConflictFlags flags{};
  flags.fill(true);
  for (int32_t ink : {0, 1, 2}) {
    choices_.blackInkType = ink;
    ASSERT_EQ(FindConflicts(folder_, choices_, flags), 0);
    // The first media is a photo paper: only the photo black prints on it.
    EXPECT_EQ(std::count(flags.begin(), flags.end(), true), ink == 0 ? 0 : 1) << ink;
  }
}

TEST_F(DefaultPpd, EveryConstraintMarksItsPairBothWays) {
  const std::vector<Constraint> constraints = Constraints();
  ASSERT_GE(constraints.size(), 4u);
  std::set<std::string> lines;
  for (const Constraint& c : constraints) lines.insert(c.keyword1 + c.option1 + c.keyword2 + c.option2);
  for (const Constraint& c : constraints) {
    SCOPED_TRACE(c.keyword1 + " " + c.option1 + " " + c.keyword2 + " " + c.option2);
    EXPECT_EQ(lines.count(c.keyword2 + c.option2 + c.keyword1 + c.option1), 1u) << "no reverse line";
    choices_ = SettingChoices{};
    choices_.table = table_.get();
    ASSERT_TRUE(Choose(c.keyword1, c.option1));
    ASSERT_TRUE(Choose(c.keyword2, c.option2));
    ConflictFlags flags{};
    ASSERT_EQ(FindConflicts(folder_, choices_, flags), 0);
    std::set<int> marked;
    for (int entry = 0; entry < kSettingEntryCount; ++entry) {
      if (flags[static_cast<size_t>(entry)]) marked.insert(entry);
    }
    // The ink combination is no list: its conflicts show on the media type alone.
    const bool inkFirst = c.keyword1 == "*Option1";
    if (inkFirst || c.keyword2 == "*Option1") {
      EXPECT_EQ(marked, std::set<int>{kMediaTypeEntry});
    } else {
      EXPECT_EQ(marked, (std::set<int>{entries_[c.keyword1], entries_[c.keyword2]}));
    }
    if (inkFirst) continue;
    // The list that begins the line marks the forbidden option as it drops down.
    const int entry = entries_[c.keyword1];
    std::vector<bool> marks;
    ASSERT_EQ(FindDropDownConflicts(folder_, choices_, entry, marks), 0);
    const int32_t item = OptionIndex(entry, c.option1);
    ASSERT_LT(static_cast<size_t>(item), marks.size());
    EXPECT_TRUE(marks[static_cast<size_t>(item)]);
  }
}

TEST_F(DefaultPpd, InkConstraintsFollowTheMediaTable) {
  // Media code -> the inks the constraints forbid; then compared with the inks the table lists.
  std::map<int, int> forbidden;
  for (const Constraint& c : Constraints()) {
    if (c.keyword1 != "*Option1" || c.keyword2 != "*MediaType") continue;
    const int ink = InkIndex(c.option1) == 0 ? 1 : 2;
    forbidden[std::atoi(c.option2.c_str() + 1)] |= ink;
  }
  for (const auto& [code, inks] : MediaInks()) {
    EXPECT_EQ(forbidden[code], 3 & ~inks) << "media " << code;
  }
  EXPECT_FALSE(forbidden.empty());
}

}  // namespace
}  // namespace korvane
