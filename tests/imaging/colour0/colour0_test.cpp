#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/colour0/lut_tables.h"
#include "imaging/colour0/type0_context.h"
#include "imaging/common/engines.h"
#include "imaging/common/handles.h"
#include "pack_encoder.h"
#include "support/blocks.h"

namespace korvane::imaging {
namespace {

using test_support::ChunkedLut;
using test_support::Text;

const std::vector<uint8_t> kPoints = {0, 128, 255};
const std::vector<uint8_t> kEightInks = {1, 4, 2, 5, 3, 0, 7, 11};

// Channel c of node p (axis 1 slowest) of the test table: distinct, smooth enough to check.
uint8_t NodeValue(int p, int c) {
  return static_cast<uint8_t>((p * 7 + c * 29) % 256);
}

std::string SelectionFor(int lut, const std::string& clut1 = "-1", const std::string& clutGamma = "-1") {
  return "//510\n// test\n"
         "lut c1 c2 cg corr cSMB-ID mSMB-ID ht screen media h v doc mode OUT_BIT\n" +
         std::to_string(lut) + " " + clut1 + " -1 " + clutGamma +
         " 0 801 802 100 ED Plain 720 720 D4 0 2 0 0 0 0 0 0 0 0 0 0 0\n" + std::to_string(lut + 1) +
         " -1 -1 -1 0 801 802 100 ED Plain 720 720 D2 0 2 0 0 0 0 0 0 0 0 0 0 0\n" + std::to_string(lut + 2) +
         " -1 -1 -1 0 801 802 100 ED Plain 720 720 D0 0 2 0 0 0 0 0 0 0 0 0 0 0\n" +
         "//\nNone ED\nPlain\nD0 D1 D2 D3 D4 D5 D6\nD0\n1 40\n";
}

ChunkedLut RgbTable(int lutType = 3) {
  ChunkedLut lut;
  lut.AddPair("cdbg", 100, 100);
  lut.AddGamma(150);
  lut.AddClut(3, 8, lutType, kPoints, kEightInks, NodeValue);
  return lut;
}

struct Engine {
  explicit Engine(int32_t pixelLayout, int32_t documentType = kDocumentType4) {
    create.documentType = documentType;
    create.resources = &directory;
    band.screenMode = 1;
    band.pixelLayout = pixelLayout;
    band.inkSystem = pixelLayout == kLayoutGray ? kInkOneBlack : kInkEightInks;
    band.resolutionX = band.resolutionY = 720;
    band.outBit = 2;
  }
  ~Engine() { EXPECT_EQ(Clr0Destroy(context), kImgOk); }
  int Create() {
    int32_t first = -5;
    const int r = Clr0Create(&create, &band, 0, &first, &context);
    EXPECT_EQ(first, 0);
    return r;
  }
  int Load(const std::vector<uint8_t>& block, int32_t& next) { return Clr0LoadBlock(context, block, &next); }
  const ColourInfoRecord& info() { return *Clr0GetInfo(context); }
  Type0ColourContext& type0() { return *static_cast<Type0ColourContext*>(context); }

  EngineCreateRecord create{};
  BandRecord band{};
  ResourceDirectory directory{};
  void* context = nullptr;
};

TEST(ColourType0, RgbTableWithNeutralSettingsIsPublishedUnchanged) {
  Engine engine(kLayoutXrgb4);
  ASSERT_EQ(engine.Create(), kImgOk);
  int32_t next = 0;
  ASSERT_EQ(engine.Load(Text(SelectionFor(1000, "7")), next), kImgOk);
  EXPECT_EQ(next, 1000);  // no clut switch: the clut-1 column is ignored
  ASSERT_EQ(engine.Load(RgbTable().Bytes(), next), kImgOk);
  EXPECT_EQ(next, kNoMoreBlocks);

  const ColourInfoRecord& info = engine.info();
  EXPECT_EQ(info.channels, 8);
  EXPECT_EQ(info.lutType, 3);
  EXPECT_EQ(info.colourFlag, 1);
  EXPECT_EQ(info.mainLutNumber, 1000);
  EXPECT_EQ(info.firstHalftoneBlock, 100);
  EXPECT_EQ(info.smbId, 801);
  EXPECT_EQ(info.channelCodes[5], 0);
  EXPECT_EQ(info.channelCodes[8], 0xFF);
  EXPECT_EQ(info.gridCounts[3], 1);
  EXPECT_EQ(engine.type0().blackChannel, 5);
  for (int p = 0; p < 27; ++p) {
    for (int c = 0; c < 8; ++c) ASSERT_EQ(info.gridData[p * 8 + c], NodeValue(p, c)) << p << " " << c;
  }
  // The gray ramp reads the black channel along the diagonal: nodes 0, 13 and 26 at 0, 128, 255.
  EXPECT_EQ(info.grayRamp[0], NodeValue(0, 5));
  EXPECT_EQ(info.grayRamp[128], NodeValue(13, 5));
  EXPECT_EQ(info.grayRamp[255], NodeValue(26, 5));
  EXPECT_EQ(info.grayRamp[64], (64 * NodeValue(0, 5) + 64 * NodeValue(13, 5)) / 128);
}

TEST(ColourType0, GrayPageConvertsTheDiagonalFromTheMonoTable) {
  Engine engine(kLayoutGray);
  ASSERT_EQ(engine.Create(), kImgOk);
  int32_t next = 0;
  ASSERT_EQ(engine.Load(Text(SelectionFor(1000)), next), kImgOk);
  EXPECT_EQ(next, 1002);  // the default document type D0
  ChunkedLut lut = RgbTable();
  lut.AddMono({255, 100, 0});
  ASSERT_EQ(engine.Load(lut.Bytes(), next), kImgOk);
  const ColourInfoRecord& info = engine.info();
  EXPECT_EQ(info.colourFlag, 0);
  EXPECT_EQ(info.smbId, 802);  // the mono column
  for (int c = 0; c < 8; ++c) EXPECT_EQ(info.gridData[13 * 8 + c], c == 5 ? 100 : 0) << c;
  EXPECT_EQ(info.grayRamp[0], 255);
  EXPECT_EQ(info.grayRamp[128], 100);
  EXPECT_EQ(info.grayRamp[64], (64 * 255 + 64 * 100) / 128);
  EXPECT_EQ(info.grayRamp[254], 1);  // interpolates to 0, but only white may be 0
  EXPECT_EQ(info.grayRamp[255], 0);
}

TEST(ColourType0, DocumentType2InColourNeedsTheColourGrayTable) {
  Engine engine(kLayoutXrgb4, kDocumentType2);
  ASSERT_EQ(engine.Create(), kImgOk);
  int32_t next = 0;
  ASSERT_EQ(engine.Load(Text(SelectionFor(1000)), next), kImgOk);
  EXPECT_EQ(next, 1000);  // document type 2 matches document index 4
  EXPECT_EQ(engine.Load(RgbTable().Bytes(), next), kImgBadData);
}

TEST(ColourType0, NoMatchingRowFailsTheLoad) {
  Engine engine(kLayoutXrgb4);
  engine.create.mediaCode = 3;
  ASSERT_EQ(engine.Create(), kImgOk);
  int32_t next = 0;
  EXPECT_EQ(engine.Load(Text(SelectionFor(1000)), next), kImgBadData);
}

TEST(ColourType0, TheClutSwitchAsksForThePreConversionFirst) {
  Engine engine(kLayoutXrgb4);
  const uint8_t on = 1;
  engine.directory.count = 1;
  engine.directory.entries[0] = {kResClutSwitch, &on};
  ASSERT_EQ(engine.Create(), kImgOk);
  int32_t next = 0;
  ASSERT_EQ(engine.Load(Text(SelectionFor(1000, "7")), next), kImgOk);
  EXPECT_EQ(next, 47);  // clut-1 plus clut offset 1
  // An identity pre-conversion leaves the table as it was.
  ChunkedLut clut;
  clut.AddClut(3, 3, 1, {0, 255}, {1, 2, 3},
               [](int p, int c) { return static_cast<uint8_t>((p >> (2 - c) & 1) * 255); });
  ASSERT_EQ(engine.Load(clut.Bytes(), next), kImgOk);
  EXPECT_EQ(next, 1000);
  ASSERT_EQ(engine.Load(RgbTable().Bytes(), next), kImgOk);
  for (int p = 0; p < 27; ++p) ASSERT_EQ(engine.info().gridData[p * 8], NodeValue(p, 0)) << p;
}

TEST(ColourType0, GainScalesEveryGridByteRoundingHalfUp) {
  for (const int32_t gain : {512, 1024}) {
    Engine engine(kLayoutXrgb4);
    engine.directory.count = 1;
    engine.directory.entries[0] = {kResGain, &gain};
    ASSERT_EQ(engine.Create(), kImgOk);
    int32_t next = 0;
    ASSERT_EQ(engine.Load(Text(SelectionFor(1000)), next), kImgOk);
    ASSERT_EQ(engine.Load(RgbTable().Bytes(), next), kImgOk);
    for (int p = 0; p < 27; ++p) {
      const int v = NodeValue(p, 3);
      ASSERT_EQ(engine.info().gridData[p * 8 + 3], gain == 512 ? (v + 1) / 2 : v) << p;
    }
  }
}

TEST(ColourType0, ShortOrMalformedTablesAreRefused) {
  const std::vector<uint8_t> good = RgbTable().Bytes();
  ChunkedLut badPoints;
  badPoints.AddClut(3, 8, 3, {0, 200, 128}, kEightInks, NodeValue);
  ChunkedLut tooManyInks;
  tooManyInks.AddClut(3, 17, 3, kPoints, std::vector<uint8_t>(17, 1), NodeValue);
  std::vector<std::vector<uint8_t>> blocks = {badPoints.Bytes(), tooManyInks.Bytes(), {'R', 'K'}};
  // A table cut short at any byte is refused.
  for (size_t cut = 0; cut < good.size(); ++cut) blocks.emplace_back(good.begin(), good.begin() + cut);
  for (const auto& block : blocks) {
    Engine engine(kLayoutXrgb4);
    ASSERT_EQ(engine.Create(), kImgOk);
    int32_t next = 0;
    ASSERT_EQ(engine.Load(Text(SelectionFor(1000)), next), kImgOk);
    EXPECT_EQ(engine.Load(block, next), kImgBadData) << block.size();
  }
}

TEST(Interpolation, TetrahedraFollowTheOrderOfTheFractions) {
  // Inputs on a grid point reproduce it; equal fractions run along the cube's diagonal.
  ColourInfoRecord info{};
  std::vector<uint8_t> grid(27 * 8);
  for (int p = 0; p < 27; ++p) {
    for (int c = 0; c < 8; ++c) grid[p * 8 + c] = NodeValue(p, c);
  }
  info.gridData = grid.data();
  info.channels = 8;
  for (int a = 0; a < 3; ++a) {
    info.gridCounts[a] = 3;
    std::copy(kPoints.begin(), kPoints.end(), info.axisPoints[a]);
  }
  info.gridCounts[3] = 1;
  Type0ColourContext context{};
  context.info = &info;
  context.layout = {4, {1, 2, 3}};
  uint8_t out[8];
  const uint8_t onPoint[4] = {0, 128, 255, 0};  // node (1, 2, 0) = 15
  Clr0Interpolate3(context, 1, onPoint, out);
  for (int c = 0; c < 8; ++c) EXPECT_EQ(out[c], NodeValue(15, c));
  const uint8_t diagonal[4] = {0, 32, 32, 32};  // a quarter of the way from node 0 to node 13
  Clr0Interpolate3(context, 1, diagonal, out);
  for (int c = 0; c < 8; ++c) EXPECT_EQ(out[c], (96 * NodeValue(0, c) + 32 * NodeValue(13, c)) / 128);
  // f1 = 64 > f2 = 32 > f3 = 0: corners 0, (a1,b0,c0) = 9, (a1,b1,c0) = 12.
  const uint8_t ordered[4] = {0, 64, 32, 0};
  Clr0Interpolate3(context, 1, ordered, out);
  for (int c = 0; c < 8; ++c) {
    EXPECT_EQ(out[c], (64 * NodeValue(0, c) + 32 * NodeValue(9, c) + 32 * NodeValue(12, c)) / 128);
  }

  const Tetrahedron t = ChooseTetrahedron(5, 9, 7, 10);  // f2 >= f3 > f1
  EXPECT_EQ(t.corner[1], 2);
  EXPECT_EQ(t.corner[2], 3);
  EXPECT_EQ(t.weight[0] + t.weight[1] + t.weight[2] + t.weight[3], 10);
}

TEST(Interpolation, FourInputsAreLinearOnTheLastAxis) {
  ColourInfoRecord info{};
  std::vector<uint8_t> grid(16 * 4);
  for (int p = 0; p < 16; ++p) {
    for (int c = 0; c < 4; ++c) grid[p * 4 + c] = static_cast<uint8_t>(p * 16 + c);
  }
  info.gridData = grid.data();
  info.channels = 4;
  for (int a = 0; a < 4; ++a) {
    info.gridCounts[a] = 2;
    info.axisPoints[a][0] = 0;
    info.axisPoints[a][1] = 255;
  }
  uint8_t out[4];
  Clr0Interpolate4(info, 0, 0, 0, 51, out);  // a fifth of the way from node 0 to node 1
  for (int c = 0; c < 4; ++c) EXPECT_EQ(out[c], (51 * 255 * (16 + c) + 204 * 255 * c) / (255 * 255));
}

}  // namespace
}  // namespace korvane::imaging

namespace korvane::imaging {
namespace {

TEST(ColourHandle, PackedBlocksLoadThroughTheHandle) {
  EngineCreateRecord create{};
  create.documentType = kDocumentType4;
  const uint8_t on = 1;
  ResourceDirectory directory{1, {{kResClutSwitch, &on}}};
  create.resources = &directory;
  BandRecord band{};
  band.screenMode = 1;
  band.pixelLayout = kLayoutXrgb4;
  band.inkSystem = kInkEightInks;
  band.resolutionX = band.resolutionY = 720;
  band.outBit = 2;
  ColourHandle* handle = nullptr;
  int32_t first = -5;
  ASSERT_EQ(ImgColourCreate(&create, &band, 0, &first, &handle), kImgOk);
  EXPECT_EQ(first, 0);
  int32_t next = 0;
  // The row has no clut-1 block: the switch adds no offset to the -1.
  ASSERT_EQ(ImgColourLoadPacked(handle, PackBlock(Text(SelectionFor(1000))), &next), kImgOk);
  EXPECT_EQ(next, 1000);
  ASSERT_EQ(ImgColourLoadPacked(handle, PackBlock(RgbTable().Bytes()), &next), kImgOk);
  EXPECT_EQ(next, kNoMoreBlocks);
  ColourResult* result = ImgColourGetInfo(handle);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->kind, kColourType0);
  const auto* info = static_cast<const ColourInfoRecord*>(result->info);
  EXPECT_EQ(info->channels, 8);
  EXPECT_EQ(info->gridData[26 * 8 + 7], NodeValue(26, 7));
  EXPECT_EQ(ImgColourSetAxisScale(result, 0.95f, 0.95f, 0.95f, 0.95f), kImgOk);
  EXPECT_EQ(info->axisScales[2], 0.95f);
  EXPECT_EQ(ImgColourDestroy(handle), kImgOk);
}

TEST(ColourHandle, DocumentType7AsksForColourType7) {
  EngineCreateRecord create{};
  create.documentType = kDocumentTypeType7;
  BandRecord band{};
  ColourHandle* handle = nullptr;
  int32_t first = 0;
  // Without a tone-slider record colour type 7 refuses, and no handle is left behind.
  EXPECT_NE(ImgColourCreate(&create, &band, 0, &first, &handle), kImgOk);
  EXPECT_EQ(handle, nullptr);
}

}  // namespace
}  // namespace korvane::imaging

namespace korvane::imaging {
namespace {

TEST(ColourType0, DocumentDensityMovesTheStrongestComponent) {
  Engine engine(kLayoutXrgb4, kDocumentType2);
  ASSERT_EQ(engine.Create(), kImgOk);
  int32_t next = 0;
  ASSERT_EQ(engine.Load(Text(SelectionFor(1000)), next), kImgOk);
  ChunkedLut lut = RgbTable();
  lut.Add("dncn", {50, 0, 0, 0});
  std::vector<uint8_t> grayRows = {0, 0, 0, 0};  // chunk bytes 4 to 7: the table starts at 8
  for (int i = 0; i < 3 * 8; ++i) grayRows.push_back(static_cast<uint8_t>(200 + i));
  lut.Add("cgry", grayRows);
  ASSERT_EQ(engine.Load(lut.Bytes(), next), kImgOk);
  const uint8_t* grid = engine.info().gridData;
  // Node (0, 255, 255): inverted (255, 0, 0), x strongest: x -= 255 x 50 / 100, so the node reads
  // the old table at (127, 255, 255): f1 = 127, f2 = f3 = 128 of R = 128, weights 1 on node
  // (0, 2, 2) = 8 and 127 on node (1, 2, 2) = 17.
  for (int c = 0; c < 8; ++c) {
    EXPECT_EQ(grid[8 * 8 + c], (NodeValue(8, c) + 127 * NodeValue(17, c)) / 128) << c;
  }
  // Gray nodes take their row of the colour gray table; a node with two equal strongest
  // components is left alone by the density step.
  for (int c = 0; c < 8; ++c) EXPECT_EQ(grid[13 * 8 + c], 208 + c) << c;
  for (int c = 0; c < 8; ++c) EXPECT_EQ(grid[2 * 8 + c], NodeValue(2, c)) << c;
}

}  // namespace
}  // namespace korvane::imaging

namespace korvane::imaging {
namespace {

std::vector<uint8_t> Le16s(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (const int v : values) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  }
  return out;
}

TEST(ColourType0, GammaMatrixPreConversionMixesTheChannels) {
  // Matrix 1 = 4 x identity and matrix 2 = a red-blue swap give M = the swap at 4096 per 1.0;
  // with both gammas 1.0 a node (r, g, b) then reads the old table at (b, g, r).
  Engine engine(kLayoutXrgb4);
  const int32_t gamma = 100;
  engine.directory.count = 1;
  engine.directory.entries[0] = {kResGamma, &gamma};
  ASSERT_EQ(engine.Create(), kImgOk);
  int32_t next = 0;
  ASSERT_EQ(engine.Load(Text(SelectionFor(1000, "-1", "5")), next), kImgOk);
  EXPECT_EQ(next, 5);
  ChunkedLut clutGamma;
  clutGamma.Add("clut", Le16s({0, 0, 4096, 0, 4096, 0, 4096, 0, 0}));
  clutGamma.Add("gama", {100});
  ASSERT_EQ(engine.Load(clutGamma.Bytes(), next), kImgOk);
  EXPECT_EQ(next, 1000);
  ChunkedLut lut;
  lut.AddPair("cdbg", 100, 100);
  lut.AddGamma(100);
  lut.Add("cspc", Le16s({16384, 0, 0, 0, 16384, 0, 0, 0, 16384}));
  lut.AddClut(3, 8, 3, kPoints, kEightInks, NodeValue);
  ASSERT_EQ(engine.Load(lut.Bytes(), next), kImgOk);
  const uint8_t* grid = engine.info().gridData;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      for (int k = 0; k < 3; ++k) {
        const int node = (i * 3 + j) * 3 + k;
        // The first and the last node are left out of the adjustment and keep their own values.
        const int from = node == 0 || node == 26 ? node : (k * 3 + j) * 3 + i;
        for (int c = 0; c < 8; ++c) ASSERT_EQ(grid[node * 8 + c], NodeValue(from, c)) << node << " " << c;
      }
    }
  }
}

// Each chunk holds what its tag needs and no more: a gamma chunk is its tag and one 16-bit value
// (6 bytes), a chroma chunk its tag and one byte (5), a hue chunk its tag and three bytes (7). As
// the table's last chunk each is taken whole; one byte less is a chunk cut short and refused.
TEST(ColourType0, EachChunkIsMeasuredByItsOwnTag) {
  struct Case {
    char tag[5];
    std::vector<uint8_t> body;
  };
  const Case cases[] = {{"gama", {0xB4, 0x00}}, {"chcn", {0xF6}}, {"hucn", {7, 0xFB, 3}}};
  for (const Case& c : cases) {
    for (const bool whole : {true, false}) {
      SCOPED_TRACE(::testing::Message() << c.tag << (whole ? " whole" : " cut by one byte"));
      Engine engine(kLayoutXrgb4);
      ASSERT_EQ(engine.Create(), kImgOk);
      int32_t next = 0;
      ASSERT_EQ(engine.Load(Text(SelectionFor(1000, "7")), next), kImgOk);
      ChunkedLut lut;
      lut.AddPair("cdbg", 100, 100);
      lut.AddClut(3, 8, 3, kPoints, kEightInks, NodeValue);
      std::vector<uint8_t> body = c.body;
      if (!whole) body.pop_back();
      lut.Add(c.tag, body);  // the last chunk: the block ends with it
      const std::vector<uint8_t> bytes = lut.Bytes();
      if (!whole) {
        EXPECT_EQ(engine.Load(bytes, next), kImgBadData);
        continue;
      }
      ASSERT_EQ(engine.Load(bytes, next), kImgOk);
      const Type0ColourContext& t = engine.type0();
      if (c.body.size() == 2) {
        EXPECT_EQ(t.gamma, 180);
      } else if (c.body.size() == 1) {
        EXPECT_EQ(t.chroma, -10);
      } else {
        EXPECT_EQ(t.hue[0], 7);
        EXPECT_EQ(t.hue[1], -5);
        EXPECT_EQ(t.hue[2], 3);
      }
    }
  }
}

TEST(ColourType0, ClutGammaBlockNeedsBothChunks) {
  Engine engine(kLayoutXrgb4);
  ASSERT_EQ(engine.Create(), kImgOk);
  int32_t next = 0;
  ASSERT_EQ(engine.Load(Text(SelectionFor(1000, "-1", "5")), next), kImgOk);
  ChunkedLut onlyMatrix;
  onlyMatrix.Add("clut", Le16s({4096, 0, 0, 0, 4096, 0, 0, 0, 4096}));
  EXPECT_EQ(engine.Load(onlyMatrix.Bytes(), next), kImgBadData);
}

// A fixed-header table of two points per axis and four inks, gray map and all.
std::vector<uint8_t> FixedLut(int lutType) {
  std::vector<uint8_t> lut(76, 0);
  lut[0] = 'R';
  lut[1] = 'K';
  lut[14] = ' ';
  lut[15] = '1';
  lut[24] = static_cast<uint8_t>(lutType);
  lut[48] = 0;  // density at black 120, big-endian
  lut[49] = 120;
  lut[50] = 0;
  lut[51] = 100;
  lut[64] = 0x01;  // the first header value 258
  lut[65] = 0x02;
  lut[72] = lut[73] = lut[74] = 2;
  lut[75] = 4;
  for (int axis = 0; axis < 3; ++axis) {
    lut.push_back(0);
    lut.push_back(255);
  }
  for (int p = 0; p < 8; ++p) {
    for (int c = 0; c < 4; ++c) lut.push_back(static_cast<uint8_t>(p * 30 + c));
  }
  lut.push_back(250);  // mono table
  lut.push_back(0);
  return lut;
}

TEST(ColourType0, FixedHeaderTables) {
  Engine engine(kLayoutGray);
  ASSERT_EQ(engine.Create(), kImgOk);
  int32_t next = 0;
  ASSERT_EQ(engine.Load(Text(SelectionFor(1000)), next), kImgOk);
  ASSERT_EQ(engine.Load(FixedLut(2), next), kImgOk);
  const ColourInfoRecord& info = engine.info();
  EXPECT_EQ(info.lutType, 1);  // a stored 2 reads as 1
  EXPECT_EQ(info.densityBlack, 120);
  EXPECT_EQ(info.densityWhite, 100);
  EXPECT_EQ(info.headerValues[0], 258);
  EXPECT_EQ(info.encoding[0], -1);
  EXPECT_EQ(info.channelCodes[0], 0);  // the fixed header carries no codes
  EXPECT_EQ(engine.type0().blackChannel, 3);
  // Gray page: the diagonal's ends take the mono table in black and nothing else.
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(info.gridData[c], c == 3 ? 250 : 0);
    EXPECT_EQ(info.gridData[7 * 4 + c], 0);
    EXPECT_EQ(info.gridData[1 * 4 + c], 30 + c);
  }
  EXPECT_EQ(info.grayRamp[0], 250);
  EXPECT_EQ(info.grayRamp[254], 1);

  std::vector<uint8_t> cut = FixedLut(2);
  cut.pop_back();
  cut.pop_back();
  Engine shortBlock(kLayoutGray);
  ASSERT_EQ(shortBlock.Create(), kImgOk);
  ASSERT_EQ(shortBlock.Load(Text(SelectionFor(1000)), next), kImgOk);
  EXPECT_EQ(shortBlock.Load(cut, next), kImgBadData);  // the mono table is missing
}

}  // namespace
}  // namespace korvane::imaging

namespace korvane::imaging {
namespace {

// Damaged tables may load or be refused, but are never read outside their bytes. Only the
// sanitizers can fail this probe, and its name says so.
TEST(ColourType0, SanitizerProbeDamagedTablesAreNeverReadOutsideTheirBytes) {
  ChunkedLut lut = RgbTable();
  lut.AddMono({255, 100, 0});
  lut.Add("egry", {0, 2, 0, 3, 150, 0, 8, 0, 0, 0, 1, 5, 0, 128, 255, 0, 0, 10, 0, 20, 0});
  const std::vector<uint8_t> good = lut.Bytes();
  for (const int32_t layout : {kLayoutXrgb4, kLayoutGray}) {
    for (size_t at = 0; at < good.size(); ++at) {
      for (const uint8_t value : {uint8_t{0}, uint8_t{0xFF}, uint8_t{3}}) {
        std::vector<uint8_t> block = good;
        block[at] = value;
        Engine engine(layout);
        ASSERT_EQ(engine.Create(), kImgOk);
        int32_t next = 0;
        ASSERT_EQ(engine.Load(Text(SelectionFor(1000)), next), kImgOk);
        const int r = engine.Load(block, next);
        EXPECT_TRUE(r == kImgOk || r == kImgBadData || r == kImgStepFailed || r == kImgLockFailed)
            << at << " " << r;
      }
    }
  }
}

}  // namespace
}  // namespace korvane::imaging

namespace korvane::imaging {
namespace {

// The gray curve's brightness table worked the long way, from the rule for a brightness b > 0:
// H = 10000 / (100 - b), n = 256 (300 - H) / (2 H), J = 65536 H / (3 (n - 256)^2); T[j] = H j / 100
// below n and (j - 256)^3 J / 6553600 + 256 from n on, every division truncating toward zero, then
// clamped to 0..255; then entries 1 to 253 in turn become the mean of the entry before (already
// smoothed), themselves and the entry after, truncated. Entries 0, 254 and 255 stay.
std::vector<int> BrightnessTable(int b) {
  const int h = 10000 / (100 - b);
  const int n = 256 * (300 - h) / (2 * h);
  const int64_t j3 = int64_t{65536} * h / (3 * (n - 256) * (n - 256));
  std::vector<int> t(256);
  for (int j = 0; j < 256; ++j) {
    const int64_t cube = int64_t{j - 256} * (j - 256) * (j - 256);
    const int64_t v = j < n ? int64_t{h} * j / 100 : cube * j3 / 6553600 + 256;
    t[j] = static_cast<int>(std::clamp<int64_t>(v, 0, 255));
  }
  for (int i = 1; i <= 253; ++i) t[i] = (t[i - 1] + t[i] + t[i + 1]) / 3;
  return t;
}

// A curve value read again at the adjusted level v, between the stored levels lo < v <= hi.
int32_t ReadAgain(int v, int lo, int hi, int valueLo, int valueHi) {
  const double d = hi - lo;
  return static_cast<int32_t>((hi - v) / d * valueLo + (v - lo) / d * valueHi);
}

TEST(ColourType0, TheGrayCurveFollowsTheBrightnessOfTheTable) {
  // Brightness 20: H = 125, n = 179, J = 460, so below 179 T[j] = 1.25 j truncated: T[64..66] =
  // 80, 81, 82 and T[127..129] = 158, 160, 161. The smoothing takes level 128 to
  // (158 + 160 + 161) / 3 = 479 / 3 = 159 (its left neighbour 127 smoothed to (156 + 158 + 160) / 3
  // = 158, no change there). Level 66 shows that the smoothing runs: its left neighbour 65 is
  // already 80 (not 81), so (80 + 82 + 83) / 3 = 245 / 3 = 81, where the unsmoothed neighbours would
  // give (81 + 82 + 83) / 3 = 82. The table's gamma is the job's, 1.5, so no gamma change enters.
  const std::vector<int> t = BrightnessTable(20);
  ASSERT_EQ(t[128], 159);
  ASSERT_EQ(t[65], 80);
  ASSERT_EQ(t[66], 81);
  // Each adjusted level is read again between the stored levels around it:
  // 81 between 66 and 128: (128 - 81) / 62 x 500 + (81 - 66) / 62 x 1000 = 379.03 + 241.94 = 620.97;
  // 159 between 128 and 255: (255 - 159) / 127 x 1000 + (159 - 128) / 127 x 4000 = 755.91 + 976.38
  // = 1732.28. The first and the last level are not adjusted.
  ASSERT_EQ(ReadAgain(t[66], 66, 128, 500, 1000), 620);
  ASSERT_EQ(ReadAgain(t[128], 128, 255, 1000, 4000), 1732);

  Engine engine(kLayoutXrgb4, kDocumentType5);
  engine.create.brightness = 20;
  ASSERT_EQ(engine.Create(), kImgOk);
  std::string selection = SelectionFor(1000);
  selection.replace(selection.find("D4 0 2"), 2, "D5");
  int32_t next = 0;
  ASSERT_EQ(engine.Load(Text(selection), next), kImgOk);
  ASSERT_EQ(next, 1000);
  ChunkedLut lut = RgbTable();
  // One channel, levels 0, 66, 128, 255 with values 0, 500, 1000, 4000, made for gamma 1.5.
  lut.Add("egry",
          {0, 1, 0, 4, 150, 0, 8, 0, 0, 0, 0, 0, 66, 128, 255, 0, 0, 0xF4, 0x01, 0xE8, 0x03, 0xA0, 0x0F});
  ASSERT_EQ(engine.Load(lut.Bytes(), next), kImgOk);
  const GrayCurveRecord* curve = engine.info().grayCurve;
  ASSERT_NE(curve, nullptr);
  ASSERT_EQ(curve->levelCount, 4);
  EXPECT_EQ(curve->values[0], 0);
  EXPECT_EQ(curve->values[1], 620);
  EXPECT_EQ(curve->values[2], 1732);
  EXPECT_EQ(curve->values[3], 4000);
}

TEST(ColourType0, DensityOffsetsReleaseTheGrayCurve) {
  Engine engine(kLayoutXrgb4, kDocumentType5);
  engine.create.densityOffset[0] = 5;
  ASSERT_EQ(engine.Create(), kImgOk);
  std::string selection = SelectionFor(1000);
  selection.replace(selection.find("D4 0 2"), 2, "D5");
  int32_t next = 0;
  ASSERT_EQ(engine.Load(Text(selection), next), kImgOk);
  ChunkedLut lut = RgbTable();
  lut.Add("egry", {0, 1, 0, 3, 150, 0, 8, 0, 0, 0, 0, 0, 128, 255, 0, 0, 0xE8, 0x03, 0xA0, 0x0F});
  ASSERT_EQ(engine.Load(lut.Bytes(), next), kImgOk);
  EXPECT_EQ(engine.info().grayCurve, nullptr);
}

}  // namespace
}  // namespace korvane::imaging
