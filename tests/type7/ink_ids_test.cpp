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

// Colour type 7 loaded through its ID-string chain; the packed table of plane 0 at each gray.
struct StringJob {
  explicit StringJob(uint8_t id) : strings(IdStrings(id)), span(strings.data(), strings.size()) {
    directory.count = 1;
    directory.entries[0] = {kResIdStrings, &span};
    setup.resources = &directory;
  }
  int Load(Job& job, const std::string& ic) {
    int32_t next = 0;
    if (int code = job.CreateColour(next); code != 0) return code;
    const std::string text = SelectionText(3, 2, 720, 720);
    if (int code = job.LoadColour(TextSpan(text), next); code != 0) return code;
    if (int code = job.LoadColour(Profile(Ramp).span(), next); code != 0) return code;
    EXPECT_EQ(next, 990);
    if (int code = job.LoadColour(TextSpan(ic), next); code != 0) return code;
    EXPECT_EQ(next, kSmbId);
    if (int code = job.LoadColour(SharedCurve(Curve).span(), next); code != 0) return code;
    EXPECT_EQ(next, kInkId);
    const int code = job.LoadColour(CorrectionTable().span(), next);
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

int LoadStatusJob(Job& job, const Bytes& combination, const Bytes& weights, bool expectRebuild = true) {
  int32_t next = 0;
  if (int code = job.CreateColour(next); code != 0) return code;
  const std::string text = SelectionText(3, 2, 720, 720);
  if (int code = job.LoadColour(TextSpan(text), next); code != 0) return code;
  if (int code = job.LoadColour(Profile(Ramp).span(), next); code != 0) return code;
  EXPECT_EQ(next, -1);
  if (int code = job.CreateHalftone(next); code != 0) return code;
  if (int code = job.LoadHalftone(SharedCurve(Curve).span(), next); code != 0) return code;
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
  for (const uint8_t id : {128, 160}) {
    StatusJob s(id);
    Job job(s.setup);
    ASSERT_EQ(LoadStatusJob(job, Combination(), WeightLines()), 0) << int{id};
    for (int32_t slot = 0; slot < 8; ++slot) {
      for (int32_t v = 0; v < kHt2Levels; v += 997) {
        const SmbLevel& a = plain.kind2().dotTables[slot].zone[kZoneTableBody][v];
        const SmbLevel& b = job.kind2().dotTables[slot].zone[kZoneTableBody][v];
        if (id == 128) {
          ASSERT_TRUE(a.any == b.any && a.medium == b.medium && a.large == b.large) << slot << " " << v;
        } else if (v > 1000 && v < 50000) {
          // Weights above 128 let each amount print what a larger one did.
          ASSERT_GT(b.any, a.any) << slot << " " << v;
        }
      }
    }
  }
}

TEST(HalftoneIds, MalformedBlocksAreRefused) {
  {
    StatusJob s(128);
    Job job(s.setup);
    const int32_t twice[3] = {1, 1, 2};  // two loops over one axis
    EXPECT_EQ(LoadStatusJob(job, Combination(twice), WeightLines()), kImgBadData);
  }
  {
    StatusJob s(128);
    Job job(s.setup);
    EXPECT_EQ(LoadStatusJob(job, Combination(), WeightLines(0, 0)), kImgBadData);  // a vertical line
  }
  {
    StatusJob s(128);
    s.status[1] = 24;  // 23 IDs for 8 x 1 x 3
    Job job(s.setup);
    EXPECT_EQ(LoadStatusJob(job, Combination(), WeightLines()), kImgBadData);
  }
  {
    StatusJob s(128);
    Job job(s.setup);
    const int32_t roles[3] = {1, 0, 2};
    EXPECT_EQ(LoadStatusJob(job, Combination(roles, true), WeightLines()), kImgBadData);  // closed early
  }
}

}  // namespace
}  // namespace korvane::imaging::test
