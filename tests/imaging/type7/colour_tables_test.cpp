// Colour type 7's readers and transforms, each on a small hand-made block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "job_fixture.h"

namespace korvane::imaging::test {
namespace {

ByteSpan TextSpan(const std::string& s) {
  return ByteSpan(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

std::unique_ptr<Type7ColourContext> Context() {
  auto c = std::make_unique<Type7ColourContext>();
  c->band.screenMode = 3;
  c->band.outBit = 2;
  c->band.resolutionX = c->band.resolutionY = 720;
  c->band.inkSystem = 9;
  c->documentType = 7;
  return c;
}

std::string Table(const std::string& version, const std::string& rows,
                  const std::string& media = "0 plain glossy") {
  return "title\n//" + version +
         "\nskipped\nHalftone DocType media subType H-RES V-RES OUT_BIT ink_set CMM-ID INK-ID SMB-ID\n" +
         rows + "//\nS0 S1 S2 Dither\n" + media + "\nD0 D1 D2 D3 D4 D5 D6 Mono\n";
}

TEST(SelectionTable, VersionRowsMediaAndComments) {
  const std::string row = "Dither Mono plain 0 720 720 2 K8 12 13 14\n";
  auto c = Context();
  EXPECT_EQ(Clr7ReadSelectionTable(TextSpan(Table("499 draft", row)), *c), kImgBadData);
  EXPECT_EQ(Clr7ReadSelectionTable(TextSpan(Table("500 draft", row)), *c), 0);
  EXPECT_EQ(c->selectionVersion, 500);
  EXPECT_EQ(c->cmmId, 12);
  EXPECT_STREQ(c->inkSetName, "K8");

  // A row without a profile is taken only until a later one names one.
  c = Context();
  ASSERT_EQ(Clr7ReadSelectionTable(TextSpan(Table("600",
                                                  "Dither Mono plain 0 720 720 2 A 0 5 6\n"
                                                  "Dither Mono plain 0 720 720 2 B 12 7 8\n")),
                                   *c),
            0);
  EXPECT_EQ(c->cmmId, 12);
  EXPECT_EQ(c->smbId, 8);
  EXPECT_STREQ(c->inkSetName, "B");

  // Media names count from the line's base number.
  c = Context();
  c->mediaCode = 101;
  EXPECT_EQ(Clr7ReadSelectionTable(
                TextSpan(Table("600", "Dither Mono glossy 0 720 720 2 K8 3 4 5\n", "100 plain glossy")), *c),
            0);
  EXPECT_EQ(c->cmmId, 3);

  // An "@" ends a line's text and the next line goes on in its place.
  c = Context();
  EXPECT_EQ(Clr7ReadSelectionTable(
                TextSpan(Table("600", "Dither Mono plain @ comment\n 0 720 720 2 K8 9 4 5\n")), *c),
            0);
  EXPECT_EQ(c->cmmId, 9);

  // No matching row, a name outside its list, or a number that is no number.
  for (const std::string bad :
       {"Dither Mono plain 0 720 360 2 K8 9 4 5\n", "Dither Mono matte 0 720 720 2 K8 9 4 5\n",
        "Dither Mono plain 0 720 720 2 K8 9x 4 5\n"}) {
    c = Context();
    EXPECT_EQ(Clr7ReadSelectionTable(TextSpan(Table("600", bad)), *c), kImgBadData) << bad;
  }
}

uint16_t Ramp(int32_t r, int32_t c) {
  return static_cast<uint16_t>(100 * r + c);
}

TEST(Profile, ChunksAreCheckedAndStored) {
  Type7ColourInfoRecord r{};
  Bytes none;
  none.data.resize(24);
  EXPECT_EQ(Clr7ReadProfile(none.span(), r), 0);
  EXPECT_EQ(r.channelCount, 0);

  Bytes p = Profile(Ramp);
  ASSERT_EQ(Clr7ReadProfile(p.span(), r), 0);
  EXPECT_EQ(r.channelCount, 8);
  EXPECT_EQ(r.rowCount, 256);
  EXPECT_EQ(r.fullScale, 4080);
  EXPECT_EQ(r.inkTable[1 * 8 + 0], Ramp(1, 0));
  EXPECT_EQ(r.inkTable[255 * 8 + 7], Ramp(255, 7));
  EXPECT_EQ(r.inkDescription[kInkLimitIndex], 32767);

  // A full-scale index past the four scales, and a table cut short at any of its last bytes.
  Bytes bad = Profile(Ramp);
  const size_t abwp = bad.data[36] | bad.data[37] << 8;  // the second directory entry
  bad.data[abwp + 12] = 4;
  EXPECT_EQ(Clr7ReadProfile(bad.span(), r), kImgBadData);
  for (size_t cut : {size_t{1}, size_t{2}, size_t{4095}}) {
    Bytes shortened = Profile(Ramp);
    shortened.data.resize(shortened.data.size() - cut);
    EXPECT_EQ(Clr7ReadProfile(shortened.span(), r), kImgBadData) << cut;
  }
}

TEST(Gain, KeepsOrScalesAndCaps) {
  uint16_t values[4] = {0, 1000, 40000, 65535};
  Clr7ApplyGain(4, 1024, values);
  EXPECT_EQ(values[1], 1000);
  EXPECT_EQ(values[3], 65535);
  Clr7ApplyGain(4, 2048, values);
  EXPECT_EQ(values[0], 0);
  EXPECT_EQ(values[1], 2000);
  EXPECT_EQ(values[2], 65280);
  EXPECT_EQ(values[3], 65280);
}

TEST(Sliders, RangesAreChecked) {
  const ToneSliderRecord ok{75, 0, 1, 25, -25, 0, 0, -50, 1};
  EXPECT_EQ(Clr7CheckSliders(ok), 0);
  for (ToneSliderRecord bad :
       {ToneSliderRecord{60, 46, 1, 0, 0, 0, 0, 0, 0}, ToneSliderRecord{0, 0, 0, 0, 0, 0, 0, 0, 0},
        ToneSliderRecord{0, 0, 1, 0, 0, 0, 0, 1, 0}, ToneSliderRecord{0, 0, 1, 0, 26, 0, 0, 0, 0},
        ToneSliderRecord{0, 0, 1, 0, 0, 0, 0, 0, 2}, ToneSliderRecord{65536, 65536, 1, 0, 0, 0, 0, 0, 0}}) {
    EXPECT_EQ(Clr7CheckSliders(bad), kImgUnsupported) << bad.balanceA << " " << bad.floor;
  }
  // Refused at create, and nothing is left behind.
  JobSetup setup;
  setup.sliders.floor = 1;
  Job job(setup);
  int32_t next = 0;
  EXPECT_EQ(job.CreateColour(next), kImgUnsupported);
}

// A context whose profile has been read, ready for the tone work.
std::unique_ptr<Type7ColourContext> Loaded(const std::function<uint16_t(int32_t, int32_t)>& ink,
                                           int32_t limit = 32767) {
  auto c = Context();
  c->sliders = {0, 0, 1, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(Clr7ReadProfile(Profile(ink, limit).span(), c->info), 0);
  return c;
}

TEST(Tones, NeutralSlidersLeaveTheTableAndTheScaleSliderResamplesIt) {
  auto c = Loaded(Ramp);
  ASSERT_EQ(Clr7AdjustTones(*c), 0);
  for (int32_t r = 0; r < 256; ++r) ASSERT_EQ(c->info.inkTable[8 * r + 3], Ramp(r, 3));

  c = Loaded([](int32_t r, int32_t) { return static_cast<uint16_t>(100 * r); });
  c->sliders.fixedScale = 1;
  ASSERT_EQ(Clr7AdjustTones(*c), 0);
  for (int32_t r = 0; r < 256; ++r) {
    // Row r takes the ramp's value at r x 0.9608: 100 x that, truncated.
    const double x = r * 0.00392156862745098 * 0.9608 * 255.0;
    const int32_t i = static_cast<int32_t>(x);
    const auto want = static_cast<int32_t>((x - i) * 100 + 100 * i);
    ASSERT_EQ(c->info.inkTable[8 * r], want) << r;
  }

  // A midtone slider darkens the middle; a power above the reference lightens it.
  c = Loaded([](int32_t r, int32_t) { return static_cast<uint16_t>(100 * r); });
  c->sliders.midtone = 25;
  ASSERT_EQ(Clr7AdjustTones(*c), 0);
  EXPECT_GT(c->info.inkTable[8 * 128], 100 * 128);
  c = Loaded([](int32_t r, int32_t) { return static_cast<uint16_t>(100 * r); });
  c->sliders.power = 2;
  ASSERT_EQ(Clr7AdjustTones(*c), 0);
  EXPECT_LT(c->info.inkTable[8 * 128], 100 * 128);
  EXPECT_EQ(c->info.inkTable[8 * 255], 100 * 255);
}

TEST(Tones, BalanceNeedsItsTables) {
  auto c = Loaded(Ramp);
  c->sliders.balanceB = 75;
  EXPECT_EQ(Clr7AdjustTones(*c), kImgUnsupported);
}

// A "ctcn" chunk of kind 4, scale type 1 (hundredths), ranges -75 to 75, every code with the
// four-value record `four` (code 3: `four3`) and the six-value record {50, -30, 0, -50, 50, -50}.
// The six points of a code are (A2, B4), (A0, B2), (A3, B5), (A1, B3), (-75, B1), (75, B0).
Bytes Balance(const int16_t (&four)[4], const int16_t (&four3)[4]) {
  Bytes b;
  b.Text("ctcn").U8(8).U8(1).U8(4).U8(1);
  for (const uint8_t code : kPlaneCodes) b.U8(code);
  for (int k = 0; k < 3; ++k) b.U16(75).U16(static_cast<uint16_t>(-75));
  for (const uint8_t code : kPlaneCodes)
    for (int k = 0; k < 4; ++k) b.U16(static_cast<uint16_t>(code == 3 ? four3[k] : four[k]));
  constexpr int16_t kSix[6] = {50, -30, 0, -50, 50, -50};
  for (int e = 0; e < 8; ++e)
    for (const int16_t v : kSix) b.U16(static_cast<uint16_t>(v));
  return b;
}

TEST(Tones, BalanceScalesTheThreeGroupsThroughTheirPoints) {
  // With A = {-50, 50, -25, 25} the points sorted are (-75, -30), (-50, 0), (-25, 50), (25, -50),
  // (50, -50), (75, 50). Code 3's A = {-50, 50, -75, 25} puts (-75, 50) before (-75, -30).
  constexpr int16_t kFour[4] = {-50, 50, -25, 25};
  constexpr int16_t kFour3[4] = {-50, 50, -75, 25};
  struct Case {
    int32_t a, b;
    double factors[3];  // codes 1 and 4, codes 2 and 5, code 3
  };
  const Case cases[] = {
      // (0, 75): x = -37.5 gives 25 between (-50, 0) and (-25, 50); y = 37.5 gives -50 between
      // (25, -50) and (50, -50); z = 75 the last point, 50.
      {0, 75, {1.25, 0.5, 1.5}},
      // (0, -75): x = 37.5 gives -50, y = -37.5 gives 25; z = -75 meets the two points at -75,
      // whose segment has no width: it stands for its first point, 50.
      {0, -75, {0.5, 1.25, 1.5}},
  };
  for (const Case& k : cases) {
    auto c = Context();
    c->sliders = {k.a, k.b, 1, 0, 0, 0, 0, 0, 0};
    Bytes balance = Balance(kFour, kFour3);
    const auto ink = [](int32_t r, int32_t) { return static_cast<uint16_t>(200 * r); };
    ASSERT_EQ(Clr7ReadProfile(Profile(ink, 32767, kPlaneCodes, &balance).span(), c->info), 0);
    ASSERT_EQ(Clr7AdjustTones(*c), 0) << k.b;
    constexpr int32_t kGroupOfColumn[8] = {0, 1, 2, -1, 0, 1, -1, -1};  // codes 1, 2, 3, 0, 4, 5, 7, 11
    for (int32_t r = 0; r < 256; ++r) {
      for (int32_t col = 0; col < 8; ++col) {
        const int32_t g = kGroupOfColumn[col];
        // Products truncate; amounts pushed past 16 bits saturate.
        const int64_t want =
            g < 0 ? 200 * r : std::min<int64_t>(static_cast<int64_t>(200 * r * k.factors[g]), 65535);
        ASSERT_EQ(c->info.inkTable[8 * r + col], want) << k.b << " row " << r << " column " << col;
      }
    }
  }
}

TEST(InkLimit, ScalesTheGroupsOfTheHeaviestRowUntilItFits) {
  // Columns hold codes 1, 2, 3, 0, 4, 5, 7, 11. Row 200 carries 1000 of codes 3, 4 and 5 and
  // 500 of code 0; every other row a tenth of that.
  const auto ink = [](int32_t r, int32_t c) -> uint16_t {
    const int32_t scale = r == 200 ? 10 : 1;
    if (c == 2 || c == 4 || c == 5) return static_cast<uint16_t>(100 * scale);
    if (c == 3) return static_cast<uint16_t>(50 * scale);
    return 0;
  };
  // The limit is 201/255 of the full scale 4080; the row of sum 3500 lies d over it.
  auto c = Loaded(ink, 201);
  ASSERT_EQ(Clr7AdjustTones(*c), 0);
  const int32_t limit = static_cast<int32_t>(4080 * 201.0 * 0.00392156862745098);
  const int32_t d = 3500 - limit;
  const double a = 1 - 0.42857142857142855 * d / 1000;   // codes 1 and 4 (and 2, 5 likewise)
  const double cc = 1 - 0.14285714285714285 * d / 1000;  // code 3
  EXPECT_EQ(c->info.inkTable[8 * 200 + 4], static_cast<int32_t>(1000 * a));
  EXPECT_EQ(c->info.inkTable[8 * 200 + 2], static_cast<int32_t>(1000 * cc));
  EXPECT_EQ(c->info.inkTable[8 * 200 + 3], 500);  // black is never scaled
  EXPECT_EQ(c->info.inkTable[8 * 10 + 4], static_cast<int32_t>(100 * a));
  int32_t sum = 0;
  for (int32_t k = 0; k < 8; ++k) sum += c->info.inkTable[8 * 200 + k];
  EXPECT_LE(sum, limit);

  // A row of black alone just over the limit leaves the other inks of every row alone.
  const auto black = [](int32_t r, int32_t c) -> uint16_t {
    if (r == 255) return c == 3 ? 4000 : 0;
    return c == 4 ? 1000 : 0;
  };
  c = Loaded(black, 240);  // limit 3840
  ASSERT_EQ(Clr7AdjustTones(*c), 0);
  EXPECT_EQ(c->info.inkTable[8 * 100 + 4], 1000);

  // A profile without a usable limit cannot be held to one.
  for (const int32_t unusable : {0, -5}) {
    c = Loaded(Ramp, unusable);
    EXPECT_EQ(Clr7AdjustTones(*c), kImgBadData) << unusable;
  }
}

TEST(Load, ProfileChainEndsAfterTheProfileAndPacksPerPlane) {
  JobSetup setup;
  Job job(setup);
  job.Load(Ramp, [](int32_t k) { return LevelTriple{0, 0, 8 * k}; });
  const uint8_t* rows = Clr7PackedRows(job.info());
  // Row 7, word 1: the inks of codes 3 (high) and 0 (low), columns 2 and 3.
  EXPECT_EQ(Clr7PackedWord(rows, 4 * 7 + 1), uint32_t{Ramp(7, 2)} << 16 | Ramp(7, 3));
  EXPECT_EQ(Clr7PackedWord(rows, 4 * 255 + 3), uint32_t{Ramp(255, 6)} << 16 | Ramp(255, 7));

  // A profile without the ink of code 11 loads but cannot be packed.
  Job missing(setup);
  int32_t next = 0;
  ASSERT_EQ(missing.CreateColour(next), 0);
  const std::string text = SelectionText(3, 2, 720, 720);
  ASSERT_EQ(missing.LoadColour(TextSpan(text), next), 0);
  const uint8_t codes[8] = {1, 2, 3, 0, 4, 5, 7, 10};
  EXPECT_EQ(missing.LoadColour(Profile(Ramp, 32767, codes).span(), next), kImgBadData);
}

}  // namespace
}  // namespace korvane::imaging::test
