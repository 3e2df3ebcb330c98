// Rules that look ahead or carry a pass number across a phase boundary, worked by hand.
#include <gtest/gtest.h>

#include <memory>

#include "weave/internal.h"
#include "weave_fixture.h"

namespace korvane::weave::test {
namespace {

using Bytes = std::vector<uint8_t>;

struct Context {
  TestEnvironment env{{}};
  std::unique_ptr<WeaveContext> owner = std::make_unique<WeaveContext>();
  WeaveContext& c = *owner;
  explicit Context(int pitch) {
    c.sink.environment = &env;
    c.mode.horizontalResolution = 720;
    c.mode.verticalResolution = 720;
    c.mode.linesPerPitch = pitch;
    c.mode.bitsPerPixel = 1;
    c.mode.planes = 1;
    for (int p = 0; p < kPhaseCount; ++p) {
      c.tables[p].index = p;
      c.tables[p].referencePhase = p;
      c.phases[p].pitch = pitch;
    }
  }
};

// The band-mode look-ahead finds the next pass where the phase's own stepping puts it: in a start
// phase pass 1 stands the feed of pass 0 below pass 0, in the main phase the feed of pass 1.
TEST(WeaveLookAhead, BandModeFollowsEachPhaseStepping) {
  struct Case {
    int phase;
    int expectedOnlyPlane0;
  };
  // Feeds 3 then 10: a start phase looks at lines 0 and 3, the main phase at 0 and 10. Only line
  // 3 has colour, so only the start phase must hear that colour is coming.
  for (const Case& k : {Case{1, 0}, Case{2, 1}}) {
    Context t(2);
    WeaveContext& c = t.c;
    c.mode.planes = 2;
    c.mode.windowEnd = 100;
    c.control.bandMode = 5;
    c.phases[k.phase].groups[0] = 1;  // one row with a line
    c.tables[k.phase].feedCode = kFeedList;
    c.tables[k.phase].feeds.count = 2;
    c.tables[k.phase].feeds.entries = {3, 10};
    c.counters.phase = k.phase;
    c.counters.passInPhase = 0;
    c.pass.base = 0;
    for (int32_t& cursor : c.ringCursors) cursor = -1;
    ASSERT_TRUE(WeaveStoreCreate(c, 16, 64));
    for (int line = 0; line <= 10; ++line) {
      LineSlot* slot = WeaveSlotNextFree(c, line);
      ASSERT_NE(slot, nullptr);
      WeaveInitSlot(c, *slot, line, 2);
    }
    WeaveSlotFind(c, 3)->blank[1] = 0;
    WeaveSlotFind(c, 10)->blank[0] = 0;
    ASSERT_TRUE(WeaveEmitBandMode(c));
    const Bytes expected{0x1B, 0x28, 0x4B, 0x03, 0x00, 0x00, static_cast<uint8_t>(k.expectedOnlyPlane0), 5};
    EXPECT_EQ(t.env.out, expected) << "phase " << k.phase;
  }
}

// With a phase-5 pass limit, the -30x codes name phase 3's first pass themselves; the others keep
// the one the page end chose from phases 1 and 2 (here phase 1's pass limit less one, 2).
TEST(WeaveBoundaries, EndPhaseWithLimitKeepsThePageEndsPass) {
  struct Case {
    int code;
    int secondPositionStep;  // feed of phase 3's pass c + 1
  };
  for (const Case& k : {Case{-300, 4}, Case{-302, 2}}) {
    Context t(2);
    WeaveContext& c = t.c;
    c.mode.pageLines = 1000;
    for (int p : {1, 2, 3, 5}) {
      c.phases[p].groups[0] = 4;
      c.phases[p].subPasses = 1;
    }
    c.tables[1].feedCode = kFeedList;
    c.tables[1].passLimit = 3;
    c.tables[2].feedCode = kFeedGroup0;
    c.tables[2].passLimit = kNoPassLimit;
    c.tables[3].feedCode = kFeedList;
    c.tables[3].feeds.count = 6;
    c.tables[3].feeds.entries = {1, 2, 3, 4, 5, 6};
    c.tables[3].phaseCode = k.code;
    c.tables[3].passLimit = 4;
    c.tables[5].feedCode = kFeedOne;
    c.tables[5].passLimit = 4;
    int32_t base = 500, phase = 2, passInPhase = 5;
    ASSERT_TRUE(WeaveSetupBottom(c, base, phase, passInPhase, base, 4));
    EXPECT_EQ(phase, 3);
    const PhaseFeedTable& t3 = c.tables[3];
    ASSERT_GE(t3.positionCount, 2);
    EXPECT_EQ(t3.positions[0], t3.start);
    EXPECT_EQ(t3.positions[1] - t3.positions[0], k.secondPositionStep) << "code " << k.code;
  }
}

// Phase 2's first line lies below phase 1's head as the pass record counts it: the most rows of
// any phase. One sub-pass, pitch 1: A = phase 1's start + rows, and the first S from e + feed
// down whose head row A - S lies on the head (0 to 9) is the start.
TEST(WeaveBoundaries, Phase2StartCountsThePassRecordsRows) {
  for (auto [passRows, start] : {std::pair{10, 10}, std::pair{20, 11}}) {
    Context t(1);
    WeaveContext& c = t.c;
    c.mode.weaveStyle = 1;
    for (int p : {1, 2}) {
      c.phases[p].groups[0] = 10;
      c.phases[p].subPasses = 1;
    }
    c.pass.entries.resize(static_cast<size_t>(passRows));
    c.tables[1].start = 0;
    c.tables[1].passLimit = 2;
    c.tables[1].feedCode = kFeedOne;  // e = 0 + 1
    c.tables[2].feedCode = kFeedGroup0;
    c.tables[2].phaseCode = -1;
    ASSERT_TRUE(WeaveFindPhase2Start(c));
    EXPECT_EQ(c.tables[2].start, start) << passRows << " rows";
  }
}

// A row that codes to more than 16 bits keeps its whole length, so that it is refused when sent
// rather than sent cut off: 70000 bytes without repeats are 551 full literal blocks of 127 and
// one of 23, each behind one count byte.
TEST(WeaveRle, LengthsPastSixteenBits) {
  Bytes row(70000);
  for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>(i % 251);
  EXPECT_EQ(WeaveRleEncode(row.data(), nullptr, static_cast<int32_t>(row.size()), false, 253), 70000 + 552);
}

// A mode's record turned to eight sub-passes and the given horizontal passes, set up from the
// data files.
struct EightSubPasses {
  DataFiles files;
  TestEnvironment env{{}};
  WeavePageWindow window{400, -1, nullptr};
  WeavePageDescriptor page{1, &window};
  WeaveContext* context = nullptr;

  explicit EightSubPasses(int passes) {
    DataOptions options;
    options.modes = {{1440, 720, 2, 4, 2}};
    files = MakeWeaveData(options);
    auto word = [&](int w, int value) {
      const size_t at = 2 * (1 + 20 + w);  // the mode's record, after the band row
      files[1][at] = static_cast<uint8_t>(value);
      files[1][at + 1] = static_cast<uint8_t>(value >> 8);
    };
    word(11, 8);
    word(13, passes);
    env = TestEnvironment(files);
  }
  ~EightSubPasses() { WeaveFreeContext(context); }
  bool Create() {
    WeaveOpenArgs args;
    args.kind = 8;
    args.horizontalResolution = 1440;
    args.verticalResolution = 720;
    args.flags = kWeaveStyle2 | kWeaveEdgeAndReset | kWeaveTwoBits;
    args.bytesPerLine = 16;
    args.pageLines = 400;
    args.sink.environment = &env;
    args.page = &page;
    return WeaveCreateContext(&context, args) != 0;
  }
};

// Eight horizontal passes with eight sub-passes read the four-pass tables; five have none.
TEST(WeaveSetUp, EightHorizontalPasses) {
  EightSubPasses eight(8);
  ASSERT_TRUE(eight.Create());
  const WeaveContext& c = *eight.context;
  EXPECT_EQ(c.phases[2].subPasses, 8);
  EXPECT_EQ(c.phases[2].horizontalPasses, 8);
  EXPECT_EQ(c.mode.positionAlignment, 16);
  ASSERT_TRUE(WeaveLoadThinningLuts(*eight.context));
  // Four-pass tables start at byte 2050; table [group 1][pass 2] is the seventh of them.
  const std::vector<uint8_t>& thin = eight.files[104];
  for (int j : {0, 0x5A, 0xFF}) {
    EXPECT_EQ(c.phases[2].base[1][2][j], thin[2050 + 2 * ((1 * 4 + 2) * 256 + j)]) << j;
  }
  EightSubPasses five(5);
  EXPECT_FALSE(five.Create());
}

}  // namespace
}  // namespace korvane::weave::test
