// The printer's ink IDs through both corrections: neutral IDs change nothing, others move the
// amounts (colour type 7) or the dot sizes (kind 2); malformed blocks are refused.
#include <gtest/gtest.h>

#include <string>

#include "job_fixture.h"

namespace korvane::imaging::test {
namespace {

ByteSpan TextSpan(const std::string& s) {
  return ByteSpan(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

uint16_t Ramp(int32_t r, int32_t) {
  return static_cast<uint16_t>(256 * r);
}
LevelTriple Curve(int32_t k) {
  return {2 * k, 2 * k, 4 * k};
}

// The blocks of the ID-string chain that a test may change.
struct ColourBlocks {
  std::function<uint16_t(int32_t, int32_t)> ink = Ramp;
  Bytes curve = SharedCurve(Curve);
  Bytes correction = CorrectionTable();
};

// Colour type 7 loaded through its ID-string chain; the packed table of plane 0 at each gray.
struct StringJob {
  explicit StringJob(uint8_t id) : strings(IdStrings(id)), span(strings.data(), strings.size()) {
    directory.count = 1;
    directory.entries[0] = {kResIdStrings, &span};
    setup.resources = &directory;
  }
  int Load(Job& job, const std::string& ic, const ColourBlocks& blocks = {}) {
    int32_t next = 0;
    if (int code = job.CreateColour(next); code != 0) return code;
    const std::string text = SelectionText(3, 2, 720, 720);
    if (int code = job.LoadColour(TextSpan(text), next); code != 0) return code;
    if (int code = job.LoadColour(Profile(blocks.ink).span(), next); code != 0) return code;
    EXPECT_EQ(next, 990);
    if (int code = job.LoadColour(TextSpan(ic), next); code != 0) return code;
    EXPECT_EQ(next, kSmbId);
    if (int code = job.LoadColour(blocks.curve.span(), next); code != 0) return code;
    EXPECT_EQ(next, kInkId);
    const int code = job.LoadColour(blocks.correction.span(), next);
    if (code == 0) {
      EXPECT_EQ(next, -1);
    }
    return code;
  }
  std::vector<uint8_t> strings;
  ByteSpan span;
  ResourceDirectory directory{};
  JobSetup setup;
};

TEST(ColourIds, NeutralIdsKeepTheTableOthersCorrectIt) {
  for (const uint8_t id : {50, 60}) {
    StringJob s(id);
    Job job(s.setup);
    ASSERT_EQ(s.Load(job, IcData()), 0);
    const uint8_t* rows = Clr7PackedRows(job.info());
    for (int32_t g = 0; g < 256; ++g) {
      const uint32_t plane0 = Clr7PackedWord(rows, 4 * g) >> 16;
      // 60 against the reference 50 is 10 over: rank 10 + 10 picks row 20, which halves; an
      // amount whose curve point prints nothing has no weight and stays.
      const uint32_t want =
          id == 50 || g == 0 ? Ramp(g, 0) : static_cast<uint32_t>(32767.0 * Ramp(g, 0) / 65535);
      ASSERT_EQ(plane0, want) << int{id} << " " << g;
    }
  }
}

TEST(ColourIds, WeightsPastThirtyTwoBitsAndTheTopAmountCorrectAsAnyOther) {
  // Weights of 32767 over dot amounts up to 25550: the weighted sums pass 32 bits, yet a mean of
  // three equal reference values is that value, so 60 against 50 still picks row 20. Row 20 maps
  // 65535 to 60000, whose interpolation (60000 x v) passes 32 bits too. The top amount 65535 lies
  // past the curve's last segment and is weighted by its last point.
  StringJob s(60);
  Job job(s.setup);
  ColourBlocks blocks;
  // The top row holds 65535 in four inks only, so that the ink limit leaves the table alone.
  blocks.ink = [](int32_t r, int32_t c) {
    return static_cast<uint16_t>(r < 255 ? 256 * r : c < 4 ? 65535 : 0);
  };
  blocks.curve = SharedCurve(
      [](int32_t k) {
        return LevelTriple{50 * k, 50 * k, 50 * k};
      },
      {32767, 32767, 32767});
  blocks.correction = CorrectionTable({0, 65535}, 21, 60000);
  ASSERT_EQ(s.Load(job, IcData(), blocks), 0);
  const uint8_t* rows = Clr7PackedRows(job.info());
  for (int32_t g = 0; g < 256; ++g) {
    for (int32_t p = 0; p < 8; ++p) {
      const uint64_t v = g < 255 ? 256 * g : p < 4 ? 65535 : 0;
      const uint64_t want = v * 60000 / 65535;  // 0 prints no dot and stays 0
      const uint32_t word = Clr7PackedWord(rows, 4 * g + p / 2);
      ASSERT_EQ((p & 1) == 0 ? word >> 16 : word & 0xFFFF, want) << "gray " << g << " plane " << p;
    }
  }
}

TEST(ColourIds, MalformedIcDataAndCorrectionsAreRefused) {
  const std::string good = IcData();
  std::vector<std::string> bad = {
      IcData(7),                                                             // seven IDs for eight inks
      IcData(8, 0),                                                          // a step of 0
      std::string(good).replace(good.find("single n 1"), 10, "single n 0"),  // row 0
      std::string(good).replace(good.find("single n 1"), 10, "single n 2"),  // a row that is not there
      std::string(good).replace(good.find("single n"), 8, "single x"),       // no such letter
      std::string(good).replace(good.find("<default_id_step=1>"), 19, "<default_id_step=-1>"),
  };
  for (size_t i = 0; i < bad.size(); ++i) {
    StringJob s(60);
    Job job(s.setup);
    EXPECT_EQ(s.Load(job, bad[i]), kImgBadData) << i;
  }
  // Correction tables that cannot be read at every amount.
  const std::vector<Bytes> tables = {
      CorrectionTable({0}),                // one level: nothing to interpolate between
      CorrectionTable({300, 300, 65535}),  // amount 256 falls between two equal levels
      CorrectionTable({0, 65535}, 20),     // row 20, which the rank reaches, is missing
      CorrectionTable({0, 60000}),         // amounts above 60000 lie past the last level
  };
  for (size_t i = 0; i < tables.size(); ++i) {
    StringJob s(60);
    Job job(s.setup);
    ColourBlocks blocks;
    blocks.correction = tables[i];
    EXPECT_EQ(s.Load(job, good, blocks), kImgBadData) << "table " << i;
  }
  {
    // ID entries of seven values for eight inks.
    StringJob s(60);
    s.strings.erase(s.strings.begin() + 4);
    s.span = ByteSpan(s.strings.data(), s.strings.size());
    Job job(s.setup);
    EXPECT_EQ(s.Load(job, good), kImgBadData);
  }
  // ID strings that disagree on their key are refused when the directory is read.
  StringJob s(60);
  s.strings = {'C', 'W', ':', 'K', 1, 2, 0xFE, 'C', 'W', ':', 'J', 1, 2, 0xFE, 0xFF};
  s.span = ByteSpan(s.strings.data(), s.strings.size());
  Job job(s.setup);
  int32_t next = 0;
  ASSERT_EQ(job.CreateColour(next), 0);
  const std::string text = SelectionText(3, 2, 720, 720);
  ASSERT_EQ(job.LoadColour(TextSpan(text), next), 0);
  EXPECT_EQ(job.LoadColour(Profile(Ramp).span(), next), kImgUnsupported);
}

struct StatusJob {
  explicit StatusJob(uint8_t id) {
    status = {0, 25, 0};
    for (int i = 0; i < 24; ++i) status.push_back(id);
    span = ByteSpan(status.data(), status.size());
    directory.count = 1;
    directory.entries[0] = {kResStatusBytes, &span};
    setup.resources = &directory;
  }
  std::vector<uint8_t> status;
  ByteSpan span;
  ResourceDirectory directory{};
  JobSetup setup;
};

int LoadStatusJob(Job& job, const Bytes& combination, const Bytes& weights, bool expectRebuild = true,
                  const Bytes& curve = SharedCurve(Curve)) {
  int32_t next = 0;
  if (int code = job.CreateColour(next); code != 0) return code;
  const std::string text = SelectionText(3, 2, 720, 720);
  if (int code = job.LoadColour(TextSpan(text), next); code != 0) return code;
  if (int code = job.LoadColour(Profile(Ramp).span(), next); code != 0) return code;
  EXPECT_EQ(next, -1);
  if (int code = job.CreateHalftone(next); code != 0) return code;
  if (int code = job.LoadHalftone(curve.span(), next); code != 0) return code;
  if (int code = job.LoadHalftone(Matrix().span(), next); code != 0) return code;
  if (!expectRebuild) return next == -1 ? 0 : -1;
  EXPECT_EQ(next, 991);
  if (int code = job.LoadHalftone(combination.span(), next); code != 0) return code;
  EXPECT_EQ(next, kInkId);
  return job.LoadHalftone(weights.span(), next);
}

TEST(HalftoneIds, NeutralIdsKeepTheDotTablesOthersRebuildThem) {
  StatusJob zero(0);
  Job plain(zero.setup);
  ASSERT_EQ(LoadStatusJob(plain, Combination(), WeightLines(), false), 0);  // IDs of 0: nothing asked
  // Dot-kind weights of 32767 take the rebuild's sums past 32 bits; neutral IDs still keep every
  // point, since the corrected sums then equal the base ones.
  struct Case {
    uint8_t id;
    LevelTriple weights;
  };
  for (const Case c : {Case{128, {10, 20, 30}}, Case{128, {32767, 32767, 32767}}, Case{160, {10, 20, 30}}}) {
    SCOPED_TRACE(std::to_string(c.id) + " " + std::to_string(c.weights.first));
    StatusJob s(c.id);
    Job job(s.setup);
    ASSERT_EQ(LoadStatusJob(job, Combination(), WeightLines(), true, SharedCurve(Curve, c.weights)), 0);
    for (int32_t slot = 0; slot < 8; ++slot) {
      for (int32_t v = 0; v < kHt2Levels; v += 997) {
        const SmbLevel& a = plain.kind2().dotTables[slot].zone[kZoneTableBody][v];
        const SmbLevel& b = job.kind2().dotTables[slot].zone[kZoneTableBody][v];
        if (c.id == 128) {
          ASSERT_TRUE(a.any == b.any && a.medium == b.medium && a.large == b.large) << slot << " " << v;
        } else if (v > 1000 && v < 50000) {
          // Weights above 128 let each amount print what a larger one did.
          ASSERT_GT(b.any, a.any) << slot << " " << v;
        }
      }
    }
  }
}

TEST(HalftoneIds, RunsWaitForTheInkIdBlocks) {
  const auto gray = [](int32_t, int32_t) { return uint8_t{100}; };
  for (const bool goodWeights : {true, false}) {
    StatusJob s(160);
    Job job(s.setup);
    int32_t next = 0;
    ASSERT_EQ(job.CreateColour(next), 0);
    const std::string text = SelectionText(3, 2, 720, 720);
    ASSERT_EQ(job.LoadColour(TextSpan(text), next), 0);
    ASSERT_EQ(job.LoadColour(Profile(Ramp).span(), next), 0);
    ASSERT_EQ(job.CreateHalftone(next), 0);
    ASSERT_EQ(job.LoadHalftone(SharedCurve(Curve).span(), next), 0);
    ASSERT_EQ(job.LoadHalftone(Matrix().span(), next), 0);
    ASSERT_EQ(next, 991);
    job.ClearRows();
    EXPECT_EQ(job.Run(0, gray), kImgBadData);  // the dot sizes are not yet the printer's
    ASSERT_EQ(job.LoadHalftone(Combination().span(), next), 0);
    EXPECT_EQ(job.Run(0, gray), kImgBadData);
    // A weights table that fails leaves the engine fit only to be destroyed.
    EXPECT_EQ(job.LoadHalftone((goodWeights ? WeightLines() : WeightLines(0, 0)).span(), next),
              goodWeights ? 0 : kImgBadData);
    EXPECT_EQ(job.Run(0, gray), goodWeights ? 0 : kImgBadData);
  }
}

TEST(HalftoneIds, MalformedBlocksAreRefused) {
  struct Case {
    const char* what;
    Bytes combination;
    Bytes weights = WeightLines();
    Bytes curve = SharedCurve(Curve);
    uint8_t idCount = 25;  // status byte 1: the ID count plus 1
  };
  const Case cases[] = {
      {"two loops over one axis", Combination({.roles = {1, 1, 2}})},
      {"an order naming one input twice", Combination({.orders = {0, 0, 2}})},
      {"a group past the sixth", Combination({.group = 6})},
      {"an end record before the others", Combination({.closeEarly = true})},
      {"a vertical weight line", Combination(), WeightLines(0, 0)},
      {"23 IDs for 8 x 1 x 3", Combination(), WeightLines(), SharedCurve(Curve), 24},
      // Weights of 0 would match every amount to the lightest point and flood white with ink.
      {"dot-kind weights all 0", Combination(), WeightLines(), SharedCurve(Curve, {0, 0, 0})},
  };
  for (const Case& c : cases) {
    StatusJob s(128);
    s.status[1] = c.idCount;
    Job job(s.setup);
    EXPECT_EQ(LoadStatusJob(job, c.combination, c.weights, true, c.curve), kImgBadData) << c.what;
  }
}

}  // namespace
}  // namespace korvane::imaging::test
