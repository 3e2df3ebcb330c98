#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "imaging/colour0/type0_context.h"
#include "imaging/common/result_codes.h"
#include "support/blocks.h"

namespace korvane::imaging {
namespace {

using test_support::Text;

// The table of a trial run: two rows that differ only by document type.
const char kTrialTable[] =
    "//510\r\n"
    "// comment\r\n"
    "lut c1 c2 cg corr cSMB-ID mSMB-ID ht screen media h v doc mode OUT_BIT\r\n"
    "1000 -1 -1 -1 0 801 802 100 ED Plain 720 720 D4 0 2 0 0 0 0 0 0 0 0 0 7 8\r\n"
    "2000 -1 -1 -1 0 803 804 0 ED Plain 720 720 D0 0 2 0 0 0 0 0 0 0 0 0 5 6\r\n"
    "//\r\n"
    "None ED\r\n"
    "Plain\r\n"
    "D0 D1 D2 D3 D4 D5 D6\r\n"
    "D0\r\n"
    "0\r\n";

struct Job {
  int32_t pixelLayout = kLayoutCmyk4;
  int16_t documentIndex = 4;
  int32_t mediaCode = 0;
  int32_t outBit = 2;
};

Type0ColourContext ContextFor(const Job& job, ColourInfoRecord& info) {
  Type0ColourContext context{};
  context.info = &info;
  context.band.screenMode = 1;
  context.band.pixelLayout = job.pixelLayout;
  context.band.resolutionX = 720;
  context.band.resolutionY = 720;
  context.band.outBit = job.outBit;
  context.create.mediaCode = job.mediaCode;
  context.documentIndex = job.documentIndex;
  return context;
}

int32_t Select(const std::string& table, Type0ColourContext& context, int& error) {
  return Clr0ReadSelectionTable(context, Text(table), error);
}

TEST(SelectionTable, TrialTableServesColourAndGrayPages) {
  ColourInfoRecord info{};
  int error = -1;
  Type0ColourContext colour = ContextFor({}, info);
  EXPECT_EQ(Select(kTrialTable, colour, error), 1000);
  EXPECT_EQ(error, kImgOk);
  EXPECT_EQ(colour.firstHalftoneBlock, 100);
  EXPECT_EQ(colour.smbId, 801);  // the colour column of the older form
  EXPECT_EQ(colour.secondColourOrMono, 7);
  EXPECT_EQ(colour.bSmbId, -1);
  EXPECT_EQ(colour.clut1, -1);
  EXPECT_EQ(info.selectionVersion, 510);

  // A gray page matches the default document type, whatever its own index; 0 becomes -1.
  Type0ColourContext gray = ContextFor({kLayoutGray, 4}, info);
  EXPECT_EQ(Select(kTrialTable, gray, error), 2000);
  EXPECT_EQ(gray.firstHalftoneBlock, -1);
  EXPECT_EQ(gray.smbId, 804);
  EXPECT_EQ(gray.secondColourOrMono, 6);

  Type0ColourContext otherMedia = ContextFor({kLayoutCmyk4, 4, 1}, info);
  EXPECT_EQ(Select(kTrialTable, otherMedia, error), 0);
  EXPECT_EQ(error, kImgOk);
  Type0ColourContext otherBits = ContextFor({kLayoutCmyk4, 4, 0, 1}, info);
  EXPECT_EQ(Select(kTrialTable, otherBits, error), 0);
}

TEST(SelectionTable, NewerFormWithScreeningValuesAndMicroName) {
  const std::string table =
      "//510\n// the columns\n"
      "lut c1 c2 cg corr SMB-ID bSMB-ID ht screen media h v doc mode OUT_BIT upper lower left right "
      "x Micro x x x x x x x cv mv\n"
      "3000 10 -1 -1 5 900 901 0 ED Plain 720 720 D0 0 2 1 2 3 4 0 MW2 0 0 0 0 0 0 0 11 12\n"
      "//\nNone ED\nPlain\nD0\nD0\n2 40 80\n";
  ColourInfoRecord info{};
  Type0ColourContext context = ContextFor({kLayoutXrgb4, 0}, info);
  int error = -1;
  ASSERT_EQ(Select(table, context, error), 3000);
  EXPECT_EQ(context.smbId, 900);
  EXPECT_EQ(context.bSmbId, 901);
  EXPECT_EQ(context.upper, 1);
  EXPECT_EQ(context.right, 4);
  EXPECT_EQ(context.clut1, 10);
  EXPECT_EQ(context.correctionOffset, 5);
  EXPECT_STREQ(context.microName, "MW2");
  EXPECT_EQ(context.secondColourOrMono, 11);
  EXPECT_EQ(context.clutOffsets[0], 0);
  EXPECT_EQ(context.clutOffsets[1], 40);
  EXPECT_EQ(context.clutOffsets[2], 80);
}

TEST(SelectionTable, OlderVersionsAndTextQuirks) {
  // Version 200: OUT_BIT is not compared; the later of two matching rows wins; a comment after a
  // row's last token takes the next line with it; the media list starts with its base number.
  const std::string table =
      "//2\nheader\n"
      "10 7 ED B 720 720 D0 0 1\n"
      "20 8 ED B 720 720 D0 0 1@note\n"
      "30 9 ED B 720 720 D0 0 1\n"
      "//\nNone ED\n100 A B\nD0\nD0\n";
  ColourInfoRecord info{};
  Type0ColourContext context = ContextFor({kLayoutCmyk4, 0, 101, 2}, info);
  int error = -1;
  EXPECT_EQ(Select(table, context, error), 20);
  EXPECT_EQ(error, kImgOk);
  EXPECT_EQ(info.selectionVersion, 200);
  EXPECT_EQ(info.smbId, -1);
  EXPECT_EQ(info.secondColourOrMono, 1);
  EXPECT_EQ(context.firstHalftoneBlock, 8);

  // Version 400, gray page: the default line names the document type to match.
  const std::string gray =
      "//400\nheader\n"
      "10 7 ED B 720 720 D0 0 2\n"
      "20 8 ED B 720 720 D1 0 2\n"
      "//\nNone ED\n0 B\nD0 D1\nD1\n";
  Type0ColourContext grayContext = ContextFor({kLayoutGray, 0}, info);
  EXPECT_EQ(Select(gray, grayContext, error), 20);
}

TEST(SelectionTable, MalformedTablesAreRefused) {
  const std::string base(kTrialTable);
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = base;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  const std::string cases[] = {
      "no slashes at all",
      replaced("cSMB-ID mSMB-ID", "mSMB-ID cSMB-ID"),    // the pair out of order
      replaced("OUT_BIT\r\n", "OUT_BIT x ink_set\r\n"),  // ink_set not behind OUT_BIT
      replaced("\r\n0\r\n", "\r\n4 1 2 3 4\r\n"),        // more than three clut offsets
      replaced("\r\n0\r\n", "\r\n2 40\r\n"),             // an offset missing
      replaced("\r\n0\r\n", "\r\n1 40 80\r\n"),          // an offset too many
      replaced("Plain 720 720 D4", "PlainPlainPlainPlainPlainPlainPlainPlainPlainPlainX 720 720 D4"),
      replaced("//\r\n", ""),  // the rows never end
  };
  for (const std::string& table : cases) {
    ColourInfoRecord info{};
    Type0ColourContext context = ContextFor({}, info);
    int error = 0;
    EXPECT_EQ(Select(table, context, error), 0) << table;
    EXPECT_EQ(error, kImgBadData) << table;
  }
}

// A table cut short selects nothing, or, where only bytes that are never read were cut off, the
// very selection of the whole table. A cut anywhere before the line that ends the rows is refused
// as malformed: the rows never end. (Past the rows, the lists, the default line and the offsets
// read as empty where the text ends, as a table's last line without a line break does.)
TEST(SelectionTable, ATableCutShortSelectsNothingOrWhatTheWholeTableSelects) {
  const std::string table(kTrialTable);
  ColourInfoRecord wholeInfo{};
  Type0ColourContext whole = ContextFor({}, wholeInfo);
  int error = -1;
  ASSERT_EQ(Clr0ReadSelectionTable(whole, Text(table), error), 1000);
  const size_t rowsEnd = table.find("//\r\nNone");
  ASSERT_NE(rowsEnd, std::string::npos);
  for (size_t cut = 0; cut < table.size(); ++cut) {
    ColourInfoRecord info{};
    Type0ColourContext context = ContextFor({}, info);
    error = -1;
    const int32_t lut = Clr0ReadSelectionTable(context, Text(table.substr(0, cut)), error);
    EXPECT_TRUE(error == kImgOk || error == kImgBadData) << cut << " " << error;
    if (cut <= rowsEnd) {
      EXPECT_EQ(lut, 0) << "cut at " << cut << ", inside the rows";
      EXPECT_EQ(error, kImgBadData) << "cut at " << cut << ", inside the rows";
    }
    if (lut == 0) continue;
    EXPECT_EQ(lut, whole.mainLutNumber) << cut;
    EXPECT_EQ(context.firstHalftoneBlock, whole.firstHalftoneBlock) << cut;
    EXPECT_EQ(context.smbId, whole.smbId) << cut;
    EXPECT_EQ(context.secondColourOrMono, whole.secondColourOrMono) << cut;
    EXPECT_EQ(context.correctionOffset, whole.correctionOffset) << cut;
    EXPECT_EQ(context.defaultDocumentIndex, whole.defaultDocumentIndex) << cut;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(context.clutOffsets[i], whole.clutOffsets[i]) << cut;
    EXPECT_STREQ(context.microName, whole.microName) << cut;
  }
}

}  // namespace
}  // namespace korvane::imaging
