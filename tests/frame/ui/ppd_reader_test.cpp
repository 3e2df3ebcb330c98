/*
 * Parses small PPD texts into an option table and checks both the raw table and the getters that
 * read it. The fixture's Parse writes the text to the printer folder and fills a fresh table, so
 * nothing carries over from one parse to the next. The getters receive only the table, yet count
 * visible groups; the list of hidden groups is kept elsewhere and must be built before they are
 * called.
 */
#include "frame/ui/ppd_reader.h"

#include <gtest/gtest.h>

#include <memory>

#include "../services/services_fixture.h"

namespace korvane {
namespace {

class Ppd : public testing::ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    table_ = std::make_unique<UIGroup[]>(kPpdGroupCount);
    // An empty string file means no hidden groups. A test that wants one writes the file anew and
    // builds the list again.
    Put(printer_, "STR\\STR01000.bin", "");
    BuildHiddenGroupList(folder_);
  }
  int32_t Parse(const std::string& ppd) {
    Put(printer_, "cROMs\\PPDFile", ppd);
    // Replaces the table, so references into it must be taken after this call.
    table_ = std::make_unique<UIGroup[]>(kPpdGroupCount);
    return ParsePPDFile(folder_, table_.get());
  }
  std::unique_ptr<UIGroup[]> table_;
};

// Groups are stored in file order. An option counts only once its group's *OrderDependency line
// has been read, and the *Default line adds none, so Plain becomes option 0.
TEST_F(Ppd, GroupsOptionsAndCodes) {
  ASSERT_EQ(
      Parse("*PPD-Adobe: \"4.3\"\r\n"
            "*OpenUI *MediaType/Media Type: PickOne\r\n"
            "*MediaType Early/Before order: \"\r\n(early)\"\r\n*End\r\n"  // before *OrderDependency: ignored
            "*OrderDependency: 30 AnySetup *MediaType\r\n"
            "*DefaultMediaType: Plain\r\n"
            "*MediaType Plain/Plain Paper: \"\r\n(Plain)\"\r\n*End\r\n"
            "*MediaType Gl<E4>nz: \"\r\nline 1\r\nline 2\"\r\n*End\r\n"
            "*CloseUI: *MediaType\r\n"
            "*OpenUI *InputSlot: PickOne\r\n*OrderDependency: 20 AnySetup *InputSlot\r\n"
            "*InputSlot Roll/R<E4B0>ll: \"\"\r\n*End\r\n*CloseUI: *InputSlot\r\n"),
      0);
  const UIGroup& media = table_[0];
  EXPECT_STREQ(media.keyword, "*MediaType");
  EXPECT_STREQ(media.translation, "Media Type");
  EXPECT_EQ(media.order, 30);
  ASSERT_EQ(media.optionCount, 3);  // two options and, with no *PageSize group, the user-defined size
  EXPECT_STREQ(media.options[0].keyword, "Plain");
  EXPECT_STREQ(media.options[0].translation, "Plain Paper");
  // The code is the text between the quotes: the line break after the opening quote is kept, with
  // its carriage return dropped.
  EXPECT_STREQ(media.options[0].code, "\n(Plain)");
  // Only translations are decoded; without one the keyword stands in as it is.
  EXPECT_STREQ(media.options[1].keyword, "Gl<E4>nz");
  EXPECT_STREQ(media.options[1].translation, "Gl<E4>nz");
  EXPECT_STREQ(media.options[1].code, "\nline 1\nline 2");
  const UIGroup& slot = table_[1];
  EXPECT_STREQ(slot.keyword, "*InputSlot");
  // Without a "/text" part the whole keyword is the translation, asterisk included.
  EXPECT_STREQ(slot.translation, "*InputSlot");
  EXPECT_STREQ(slot.options[0].translation, "R<E4B0>ll");
  // Group 0 receives this option because no group is called *PageSize.
  EXPECT_STREQ(media.options[2].keyword, "UserDefined");
}

TEST_F(Ppd, TranslationsDecodeHexEscapes) {
  // The expected text is split in two because b is a hex digit and would otherwise be taken into
  // the \xE4 escape. Only a closed pair of two digits is decoded; four digits or a missing bracket
  // leave the text alone.
  EXPECT_EQ(DecodeHexEscapes("a<E4>b"),
            "a\xE4"
            "b");
  EXPECT_EQ(DecodeHexEscapes("<E4B0>"), "<E4B0>");
  EXPECT_EQ(DecodeHexEscapes("<4"), "<4");
}

// Four qualities replace the first four of six resolutions, code included, and r5 and r6 stay, so
// the count remains 6. The quality group keeps its own slot, which puts *PageSize at index 2
// although its order number is the lowest.
TEST_F(Ppd, QualityOptionsOverlayTheResolutions) {
  std::string ppd = "*OpenUI *Resolution: PickOne\n*OrderDependency: 50 AnySetup *Resolution\n";
  for (int i = 1; i <= 6; ++i) ppd += "*Resolution r" + std::to_string(i) + ": \"\n(r)\"\n*End\n";
  ppd += "*CloseUI: *Resolution\n*OpenUI *RKQuality: PickOne\n*OrderDependency: 40 AnySetup *RKQuality\n";
  for (int i = 1; i <= 4; ++i) ppd += "*RKQuality q" + std::to_string(i) + ": \"\n(q)\"\n*End\n";
  ppd +=
      "*CloseUI: *RKQuality\n*OpenUI *PageSize: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n"
      "*PageSize A4: \"\n(A4)\"\n*End\n*CloseUI: *PageSize\n";
  ASSERT_EQ(Parse(ppd), 0);
  const UIGroup& resolution = table_[0];
  EXPECT_EQ(resolution.optionCount, 6);
  const char* expected[] = {"q1", "q2", "q3", "q4", "r5", "r6"};
  for (int i = 0; i < 6; ++i) EXPECT_STREQ(resolution.options[i].keyword, expected[i]);
  EXPECT_STREQ(resolution.options[0].code, "\n(q)");
  ASSERT_EQ(table_[2].optionCount, 2);
  EXPECT_STREQ(table_[2].options[1].keyword, "UserDefined");
  EXPECT_STREQ(table_[2].options[1].translation, "User Defined Size");
}

// *Option1 sits in table slot 0 but is hidden, so visible index 0 means slot 1 and index 2 is
// already past the end.
TEST_F(Ppd, HiddenGroupsAreSkippedByVisibleIndex) {
  Put(printer_, "STR\\STR01000.bin", "\"*Option1_the borderless switch\"");
  BuildHiddenGroupList(folder_);
  ASSERT_EQ(Parse("*OpenUI *Option1: Boolean\n*OrderDependency: 5 AnySetup *Option1\n"
                  "*Option1 True/On: \"\n\"\n*End\n*CloseUI: *Option1\n"
                  "*OpenUI *PageSize/Size: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n"
                  "*PageSize A4/A4 paper: \"\n(A4)\"\n*End\n*CloseUI: *PageSize\n"
                  "*OpenUI *InputSlot: PickOne\n*OrderDependency: 20 AnySetup *InputSlot\n"
                  "*InputSlot Roll: \"\n\"\n*End\n*CloseUI: *InputSlot\n"),
            0);
  std::string text;
  EXPECT_EQ(GetGroupKeyword(table_.get(), text, 0), 0);
  EXPECT_EQ(text, "*PageSize");
  EXPECT_EQ(GetGroupKeyword(table_.get(), text, 1), 0);
  EXPECT_EQ(text, "*InputSlot");
  EXPECT_EQ(GetGroupKeyword(table_.get(), text, 2), -1);
  EXPECT_EQ(GetGroupTranslation(table_.get(), text, 0), 0);
  EXPECT_EQ(text, "Size");
  int32_t count = -1;
  EXPECT_EQ(GetGroupOptionCount(table_.get(), count, 0), 0);
  // A4 plus the appended user-defined size.
  EXPECT_EQ(count, 2);
  EXPECT_EQ(GetGroupOptionCount(table_.get(), count, 2), -1);
  // A failed call resets its output to 0 and does not leave the previous 2; the text getters
  // likewise return an empty string.
  EXPECT_EQ(count, 0);
  EXPECT_EQ(GetOptionTranslation(table_.get(), text, 0, 0), 0);
  EXPECT_EQ(text, "A4 paper");
  text = "stale";
  EXPECT_EQ(GetOptionKeyword(table_.get(), text, 0, 50), -1);
  EXPECT_EQ(text, "");
  // This getter goes to the hidden group itself, so its index is an option and not a group.
  EXPECT_EQ(GetOption1Keyword(table_.get(), text, 0), 0);
  EXPECT_EQ(text, "True");
  EXPECT_EQ(GetPageSizeName(table_.get(), 0, text), 0);
  EXPECT_EQ(text, "A4 paper");
  EXPECT_EQ(GetPageSizeName(table_.get(), 7, text), -1);
}

// The first parse has no file at all and must not append the user-defined size, which an existing
// but empty PPD does get.
TEST_F(Ppd, AMissingPpdIsAFailureAndAddsNothing) {
  table_ = std::make_unique<UIGroup[]>(kPpdGroupCount);
  EXPECT_EQ(ParsePPDFile(folder_, table_.get()), -1);
  EXPECT_EQ(table_[0].optionCount, 0);
  // An empty PPD still gets its user-defined size in group 0.
  ASSERT_EQ(Parse(""), 0);
  EXPECT_EQ(table_[0].optionCount, 1);
}

// Thirty groups of sixty options exceed the table in both directions. Surplus groups are dropped,
// so the last slot still holds *G24 and not a later one.
TEST_F(Ppd, OverlongGroupsAndLinesStayInsideTheTable) {
  std::string ppd;
  for (int g = 0; g < 30; ++g) {
    ppd +=
        "*OpenUI *G" + std::to_string(g) + "/" + std::string(200, 't') + ": PickOne\n*OrderDependency: 1 x\n";
    for (int o = 0; o < 60; ++o) {
      ppd += "*G" + std::to_string(g) + " o" + std::to_string(o) + std::string(100, 'k') + ": \"\n" +
             std::string(400, 'v') + "\n" + std::string(400, 'w') + "\"\n*End\n";
    }
    ppd += "*CloseUI: *G" + std::to_string(g) + "\n";
  }
  ASSERT_EQ(Parse(ppd), 0);
  EXPECT_EQ(table_[24].optionCount, kPpdOptionCount);
  EXPECT_EQ(std::string(table_[24].keyword), "*G24");
  EXPECT_EQ(std::string(table_[0].translation).size(), 63u);
  // The code has 802 characters with its line breaks and is cut to 255, leaving room for the
  // terminator.
  EXPECT_EQ(std::string(table_[0].options[49].code).size(), 255u);
}

}  // namespace
}  // namespace korvane
