/*
 * Drives the rules of the setting and paper dialogs without a window, through plain calls on
 * numbers, texts and an option table. The SettingRules fixture fills that table by hand, while the
 * constraints come from a PPD that its helper writes to the printer folder; a conflict check
 * brings both together with the selections in choices_. The paper, ink and table-copy tests need
 * no files, and the list tests read theirs from the common folder in the language LC_ALL selects.
 */
#include "frame/ui/dialog_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>

#include "../services/services_fixture.h"

namespace korvane {
namespace {

// Four visible groups as the setting dialog's first entries show them: page size, source, media,
// resolution; and the ink combinations as the hidden group "*Option1" behind them.
class SettingRules : public testing::ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    Put(printer_, "STR\\STR01000.bin", "\"*Option1_the ink combination\"");
    // Must follow the Put above: the list is built from that file, and without it "*Option1" would
    // count as a visible group.
    BuildHiddenGroupList(folder_);
    // The array starts zeroed, so Group can append from an option count of 0.
    table_ = std::make_unique<UIGroup[]>(kPpdGroupCount);
    Group(0, "*PageSize", {"A4", "A3", "UserDefined"});
    Group(1, "*InputSlot", {"Roll", "Sheet"});
    Group(2, "*MediaType", {"Plain", "Glossy", "Matte"});
    Group(3, "*Resolution", {"720", "1440"});
    Group(4, "*Option1", {"Photo", "Matte"});
    choices_.table = table_.get();
  }
  // Appends to the group, so a second call for the same index would add options rather than
  // replace them. The copies are unbounded; names must fit the table's arrays.
  void Group(int g, const char* keyword, std::initializer_list<const char*> options) {
    UIGroup& group = table_[g];
    std::strcpy(group.keyword, keyword);
    std::strcpy(group.translation, keyword + 1);
    for (const char* option : options) {
      std::strcpy(group.options[group.optionCount].keyword, option);
      std::strcpy(group.options[group.optionCount].translation, option);
      ++group.optionCount;
    }
  }
  // The constraint written after the product information line forbids Roll at 720, which is what
  // Choose(x, 0) selects by default. A test that expects no conflict there also proves that
  // reading stopped at that line.
  void Ppd(const std::string& constraints) {
    Put(printer_, "cROMs\\PPDFile",
        "*PPD-Adobe: \"4.3\"\r\n" + constraints +
            "*% === Product Information ===========================\r\n"
            "*UIConstraints: *InputSlot Roll *Resolution 720\r\n");
  }
  // The arguments are zero-based option indices in the order media, resolution, slot, not in group
  // order. Page size and ink type keep whatever they had.
  void Choose(int32_t media, int32_t resolution, int32_t slot = 0) {
    choices_.selection[1] = slot;
    choices_.selection[2] = media;
    choices_.selection[3] = resolution;
  }
  // Starts from cleared flags on each call, because a failed check leaves the caller's marks as
  // they were.
  ConflictFlags Conflicts() {
    ConflictFlags flags{};
    EXPECT_EQ(FindConflicts(folder_, choices_, flags), 0);
    return flags;
  }
  std::unique_ptr<UIGroup[]> table_;
  SettingChoices choices_;
};

constexpr const char* kPlainNot1440 = "*UIConstraints: *MediaType Plain *Resolution 1440\r\n";

TEST_F(SettingRules, AForbiddenPairMarksBothEntriesAndBlocksOk) {
  Ppd(kPlainNot1440);
  Choose(0, 1);  // Plain at 1440
  ConflictFlags flags = Conflicts();
  EXPECT_TRUE(flags[2]);
  EXPECT_TRUE(flags[3]);
  // The count makes sure no third group was marked along with the two expected ones.
  EXPECT_EQ(std::count(flags.begin(), flags.end(), true), 2);
  EXPECT_EQ(SettingOkVerdict(1, flags), kStringConflict);

  Choose(1, 1);  // Glossy at 1440 is allowed, and so is Plain at 720
  flags = Conflicts();
  EXPECT_EQ(std::count(flags.begin(), flags.end(), true), 0);
  Choose(0, 0);
  EXPECT_EQ(SettingOkVerdict(1, Conflicts()), 0);
}

TEST_F(SettingRules, ConstraintsEndWithTheProductInformation) {
  Ppd("");
  Choose(0, 0, 0);  // Roll at 720: forbidden only below the product information line
  ConflictFlags flags = Conflicts();
  EXPECT_EQ(std::count(flags.begin(), flags.end(), true), 0);
}

// The hidden group has no entry in the dialog to mark, so only one flag is set where a visible
// pair sets two.
TEST_F(SettingRules, TheInkCombinationConflictShowsOnTheMediaType) {
  Ppd("*UIConstraints: *Option1 Matte *MediaType Glossy\r\n");
  Choose(1, 0);
  for (int32_t ink : {1, 10}) {  // 10 names the same combination as 1
    choices_.blackInkType = ink;
    ConflictFlags flags = Conflicts();
    EXPECT_TRUE(flags[2]) << ink;
    EXPECT_EQ(std::count(flags.begin(), flags.end(), true), 1) << ink;
  }
  choices_.blackInkType = 0;
  EXPECT_FALSE(Conflicts()[2]);
  choices_.blackInkType = 77;  // no such combination: nothing is looked up
  EXPECT_FALSE(Conflicts()[2]);
}

// Ppd is not called, so there is no file to read. The mark set beforehand shows that a failure
// does not clear the array.
TEST_F(SettingRules, AnUnreadablePpdLeavesTheMarks) {
  ConflictFlags flags{};
  flags[5] = true;
  EXPECT_EQ(FindConflicts(folder_, choices_, flags), -1);
  EXPECT_TRUE(flags[5]);
  std::vector<bool> marks;
  EXPECT_EQ(FindDropDownConflicts(folder_, choices_, 2, marks), -1);
}

// The PPD is read anew for every check of an open dialog: none may leave it open, whatever it finds.
TEST_F(SettingRules, EveryReadingOfThePpdClosesIt) {
  // Counts the entries of the process's descriptor directory. The iterator's own descriptor is
  // counted in both readings and cancels out.
  const auto openFiles = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                         std::filesystem::directory_iterator());
  };
  const auto before = openFiles();
  Ppd(kPlainNot1440);
  Choose(0, 1);
  for (int round = 0; round < 2; ++round) {  // with a conflict, then without the file
    ConflictFlags flags{};
    std::vector<bool> marks;
    FindConflicts(folder_, choices_, flags);
    FindDropDownConflicts(folder_, choices_, 2, marks);
    auto table = std::make_unique<UIGroup[]>(kPpdGroupCount);
    ParsePPDFile(folder_, table.get());
    EXPECT_EQ(openFiles(), before) << round;
    // Prepares the second round, which needs the file gone. Removing it again at the end of that
    // round merely returns false.
    std::filesystem::remove(printer_ + "cROMs/PPDFile");
  }
}

TEST_F(SettingRules, ADroppedListMarksTheOptionsTheOtherChoicesForbid) {
  Ppd(std::string(kPlainNot1440) +
      "*UIConstraints: *MediaType Matte *Option1 Photo\r\n"
      "*UIConstraints: *MediaType Glossy *InputSlot Sheet\r\n"
      "*UIConstraints: *Resolution 1440 *MediaType Plain\r\n");
  // 1440 rules out Plain, whichever side of the constraint names the medium, and photo black rules
  // out Matte. Glossy is forbidden only with Sheet, so with Roll it stays free: true, false, true.
  Choose(1, 1, 0);  // Glossy, 1440, roll; photo black
  std::vector<bool> marks;
  ASSERT_EQ(FindDropDownConflicts(folder_, choices_, 2, marks), 0);
  EXPECT_EQ(marks, (std::vector<bool>{true, false, true}));
  // Every factor flips: 720 frees Plain, matte black frees Matte, and Sheet now forbids Glossy,
  // although Glossy is the current selection.
  Choose(1, 0, 1);  // 720 from sheets; matte black
  choices_.blackInkType = 1;
  ASSERT_EQ(FindDropDownConflicts(folder_, choices_, 2, marks), 0);
  EXPECT_EQ(marks, (std::vector<bool>{false, true, false}));
}

// The table holds three page sizes, the last being the user-defined one, so two are offered. The
// marks have one element per offered option and must agree with that count.
TEST_F(SettingRules, ThePageSizeListLeavesOutTheAppendedSize) {
  EXPECT_EQ(OfferedOptionCount(table_.get(), 0), 2);
  EXPECT_EQ(OfferedOptionCount(table_.get(), 2), 3);
  std::vector<bool> marks;
  Ppd("");
  ASSERT_EQ(FindDropDownConflicts(folder_, choices_, 0, marks), 0);
  EXPECT_EQ(marks.size(), 2u);
}

// The host counts from 1 and the dialog from 0, so 3 becomes 2. Anything below 1 or above the
// offered count falls back to index 0, which is why 3 fails for the page sizes.
TEST_F(SettingRules, HostSelectionsOutsideTheListShowTheFirstOption) {
  EXPECT_EQ(SelectionFromHost(table_.get(), 2, 3), 2);  // the third media type
  EXPECT_EQ(SelectionFromHost(table_.get(), 2, 4), 0);
  EXPECT_EQ(SelectionFromHost(table_.get(), 2, 0), 0);
  EXPECT_EQ(SelectionFromHost(table_.get(), 2, -7), 0);
  EXPECT_EQ(SelectionFromHost(table_.get(), 0, 3), 0);  // the appended page size is not offered
}

TEST(SettingOk, CopiesOutsideOneTo999BlockOkBeforeConflicts) {
  ConflictFlags none{}, some{};
  some[7] = true;
  const struct {
    int32_t copies;
    int32_t verdict;
  } cases[] = {{0, kStringCopies},
               {1000, kStringCopies},
               {-1, kStringCopies},
               {0x10005, kStringCopies},  // the up-down control's answer for a field it cannot read
               {1, 0},
               {999, 0}};
  for (const auto& c : cases) EXPECT_EQ(SettingOkVerdict(c.copies, none), c.verdict) << c.copies;
  // With both problems present the copies message wins.
  EXPECT_EQ(SettingOkVerdict(1000, some), kStringCopies);
  EXPECT_EQ(SettingOkVerdict(5, some), kStringConflict);
}

// The leading number is read first and then held to the edit's range: "12x" gives 12, while "abc"
// and "" read as 0, which edit 3006 raises to its minimum of 1. Digits beyond the 64-bit range
// still end at the upper limit, not at a wrapped value.
TEST(PaperRules, EditsClampToTheirRanges) {
  const struct {
    int32_t edit;
    const char* text;
    int32_t shown;
  } cases[] = {{3000, "80", 50},
               {3000, "-80", -50},
               {3000, "-12", -12},
               {3004, "", 0},
               {3004, "0", 0},
               {3004, "51", 50},
               {3005, "100", 70},
               {3005, "-71", -70},
               {3006, "0", 1},
               {3006, "abc", 1},
               {3006, "16", 16},
               {3006, "12x", 12},
               {3005, "99999999999999999999999", 70}};
  for (const auto& c : cases) {
    const PaperEdit* edit = FindPaperEdit(c.edit);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(ClampEdit(*edit, c.text), c.shown) << c.edit << " " << c.text;
  }
  // An id between known edits has no range, and callers get null for it.
  EXPECT_EQ(FindPaperEdit(3001), nullptr);
}

TEST(PaperRules, TheEditsNumberIsItsFirstNineteenCharacters) {
  // The twentieth digit, the final 0, is dropped.
  EXPECT_EQ(ReadEditNumber("12345678901234567890"), 1234567890123456789);
  EXPECT_EQ(ReadEditNumber("-000000000000000042"), -42);
  // Nineteen nines exceed the largest 64-bit value, so the result saturates.
  EXPECT_EQ(ReadEditNumber("9999999999999999999"), INT64_MAX);
}

// Only exact matches count: 5 lies between two known values and -4 mirrors one, yet both give 0.
TEST(PaperRules, SuctionFollowsTheMediasOptionByte) {
  const int32_t cases[][2] = {{4, 4}, {6, 3}, {16, 2}, {26, 1}, {0, 0}, {5, 0}, {-4, 0}};
  for (const auto& c : cases) EXPECT_EQ(SuctionPositionFromOption(c[0]), c[1]) << c[0];
}

// The third argument says that the key arrives as its shifted character, so the same code for 5 is
// let through without it and swallowed with it.
TEST(PaperRules, KeysThatTheUnsignedEditsRefuse) {
  for (int32_t edit : {3004, 3006}) {
    for (int32_t key : {189, 65, 90, 106, 111, 186, 219, 222, 16, 32, 192, 226}) {
      EXPECT_TRUE(PaperKeyVerdict(edit, key, false).swallow) << edit << " " << key;
    }
    EXPECT_FALSE(PaperKeyVerdict(edit, '5', false).swallow);
    EXPECT_TRUE(PaperKeyVerdict(edit, '5', true).swallow);  // "%" and friends
    EXPECT_FALSE(PaperKeyVerdict(edit, 8, false).swallow);  // backspace
    EXPECT_EQ(PaperKeyVerdict(edit, 189, false).style, KeyVerdict::kKeepStyle);
  }
}

// A numbers-only edit would refuse the minus sign, so the style is opened for that key and set
// back by any other. The key itself is passed on.
TEST(PaperRules, TheSignedEditsOpenUpForTheMinusKeyAlone) {
  for (int32_t edit : {3000, 3005}) {
    EXPECT_EQ(PaperKeyVerdict(edit, 189, false).style, KeyVerdict::kAnyCharacters);
    EXPECT_EQ(PaperKeyVerdict(edit, 189, true).style, KeyVerdict::kNumbersOnly);  // "_"
    EXPECT_EQ(PaperKeyVerdict(edit, '7', false).style, KeyVerdict::kNumbersOnly);
    EXPECT_FALSE(PaperKeyVerdict(edit, 189, false).swallow);
  }
  // With no edit in focus there is no style to change.
  EXPECT_EQ(PaperKeyVerdict(0, 189, false).style, KeyVerdict::kKeepStyle);
}

// The outcome is the same for every focus tried, including 0, where no edit has it.
TEST(PaperRules, EnterClampsAndNeverCloses) {
  for (int32_t focus : {0, 3000, 3004, 3005, 3006}) {
    const KeyVerdict verdict = PaperKeyVerdict(focus, 13, false);
    EXPECT_TRUE(verdict.swallow);
    EXPECT_TRUE(verdict.clampAll);
  }
  EXPECT_FALSE(PaperKeyVerdict(3005, '1', false).clampAll);
}

class ListTables : public testing::ServicesTest {};

// The first quoted line of a list file is the item count and the items follow. The same number
// exists once per language folder, with counts that may differ.
TEST_F(ListTables, ItemsComeFromTheThreadsLanguage) {
  Put(common_, "STR\\E\\STR06121", "\"3\"\r\n\"Auto\"\r\n\"Manual\"\r\n\"Off\"\r\n");
  Put(common_, "STR\\G\\STR06121", "\"2\"\r\n\"Automatisch\"\r\n\"Manuell\"\r\n");
  env_.Set("LC_ALL", "C");
  EXPECT_EQ(LocalizedList(folder_, 6121), (std::vector<std::string>{"Auto", "Manual", "Off"}));
  env_.Set("LC_ALL", "de_DE.UTF-8");
  EXPECT_EQ(LocalizedList(folder_, 6121), (std::vector<std::string>{"Automatisch", "Manuell"}));
}

// An empty item stays in the list, since dropping it would shift "High" from index 2 to 1. The
// length follows the stated count, held at 64, and not the items present.
TEST_F(ListTables, AMissingCountGivesNoItemsAndMissingItemsKeepTheirPlace) {
  env_.Set("LC_ALL", "C");
  EXPECT_TRUE(LocalizedList(folder_, 6122).empty());
  Put(common_, "STR\\E\\STR06122", "\"3\"\r\n\"Low\"\r\n\"\"\r\n\"High\"\r\n");
  EXPECT_EQ(LocalizedList(folder_, 6122), (std::vector<std::string>{"Low", "", "High"}));
  Put(common_, "STR\\E\\STR06123", "\"100000\"\r\n\"One\"\r\n");
  EXPECT_EQ(LocalizedList(folder_, 6123).size(), 64u);  // a count no list needs is held
}

TEST(InkRules, ThePrinterReportedCombinationIsTheOnlyChoice) {
  auto table = std::make_unique<UIGroup[]>(kPpdGroupCount);
  for (const char* name : {"Photo Black", "Matte Black", "Both Blacks"}) {
    std::strcpy(table[0].options[table[0].optionCount++].translation, name);
  }
  // With the first flag set, type 2 is listed alone and is also the value to store at opening;
  // without it all three are listed and storeAtOpen is -1.
  const InkChoicePlan reported = PlanInkChoice(table.get(), true, 2);
  EXPECT_EQ(reported.mode, 1);
  EXPECT_EQ(reported.items, (std::vector<std::string>{"Both Blacks"}));
  EXPECT_EQ(reported.storeAtOpen, 2);
  const InkChoicePlan chosen = PlanInkChoice(table.get(), false, 2);
  EXPECT_EQ(chosen.mode, 0);
  EXPECT_EQ(chosen.items.size(), 3u);
  EXPECT_EQ(chosen.storeAtOpen, -1);
  EXPECT_EQ(InkCombinationName(table.get(), 3), "");  // a type the table does not hold names nothing
  EXPECT_EQ(InkCombinationName(table.get(), -1), "");
}

TEST(OptionTable, AHostsCountsAndTextsAreHeldToTheirArrays) {
  auto host = std::make_unique<UIGroup[]>(kPpdGroupCount);
  auto copy = std::make_unique<UIGroup[]>(kPpdGroupCount);
  // Leaves every text without a terminator, as a careless host might, so the copy has to end each
  // one itself.
  std::memset(host.get(), 'x', sizeof(UIGroup) * kPpdGroupCount);
  host[0].optionCount = 99;
  host[1].optionCount = -3;
  host[2].optionCount = 7;
  host[2].order = 12;
  CopyOptionTable(host.get(), copy.get());
  // Counts are held to the array at both ends: 99 becomes the maximum and -3 becomes 0, while 7
  // passes unchanged.
  EXPECT_EQ(copy[0].optionCount, kPpdOptionCount);
  EXPECT_EQ(copy[1].optionCount, 0);
  EXPECT_EQ(copy[2].optionCount, 7);
  EXPECT_EQ(copy[2].order, 12);
  EXPECT_EQ(std::strlen(copy[3].keyword), sizeof copy[3].keyword - 1);
  EXPECT_EQ(std::strlen(copy[24].options[49].code), sizeof copy[24].options[49].code - 1);
}

}  // namespace
}  // namespace korvane
