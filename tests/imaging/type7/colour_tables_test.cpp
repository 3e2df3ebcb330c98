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

// The tone curves worked exactly, in integers, from the sliders' rules; the engine works in double
// precision, so a row whose exact value is a whole number may come out one lower (see row 225).
// Row r stands for t = r / 255, and the table of these tests holds 100 r in row r, so the new row r
// is 100 x (255 t') truncated, t' the curve's value: 25500 t' truncated.
int64_t Scaled(int32_t r) {  // slider 8 = 1: t' = 0.9608 t, so 25500 x 0.9608 r / 255 = 96.08 r
  return int64_t{9608} * r / 100;
}
int64_t Squared(int32_t r) {  // power 2 against the profile's reference 1: t' = t^2, 100 r^2 / 255
  return int64_t{100} * r * r / 255;
}
// Midtone +25 has the weight 25 / 25 = 1: the curve becomes the target itself. With coefficients
// in ten-thousandths and t = r / 255, 25500 x target = 25500 x (sum of c_k r^k 255^(3 - k)) /
// (10000 x 255^3). t > 0.502 means r > 128.01, so rows 129 and up take the upper polynomial.
int64_t Midtone(int32_t r) {
  const int64_t r1 = r, r2 = r1 * r, r3 = r2 * r, s = 255, s2 = s * s, s3 = s2 * s;
  const int64_t sum = r >= 129 ? 13267 * r3 - 37487 * r2 * s + 36008 * r1 * s2 - 1787 * s3
                               : 19059 * r1 * s2 + 3422 * r2 * s - 15101 * r3;
  return std::clamp<int64_t>(25500 * sum / (10000 * s3), 0, 25500);
}

TEST(Tones, NeutralSlidersLeaveTheTableAndEachSliderFollowsItsCurve) {
  auto c = Loaded(Ramp);
  ASSERT_EQ(Clr7AdjustTones(*c), 0);
  for (int32_t r = 0; r < 256; ++r) ASSERT_EQ(c->info.inkTable[8 * r + 3], Ramp(r, 3));

  // A few rows worked by hand. Scale: row 100 takes 96.08 -> 9608, row 255 takes 245.004 -> 24500.
  // Power 2: row 128 takes 128^2 / 255 = 64.251 -> 6425, row 255 stays 25500. Midtone +25 darkens
  // the middle: row 128 (t = 0.50196, below 0.502) takes 1.9059 t + 0.3422 t^2 - 1.5101 t^3 =
  // 0.95669 + 0.08622 - 0.19099 = 0.85192, so 255 x 0.85192 = 217.239 -> 21723; row 255 takes the
  // upper polynomial's 1.0001, clamped to 1: 25500.
  ASSERT_EQ(Scaled(100), 9608);
  ASSERT_EQ(Scaled(255), 24500);
  ASSERT_EQ(Squared(128), 6425);
  ASSERT_EQ(Squared(255), 25500);
  ASSERT_EQ(Midtone(128), 21723);
  ASSERT_EQ(Midtone(255), 25500);

  struct Case {
    const char* name;
    void (*set)(ToneSliderRecord&);
    int64_t (*row)(int32_t);
  };
  const Case cases[] = {
      {"scale", [](ToneSliderRecord& s) { s.fixedScale = 1; }, Scaled},
      {"power 2", [](ToneSliderRecord& s) { s.power = 2; }, Squared},
      {"midtone +25", [](ToneSliderRecord& s) { s.midtone = 25; }, Midtone},
  };
  for (const Case& k : cases) {
    c = Loaded([](int32_t r, int32_t) { return static_cast<uint16_t>(100 * r); });
    k.set(c->sliders);
    ASSERT_EQ(Clr7AdjustTones(*c), 0) << k.name;
    for (int32_t r = 0; r < 256; ++r) {
      int64_t want = k.row(r);
      // 225 x 0.00392156862745098 x 0.9608 x 255 is 216.17999999999998 in double precision, just
      // short of the exact 216.18: the row truncates to 21617.
      if (k.row == Scaled && r == 225) want = 21617;
      ASSERT_EQ(c->info.inkTable[8 * r], want) << k.name << ", row " << r;
    }
  }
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
  // Columns hold codes 1, 2, 3, 0, 4, 5, 7, 11. Row 200 carries 1000 of codes 3, 4 and 5 and 500 of
  // code 0 (sum 3500); every other row a tenth of that.
  const auto ink = [](int32_t r, int32_t c) -> uint16_t {
    const int32_t scale = r == 200 ? 10 : 1;
    if (c == 2 || c == 4 || c == 5) return static_cast<uint16_t>(100 * scale);
    if (c == 3) return static_cast<uint16_t>(50 * scale);
    return 0;
  };
  // The limit is 201/255 of the full scale 4080: 16 x 201 = 3216 (4080 x 201 x 0.00392156862745098
  // is 3216.0 exactly in double precision). Row 200 lies d = 3500 - 3216 = 284 over it, so
  // codes 1, 4 (and 2, 5) take 1 - (3/7) x 284 / 1000 = 0.878286 and code 3 takes
  // 1 - (1/7) x 284 / 1000 = 0.959429, in every row: row 200 becomes 878, 878, 959 and its black
  // stays 500, sum 3215, within the limit, so the next pass changes nothing. Row 10 becomes
  // 87.83 -> 87 and 95.94 -> 95.
  auto c = Loaded(ink, 201);
  ASSERT_EQ(Clr7AdjustTones(*c), 0);
  EXPECT_EQ(c->info.inkTable[8 * 200 + 4], 878);
  EXPECT_EQ(c->info.inkTable[8 * 200 + 5], 878);
  EXPECT_EQ(c->info.inkTable[8 * 200 + 2], 959);
  EXPECT_EQ(c->info.inkTable[8 * 200 + 3], 500);  // black is never scaled
  EXPECT_EQ(c->info.inkTable[8 * 10 + 4], 87);
  EXPECT_EQ(c->info.inkTable[8 * 10 + 2], 95);
  EXPECT_EQ(c->info.inkTable[8 * 10 + 3], 50);

  // A second heavy row, 2360 of black and 340 of codes 3, 4, 5 (sum 3380), is lighter than row 200
  // at first, but the first pass leaves it above the limit: 2360 + 2 x T(340 x 0.878286 = 298.62)
  // + T(340 x 0.959429 = 326.21) = 2360 + 596 + 326 = 3282. It leads the second pass: d = 66,
  // codes 1, 4, 2, 5 take 1 - (3/7) x 66 / 298 = 0.905081 and code 3 1 - (1/7) x 66 / 326 =
  // 0.971078: row 100 becomes T(269.71) = 269 twice and T(316.57) = 316, sum 3214, and the third
  // pass changes nothing. Row 200 goes on from 878 and 959 to T(794.66) = 794 and T(931.26) = 931,
  // row 10 from 87 and 95 to T(78.74) = 78 and T(92.25) = 92.
  const auto twoRows = [&](int32_t r, int32_t col) -> uint16_t {
    if (r != 100) return ink(r, col);
    return col == 3 ? 2360 : col == 2 || col == 4 || col == 5 ? 340 : 0;
  };
  c = Loaded(twoRows, 201);
  ASSERT_EQ(Clr7AdjustTones(*c), 0);
  EXPECT_EQ(c->info.inkTable[8 * 100 + 4], 269);
  EXPECT_EQ(c->info.inkTable[8 * 100 + 5], 269);
  EXPECT_EQ(c->info.inkTable[8 * 100 + 2], 316);
  EXPECT_EQ(c->info.inkTable[8 * 100 + 3], 2360);
  EXPECT_EQ(c->info.inkTable[8 * 200 + 4], 794);
  EXPECT_EQ(c->info.inkTable[8 * 200 + 2], 931);
  EXPECT_EQ(c->info.inkTable[8 * 10 + 4], 78);
  EXPECT_EQ(c->info.inkTable[8 * 10 + 2], 92);

  // A row of black alone just over the limit: it has none of codes 3, 4 and 5 to give, and those
  // inks of the other rows are left alone (an ink that the heaviest row lacks takes no part, with a
  // factor of 1, where 1 - d / 0 would empty it in every row).
  const auto black = [](int32_t r, int32_t c) -> uint16_t {
    if (r == 255) return c == 3 ? 4000 : 0;
    return c == 4 ? 1000 : 0;
  };
  c = Loaded(black, 240);  // limit 4080 x 240 / 255 = 3840
  ASSERT_EQ(Clr7AdjustTones(*c), 0);
  EXPECT_EQ(c->info.inkTable[8 * 100 + 4], 1000);
  EXPECT_EQ(c->info.inkTable[8 * 255 + 3], 4000);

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
