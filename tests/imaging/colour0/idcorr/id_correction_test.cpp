// The ink-ID correction: what the ID data says, and what the correction does to the colour table.
#include "imaging/colour0/id_correction.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "imaging/colour0/id_data.h"
#include "imaging/colour0/type0_context.h"
#include "imaging/common/result_codes.h"

namespace korvane::imaging {
namespace {

// The span only points into text, so the string must outlive every use of it. The callers
// therefore pass named strings, never a temporary.
ByteSpan Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Builds the printer's side of the comparison: one row of IDs, with one ID per channel. Ink system
// 9 and 1440 x 720 are what the color_cnv items and the mode rows in the texts below are matched
// against.
std::unique_ptr<IdCorrContext> ContextWithPrinterIds(std::vector<int32_t> ids) {
  auto context = std::make_unique<IdCorrContext>();
  context->list.length = static_cast<int32_t>(ids.size());
  context->list.rowCount = 1;
  std::copy(ids.begin(), ids.end(), context->list.values[0]);
  context->inkSystem = 9;
  context->resolutionX = 1440;
  context->resolutionY = 720;
  return context;
}

// Channels 1 and 2 share a group in the Photo item, so four columns become three on both sides.
// The data row 10-20-30-40 turns into 10, (20 + 30) / 2 = 25 and 40. The mode row for 720 does not
// fit the context's 1440, so the row with the star is taken.
TEST(IcData, RegroupsChannelsForTheMatchingInkSet) {
  auto c = ContextWithPrinterIds({40, 60, 70, 52});
  const std::string text =
      "zzzz <ic_data> <! anything at all > <version=\"10_01\"> <ink_num=4> <id_row=1> <id=0:10-20-30-40>"
      "<color_cnv=9:Matte::0:1:2:3> <color_cnv =9:Photo::0:1,2:3>"
      "<mode> h_res v_res mode & 720 * single n1 & * 720 single n1 </mode> </ic_data>";
  ASSERT_EQ(IdCorrReadIcData(*c, Bytes(text), 4, "Photo"), kImgOk);
  EXPECT_EQ(c->mode, kIdModeSingle);
  EXPECT_EQ(c->printer.length, 3);
  EXPECT_EQ(c->data.length, 3);
  EXPECT_EQ(c->printer.values[0][0], 40);
  EXPECT_EQ(c->printer.values[0][1], 65);  // (60 + 70) >> 1
  EXPECT_EQ(c->printer.values[0][2], 52);
  EXPECT_EQ(c->data.values[0][1], 25);
  EXPECT_EQ(c->data.values[0][2], 40);
}

// The a1 item shifts the row before it is compared, while n1 in the test above leaves the values
// as they are.
TEST(IcData, ShiftedAndScaledItemsAndDefaults) {
  auto c = ContextWithPrinterIds({40, 60, 70});
  const std::string text =
      "zzzz<ic_data><id_row=1><id=0:40-60-70><default_id_step=3>"
      "<mode>h_res mode & * single a1</mode></ic_data>";
  ASSERT_EQ(IdCorrReadIcData(*c, Bytes(text), 3, ""), kImgOk);
  // Shifted by (1 + 150 - 170) / 3 = -6, so that the mean is 50.
  EXPECT_EQ(c->printer.values[0][0], 34);
  // 70 - 6; the division -19 / 3 truncates toward zero, which gives -6 and not -7.
  EXPECT_EQ(c->printer.values[0][2], 64);
  // The data row has the same sum of 170, so it moves by the same -6 and 60 becomes 54.
  EXPECT_EQ(c->data.values[0][1], 54);
  EXPECT_EQ(c->step, 3);
  EXPECT_EQ(c->lowest, 30);  // the first parameter set's

  // The m1 item scales as well as shifts: 84 is 40 - 6 + 50, and 84 x 106 + 50 = 8954, which gives
  // 89 after the division and 39 once the 50 is taken off again.
  auto m = ContextWithPrinterIds({40, 60, 70});
  const std::string scaled = "zzzz<ic_data><id_row=1><id=0:40-60-70><mode>mode & single m1</mode></ic_data>";
  ASSERT_EQ(IdCorrReadIcData(*m, Bytes(scaled), 3, ""), kImgOk);
  // a = (170 - 150) / 3 = 6: 40 becomes (84 x 106 + 50) / 100 - 50 = 39.
  EXPECT_EQ(m->printer.values[0][0], 39);
}

// Each text breaks one rule: an unknown tag, a number too large for 32 bits, an ID row outside the
// count, a missing equals sign, no mode row for the resolution, faulty channel groups, and a
// missing closing tag.
TEST(IcData, RefusesMalformedText) {
  const char* texts[] = {
      "zzzz<ic_data><unknown=1></ic_data>",
      "zzzz<ic_data><ink_num=12345678901></ic_data>",
      "zzzz<ic_data><id=4:1-2></ic_data>",
      "zzzz<ic_data><ink_num 3></ic_data>",
      "zzzz<ic_data><mode>h_res mode & 360 single n1</mode></ic_data>",  // no alternative for 1440
      "zzzz<ic_data><color_cnv=9:Photo::0:1><color_cnv=9::2:3></ic_data>",
      "zzzz<ic_data><ink_num=3>",
  };
  for (const char* text : texts) {
    auto c = ContextWithPrinterIds({40, 60, 70});
    // None of the texts states id_row, so it is set beforehand. The context is new for each text,
    // so nothing read from one can affect the next.
    c->idRow = 1;
    EXPECT_EQ(IdCorrReadIcData(*c, Bytes(text), 3, "Photo"), kImgBadData) << text;
  }
}

// Data without the text markup is a plain list of bytes. A first byte of 45 is already an ID and
// the first parameter set applies; a first byte of 2 picks the second set and the IDs start after
// it. The channel count of 2 limits the row, so the third byte of set1 is not part of it.
TEST(IcData, LegacyTablesPickTheirParameterSet) {
  auto c = ContextWithPrinterIds({52, 47});
  const std::vector<uint8_t> set1 = {45, 46, 47};
  ASSERT_EQ(IdCorrReadIcData(*c, set1, 2, ""), kImgOk);
  EXPECT_EQ(c->lowest, 30);
  EXPECT_EQ(c->data.values[0][0], 45);
  EXPECT_EQ(c->data.length, 2);
  EXPECT_EQ(c->printer.values[0][1], 47);
  const std::vector<uint8_t> set2 = {2, 50, 51};
  // This loads into the same context on purpose: the values left by the first load have to be
  // replaced.
  ASSERT_EQ(IdCorrReadIcData(*c, set2, 2, ""), kImgOk);
  EXPECT_EQ(c->lowest, 32);
  EXPECT_EQ(c->data.values[0][0], 50);
}

// A colour context whose two-channel table holds 100 and 200 at every node.
struct ColourFixture {
  // The members point at one another: colour to info and directory, info to the grid's bytes,
  // directory to idSpan, and idSpan to idStrings. A copied fixture would still point into the one
  // it was copied from.
  std::unique_ptr<Type0ColourContext> colour = std::make_unique<Type0ColourContext>();
  std::unique_ptr<ColourInfoRecord> info = std::make_unique<ColourInfoRecord>();
  std::vector<uint8_t> grid;
  std::vector<uint8_t> idStrings;
  ByteSpan idSpan;
  ResourceDirectory directory{};
  BandRecord band{};

  explicit ColourFixture(std::vector<uint8_t> printerIds) {
    info->channels = 2;
    info->gridCounts[0] = info->gridCounts[1] = info->gridCounts[2] = 2;
    info->gridCounts[3] = 1;
    for (int node = 0; node < 8; ++node) grid.insert(grid.end(), {100, 200});
    // Taken after the grid is filled, because growing the vector can move its bytes and leave this
    // pointer dangling.
    info->gridData = grid.data();
    colour->info = info.get();
    colour->mainLutNumber = 1234;
    colour->correctionOffset = 77;
    // With 510 the correction block follows from correctionOffset, 1000 + 77 = 1077. The test with
    // version 400 has to load a table of its own first.
    colour->selectionVersion = 510;
    idStrings = {'C', 'W', ':', '1'};
    idStrings.insert(idStrings.end(), printerIds.begin(), printerIds.end());
    // 0xFE ends a row of IDs and 0xFF ends the whole list.
    idStrings.insert(idStrings.end(), {0xFE, 0xFF});
    idSpan = idStrings;
    directory.count = 1;
    // The entry holds the address of the span, not of the bytes, so a test can assign idSpan again
    // and the correction sees the new IDs.
    directory.entries[0] = {kResIdStrings, &idSpan};
    colour->create.resources = &directory;
    band.resolutionX = band.resolutionY = 720;
  }
};

// Rank r's curve adds r to every value.
std::vector<uint8_t> CorrectionBlock() {
  // 21 curves of 256 bytes, one for each rank from 0 to 20. The limit of 255 stops the top entries
  // from wrapping: 250 at rank 10 would otherwise become 4. The grid's 100 and 200 stay below it
  // at any rank, so a test can read the rank straight from the difference.
  std::vector<uint8_t> block;
  for (int r = 0; r <= 20; ++r) {
    for (int i = 0; i < 256; ++i) block.push_back(static_cast<uint8_t>(std::min(255, i + r)));
  }
  return block;
}

// At the fixture's 720 x 720 the 1440 row does not fit, so the single row applies.
const std::string kSingleData =
    "zzzz <ic_data> <ink_num=2> <id_row=1> <id=0:50-50> <default_id_step=2> <default_id_lowest_value=30>"
    "<default_nc_range=3> <mode> h_res v_res mode & 1440 * dual n1 n1 n1 & * 720 single n1 </mode> "
    "</ic_data>";

// The correction block's answer is `last`; a failed step has released the correction already.
void RunSingle(ColourFixture& f, const std::string& data = kSingleData, int last = kImgOk) {
  // The blocks must arrive in this order: channel map, ID data, correction curves. A failed ASSERT
  // leaves only this helper, so the caller's own checks still run.
  IdCorrection* correction = nullptr;
  int32_t next = 0;
  ASSERT_EQ(IdCorrCreate(f.colour.get(), nullptr, &f.band, &next, &correction), kImgOk);
  ASSERT_EQ(next, 980);
  const std::vector<uint8_t> map = {'1', 0, 1, 0xFE, 0xFF};
  ASSERT_EQ(IdCorrLoadBlock(correction, map, &next), kImgOk);
  ASSERT_EQ(next, 990);
  ASSERT_EQ(IdCorrLoadBlock(correction, Bytes(data), &next), kImgOk);
  ASSERT_EQ(next, 1077);  // the block base 1000 plus the row's correction offset
  ASSERT_EQ(IdCorrLoadBlock(correction, CorrectionBlock(), &next), last);
  EXPECT_EQ(next, kNoMoreBlocks);
  if (last == kImgOk) {
    EXPECT_EQ(IdCorrDestroy(correction), kImgOk);
  }
}

TEST(IdCorrection, SingleModeRanksEachInkByItsDifference) {
  // Only 47 reaches the range of 3, with |47 - 50| = 3, yet both inks are corrected: 100 + 11 =
  // 111 and 200 + 8 = 208, where 17 / 2 truncates to 8.
  ColourFixture f({52, 47});
  RunSingle(f);
  // Ranks (52 - 50 - 30 + 50) / 2 = 11 and (47 - 50 - 30 + 50) / 2 = 8.
  for (int node = 0; node < 8; ++node) {
    EXPECT_EQ(f.grid[2 * node], 111);
    EXPECT_EQ(f.grid[2 * node + 1], 208);
  }
}

TEST(IdCorrection, InksWithinTheRangeLeaveTheTableAlone) {
  // One more than the 47 above: both differences are now 2, below the range of 3.
  ColourFixture f({52, 48});
  RunSingle(f);
  EXPECT_EQ(f.grid[0], 100);
  EXPECT_EQ(f.grid[1], 200);
}

// A step of 0 only matters where a rank is divided by it. Single mode with every ink inside the
// range has no rank to take, so the load goes through and the table stays; an ink outside the range
// would be divided by 0, and the block is refused.
TEST(IdCorrection, AStepOfZeroIsRefusedOnlyWhereARankIsTaken) {
  std::string zeroStep = kSingleData;
  // 19 is the length of the replaced tag, brackets included.
  zeroStep.replace(zeroStep.find("<default_id_step=2>"), 19, "<default_id_step=0>");
  ColourFixture within({52, 48});  // |52 - 50| = 2 and |48 - 50| = 2, both below 3
  RunSingle(within, zeroStep);
  for (int node = 0; node < 8; ++node) {
    EXPECT_EQ(within.grid[2 * node], 100);
    EXPECT_EQ(within.grid[2 * node + 1], 200);
  }
  ColourFixture outside({52, 47});  // |47 - 50| = 3: a rank is wanted
  // The ID data itself still loads with a step of 0; the refusal comes with the correction block,
  // before any grid byte is written.
  RunSingle(outside, zeroStep, kImgBadData);
  EXPECT_EQ(outside.grid[0], 100);
  EXPECT_EQ(outside.grid[1], 200);
}

// No IDs is not an error: creation succeeds and asks for no block, but the caller still owns the
// correction and must destroy it.
TEST(IdCorrection, WithoutPrinterIdsThereIsNothingToCorrect) {
  ColourFixture f({52, 47});
  f.directory.count = 0;
  IdCorrection* correction = nullptr;
  int32_t next = 0;
  ASSERT_EQ(IdCorrCreate(f.colour.get(), nullptr, &f.band, &next, &correction), kImgOk);
  EXPECT_EQ(next, kNoMoreBlocks);
  EXPECT_EQ(IdCorrDestroy(correction), kImgOk);
}

TEST(IdCorrection, AFailedStepReleasesTheCorrectionAndKeepsTheTable) {
  ColourFixture f({52, 47});
  IdCorrection* correction = nullptr;
  int32_t next = 0;
  ASSERT_EQ(IdCorrCreate(f.colour.get(), nullptr, &f.band, &next, &correction), kImgOk);
  const std::vector<uint8_t> badMap = {'1', 0, 5, 0xFE, 0xFF};  // channel 5 of two IDs
  EXPECT_EQ(IdCorrLoadBlock(correction, badMap, &next), kImgBadData);
  // There is no destroy call after this, since the failed load has already released the
  // correction.
  EXPECT_EQ(next, kNoMoreBlocks);
  EXPECT_EQ(f.grid[0], 100);
}

TEST(IdCorrection, DualModeWeighsTheIdsOfTheDotSizesThatMakeALevel) {
  ColourFixture f({50, 50});
  // Three ID rows: one per dot size.
  f.idStrings = {'C', 'W', ':',  '1', 50,  50,  0xFE, 'C', 'W', ':',  '1',
                 60,  60,  0xFE, 'C', 'W', ':', '1',  70,  70,  0xFE, 0xFF};
  // Assigning new bytes can move the vector's storage and changes its length, so the span has to
  // be set again.
  f.idSpan = f.idStrings;
  // Dual mode asks for one more block before the curves, and this is its number.
  f.info->smbId = 801;
  IdCorrection* correction = nullptr;
  int32_t next = 0;
  ASSERT_EQ(IdCorrCreate(f.colour.get(), nullptr, &f.band, &next, &correction), kImgOk);
  const std::vector<uint8_t> map = {0xFF};
  ASSERT_EQ(IdCorrLoadBlock(correction, map, &next), kImgOk);
  const std::string data =
      "zzzz<ic_data><ink_num=2><id_row=3><id=0:50-50><id=1:50-50><id=2:50-50>"
      "<mode>mode & dual n1 n2 n3</mode></ic_data>";
  ASSERT_EQ(IdCorrLoadBlock(correction, Bytes(data), &next), kImgOk);
  ASSERT_EQ(next, 801);
  // Every level is as much small as large dot, of equal weight: its ID is (50 + 70) / 2.
  std::vector<uint8_t> levels = {0x2A, 0x03, 0, 0, 0xFB, 0x69, 0xF7, 0xDC, 0, 0, 0, 0, 0, 0, 0, 0,
                                 3,    0,    0, 1, 0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0};
  // The first and third entries are equal and the middle one is 0, so the middle ID row has no
  // part in the result.
  for (int i = 0; i < 256; ++i)
    levels.insert(levels.end(), {static_cast<uint8_t>(i), 0, static_cast<uint8_t>(i)});
  levels.insert(levels.end(), {0, 0, 0, 0, 1, 0, 1, 0, 1, 0});
  // 32 header bytes, 768 level bytes and 10 closing bytes already make 810.
  levels.resize(810);
  ASSERT_EQ(IdCorrLoadBlock(correction, levels, &next), kImgOk);
  ASSERT_EQ(next, 1077);
  ASSERT_EQ(IdCorrLoadBlock(correction, CorrectionBlock(), &next), kImgOk);
  // Rank (60 - 50 - 30 + 50) / 2 = 15.
  EXPECT_EQ(f.grid[0], 115);
  // The text gives no step or lowest value, so the defaults 2 and 30 enter the rank; channel 1
  // gets the same 15, 200 + 15.
  EXPECT_EQ(f.grid[1], 215);
  EXPECT_EQ(IdCorrDestroy(correction), kImgOk);
}

}  // namespace
}  // namespace korvane::imaging

namespace korvane::imaging {
namespace {

TEST(IdCorrection, AnOldSelectionTableNamesTheCorrectionBlockInATableOfItsOwn) {
  ColourFixture f({52, 47});
  f.colour->selectionVersion = 400;
  // The colour context has a band of its own, separate from f.band, and these values go with the
  // 720 x 720 row of the old table below.
  f.colour->band.screenMode = 1;
  f.colour->band.outBit = 2;
  f.colour->band.resolutionX = f.colour->band.resolutionY = 720;
  IdCorrection* correction = nullptr;
  int32_t next = 0;
  ASSERT_EQ(IdCorrCreate(f.colour.get(), nullptr, &f.band, &next, &correction), kImgOk);
  const std::vector<uint8_t> map = {0xFF};
  ASSERT_EQ(IdCorrLoadBlock(correction, map, &next), kImgOk);
  ASSERT_EQ(IdCorrLoadBlock(correction, Bytes(kSingleData), &next), kImgOk);
  ASSERT_EQ(next, 1900);  // the block base plus 900
  const std::string table =
      "//400\r\nold table\r\n2077 100 ED Plain 720 720 D0 0 2\r\n//\r\nNone ED\r\nPlain\r\nD0\r\nD0\r\n";
  ASSERT_EQ(IdCorrLoadBlock(correction, Bytes(table), &next), kImgOk);
  // The number is used as the table gives it, without adding the block base.
  EXPECT_EQ(next, 2077);
  ASSERT_EQ(IdCorrLoadBlock(correction, CorrectionBlock(), &next), kImgOk);
  // The same rank 11 for ID 52 as with the newer version: only the way to the block differs.
  EXPECT_EQ(f.grid[0], 111);
  EXPECT_EQ(IdCorrDestroy(correction), kImgOk);
}

}  // namespace
}  // namespace korvane::imaging
