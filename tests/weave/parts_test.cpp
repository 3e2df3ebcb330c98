// The engine's steps one at a time, against worked examples.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "weave/internal.h"
#include "weave_fixture.h"

namespace korvane::weave::test {
namespace {

using Bytes = std::vector<uint8_t>;

// A context put together by hand, with a captured sink.
struct Bench {
  TestEnvironment env{{}};
  std::unique_ptr<WeaveContext> owner = std::make_unique<WeaveContext>();
  WeaveContext& c = *owner;
  Bench() {
    c.sink.environment = &env;
    c.mode.horizontalResolution = 720;
    c.mode.verticalResolution = 720;
    c.mode.linesPerPitch = 4;
    c.mode.bitsPerPixel = 1;
    c.mode.planes = 1;
    for (int p = 0; p < kPhaseCount; ++p) {
      c.tables[p].index = p;
      c.tables[p].referencePhase = p;
    }
  }
};

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(WeaveRle, WorkedExamples) {
  Bytes out(400);
  const Bytes equal(130, 0x5A);
  ASSERT_EQ(WeaveRleEncode(equal.data(), out.data(), 130, true, 253), 5);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 5), (Bytes{0x81, 0x5A, 0x01, 0x5A, 0x5A}));

  const Bytes five{1, 2, 3, 4, 5};
  ASSERT_EQ(WeaveRleEncode(five.data(), out.data(), 5, true, 253), 6);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 6), (Bytes{0x04, 1, 2, 3, 4, 5}));

  Bytes distinct(200);
  for (int i = 0; i < 200; ++i) distinct[i] = static_cast<uint8_t>(i);
  ASSERT_EQ(WeaveRleEncode(distinct.data(), out.data(), 200, true, 253), 202);
  EXPECT_EQ(out[0], 126);    // 127 bytes
  EXPECT_EQ(out[128], 72);   // then 73
  EXPECT_EQ(out[129], 127);  // starting with the 128th byte
  // The dry run measures the same.
  EXPECT_EQ(WeaveRleEncode(distinct.data(), nullptr, 200, false, 253), 202);

  // Short runs inside a literal block stay literal; a run of the threshold starts its own code.
  const Bytes mixed{7, 7, 1, 2, 9, 9, 9, 9};
  ASSERT_EQ(WeaveRleEncode(mixed.data(), out.data(), 8, true, 253), 7);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 7), (Bytes{0x03, 7, 7, 1, 2, 0xFD, 9}));
}

TEST(WeaveStore, BitShiftAndBookkeeping) {
  Bench b;
  b.c.mode.bytesPerLine = 8;
  b.c.control.leftTrim = 1;
  Bytes image(8);
  LineSlot slot;
  slot.flags = kSlotInMemory;
  slot.data = image.data();
  const Bytes ff{0xFF};
  ASSERT_TRUE(WeaveStorePlane(b.c, slot, ff.data(), 2, 1, 0, 3));
  EXPECT_EQ(image, (Bytes{0, 0, 0x1F, 0xE0, 0, 0, 0, 0}));
  EXPECT_EQ(slot.firstByte[0], 2);
  EXPECT_EQ(slot.blank[0], 0);

  const Bytes line{0, 0x81, 0, 0x42, 0, 0};
  ASSERT_TRUE(WeaveStorePlane(b.c, slot, line.data(), 1, 6, 0, 0));
  EXPECT_EQ(image, (Bytes{0, 0, 0x81, 0, 0x42, 0, 0, 0}));
  EXPECT_EQ(slot.firstByte[0], 2);
  EXPECT_EQ(slot.trailingBytes[0], 3);

  const Bytes zeros(8, 0);
  ASSERT_TRUE(WeaveStorePlane(b.c, slot, zeros.data(), 0, 8, 0, 0));
  EXPECT_EQ(slot.blank[0], 1);
  EXPECT_EQ(slot.firstByte[0], 8);
  EXPECT_EQ(slot.trailingBytes[0], 8);

  // Exactly the line fits; one byte more does not.
  const Bytes nine(9, 1);
  EXPECT_TRUE(WeaveStorePlane(b.c, slot, nine.data(), 0, 8, 0, 0));
  EXPECT_FALSE(WeaveStorePlane(b.c, slot, nine.data(), 0, 9, 0, 0));
  EXPECT_EQ(b.c.counters.error, kWeaveLineTooLong);
}

// Lines of every length to 40 bytes, mostly paper, with ink at random places (word edges too): the
// copy and the paper before and after it, counted here byte by byte.
TEST(WeaveStore, PaperAroundTheInkOfLongLines) {
  Bench b;
  b.c.mode.bytesPerLine = 48;
  b.c.control.leftTrim = 1;
  Bytes image(48);
  LineSlot slot;
  slot.flags = kSlotInMemory;
  slot.data = image.data();
  uint32_t seed = 7;
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (int32_t n = 0; n <= 40; ++n) {
    for (int trial = 0; trial < 20; ++trial) {
      Bytes line(static_cast<size_t>(n), 0);
      const int marks = static_cast<int>(next() % 3);
      for (int m = 0; m < marks && n > 0; ++m) line[next() % n] = static_cast<uint8_t>(1 + next() % 255);
      const int32_t start = static_cast<int32_t>(next() % (48 - n + 1));
      SCOPED_TRACE(::testing::Message() << n << " bytes at " << start << ", trial " << trial);
      ASSERT_TRUE(WeaveStorePlane(b.c, slot, line.data(), start, n, 0, 0));
      Bytes expected(48, 0);
      std::copy(line.begin(), line.end(), expected.begin() + start);
      EXPECT_EQ(image, expected);
      int32_t first = 0, last = n;
      while (first < n && line[first] == 0) ++first;
      while (last > 0 && line[last - 1] == 0) --last;
      if (first == n) {
        EXPECT_EQ(slot.blank[0], 1);
        EXPECT_EQ(slot.firstByte[0], 48);
        EXPECT_EQ(slot.trailingBytes[0], 48);
      } else {
        EXPECT_EQ(slot.blank[0], 0);
        EXPECT_EQ(slot.firstByte[0], start + first);
        EXPECT_EQ(slot.trailingBytes[0], 48 - start - last);
      }
    }
  }
}

TEST(WeaveStore, MirroredLinesRunFromTheEnd) {
  Bench b;
  b.c.mode.bytesPerLine = 6;
  b.c.mode.mirrorPadding = 1;
  b.c.control.mirror = 1;
  b.c.control.leftTrim = 1;
  WeaveLoadThinningLuts(b.c);  // builds the reversal table even without a thinning file
  Bytes image(6);
  LineSlot slot;
  slot.flags = kSlotInMemory;
  slot.data = image.data();
  const Bytes line{0x80, 0x03};
  ASSERT_TRUE(WeaveStorePlane(b.c, slot, line.data(), 0, 2, 0, 0));
  // Padding, then the first byte reversed, then the second.
  EXPECT_EQ(image, (Bytes{0, 0, 0, 0xC0, 0x01, 0}));
  EXPECT_EQ(slot.trailingBytes[0], 1);
  EXPECT_EQ(slot.firstByte[0], 3);
}

TEST(WeaveStore, RingsByLinePhase) {
  Bench b;
  b.c.mode.linesPerPitch = 8;
  EXPECT_EQ(WeaveRingOf(b.c, -3), 5);
  EXPECT_EQ(WeaveRingOf(b.c, 13), 5);
}

TEST(WeaveEncoder, FeedsInChunks) {
  Bench b;
  ASSERT_TRUE(WeaveCmdFeed(b.c, 0x4000));
  EXPECT_EQ(b.env.out,
            Cat({{0x1B, 0x28, 0x76, 0x02, 0x00, 0xFF, 0x3F}, {0x1B, 0x28, 0x76, 0x02, 0x00, 0x01, 0x00}}));
  b.env.out.clear();
  ASSERT_TRUE(WeaveCmdFeed(b.c, 0x3FFF));
  EXPECT_EQ(b.env.out.size(), 7u);
  b.env.out.clear();
  b.c.counters.position = 0;
  ASSERT_TRUE(WeaveCmdFeed(b.c, 70000));
  ASSERT_EQ(b.env.out.size(), 35u);
  EXPECT_EQ(b.env.out[33] | b.env.out[34] << 8, 4468);
  EXPECT_EQ(b.c.counters.position, 70000);
  b.env.out.clear();
  b.c.style.feed32 = 1;
  ASSERT_TRUE(WeaveCmdFeed(b.c, 70000));
  EXPECT_EQ(b.env.out, (Bytes{0x1B, 0x28, 0x76, 0x04, 0x00, 0x70, 0x11, 0x01, 0x00}));
}

TEST(WeaveEncoder, Positions) {
  Bench b;
  ASSERT_TRUE(WeaveCmdPosition(b.c, 0));
  EXPECT_TRUE(b.env.out.empty());
  ASSERT_TRUE(WeaveCmdPosition(b.c, 0x8000));
  EXPECT_EQ(b.env.out, Cat({{0x1B, 0x5C, 0xFF, 0x3F}, {0x1B, 0x5C, 0xFF, 0x3F}, {0x1B, 0x5C, 0x02, 0x00}}));
  b.env.out.clear();
  b.c.style.absolutePosition = 1;
  ASSERT_TRUE(WeaveCmdPosition(b.c, 0));
  EXPECT_TRUE(b.env.out.empty());
  ASSERT_TRUE(WeaveCmdPosition(b.c, 100));
  EXPECT_EQ(b.env.out, (Bytes{0x1B, 0x28, 0x24, 0x04, 0x00, 100, 0, 0, 0}));
  EXPECT_FALSE(WeaveCmdPosition(b.c, 0x8000000));
}

TEST(WeaveEncoder, HeadersColoursAndPageStart) {
  Bench b;
  b.c.style.newStyle = 1;
  b.c.phases[0].horizontalPasses = 2;
  b.c.phases[0].groups[0] = 180;
  ASSERT_TRUE(WeaveCmdRasterHeader(b.c, 40, 80, 180, 7, 1) == 0);  // seven-ink table has no plane 7
  EXPECT_EQ(b.c.counters.error, kWeaveRefused);
  b.c.style.colourTable = 1;
  ASSERT_TRUE(WeaveCmdRasterHeader(b.c, 40, 80, 180, 7, 1));
  EXPECT_EQ(b.env.out, (Bytes{0x1B, 0x69, 0x30, 0x01, 0x01, 20, 0, 180, 0}));
  b.env.out.clear();
  // New-style streams carry no colour commands.
  EXPECT_FALSE(WeaveEncodeCommand(b.c, kCmdColourShort, Bytes{0}));
  EXPECT_FALSE(WeaveEncodeCommand(b.c, 24, {}));
  EXPECT_FALSE(WeaveEncodeCommand(b.c, kCmdNone, {}));

  b.c.style.weaveModeCommand = 2;
  b.c.mode.modeBlockCount = 0;
  ASSERT_TRUE(WeaveEmitPageStart(b.c));
  EXPECT_EQ(Bytes(b.env.out.begin(), b.env.out.begin() + 5), (Bytes{0x1B, 0x28, 0x69, 0x00, 0x00}));
  b.c.style.weaveModeCommand = 3;
  EXPECT_FALSE(WeaveEmitPageStart(b.c));

  b.env.out.clear();
  b.c.style.newStyle = 0;
  b.c.style.longColour = 1;
  ASSERT_TRUE(WeaveCmdColour(b.c, 4));
  EXPECT_EQ(b.env.out, (Bytes{0x1B, 0x28, 0x72, 0x02, 0x00, 0x01, 0x02}));
  b.env.out.clear();
  b.c.style.longColour = 0;
  b.c.mode.kind = 2;  // three inks: each plane takes the next plane's short code
  ASSERT_TRUE(WeaveCmdColour(b.c, 0));
  EXPECT_EQ(b.env.out, (Bytes{0x1B, 0x72, 0x02}));
}

TEST(WeaveEncoder, OldHeadersDotShiftResolutionAndFinePositions) {
  Bench b;
  b.c.phases[0].horizontalPasses = 2;
  b.c.phases[0].groups[0] = 100;
  b.c.phases[0].groups[1] = 20;
  b.c.phases[0].groups[3] = 5;
  b.c.phases[0].groups[4] = 3;
  int32_t density = 0, rows = 0;
  WeaveRasterDensity(b.c, density, rows);
  EXPECT_EQ(density, 20);  // 3600 / (720 / 4)
  EXPECT_EQ(rows, 128);    // every group, idle ones too
  // 40 bytes over two passes: 160 dots; 2 x 3600 / 720 = 10.
  ASSERT_TRUE(WeaveCmdRasterHeader(b.c, 40, 20, 180, 0, 1));
  EXPECT_EQ(b.env.out, (Bytes{0x1B, 0x2E, 0x01, 20, 10, 180, 160, 0}));
  b.env.out.clear();
  EXPECT_FALSE(WeaveCmdRasterHeader(b.c, 40, 20, 256, 0, 1));
  EXPECT_EQ(b.c.counters.error, 0);
  EXPECT_TRUE(b.env.out.empty());

  b.c.mode.dotSize = 3;
  ASSERT_TRUE(WeaveCmdDotShift(b.c, 10));  // 10 x 1440 / 720
  EXPECT_EQ(b.env.out, (Bytes{0x1B, 0x28, 0x65, 0x02, 0x00, 20, 3}));
  b.env.out.clear();

  b.c.style.newStyle = 1;
  b.c.phases[2].horizontalPasses = 2;
  ASSERT_TRUE(WeaveCmdResolution(b.c));  // 14400 / 180 and 2 x 14400 / 720
  EXPECT_EQ(b.env.out, (Bytes{0x1B, 0x28, 0x44, 0x04, 0x00, 0x40, 0x38, 80, 40}));
  b.env.out.clear();

  b.c.mode.horizontalResolution = 1440;
  b.c.mode.leftOffset = 5;
  ASSERT_TRUE(WeaveCmdDotShift(b.c, 10));  // already in 1/1440 inch
  EXPECT_EQ(b.env.out, (Bytes{0x1B, 0x28, 0x65, 0x02, 0x00, 10, 3}));
  b.env.out.clear();
  ASSERT_TRUE(WeaveCmdPositionRelative(b.c, 10));  // 10 + 2 x 5
  EXPECT_EQ(b.env.out, (Bytes{0x1B, 0x28, 0x5C, 0x04, 0x00, 0xA0, 0x05, 20, 0}));
  b.env.out.clear();
  ASSERT_TRUE(WeaveCmdPositionAbsolute(b.c, 10));  // 10 + 5 x 1440 / 720
  EXPECT_EQ(b.env.out, (Bytes{0x1B, 0x28, 0x24, 0x04, 0x00, 20, 0, 0, 0}));
  b.env.out.clear();

  b.c.style.feed32 = 1;
  EXPECT_FALSE(WeaveCmdFeed(b.c, -1));
  EXPECT_EQ(b.c.counters.error, kWeaveRefused);
  EXPECT_TRUE(b.env.out.empty());
}

TEST(WeaveEncoder, DirectionByPassParity) {
  Bench b;
  b.c.style.direction = 1;
  b.c.control.offsetString = 1;
  b.c.counters.pass = 0;
  ASSERT_TRUE(WeaveEmitDirection(b.c));
  b.c.counters.pass = 1;
  ASSERT_TRUE(WeaveEmitDirection(b.c));
  EXPECT_EQ(b.env.out, (Bytes{0x1B, 0x55, 0x31, 0x1B, 0x55, 0x33}));
}

TEST(WeaveScheduler, FeedCodes) {
  Bench b;
  b.c.phases[1].subPasses = 4;
  b.c.tables[1].feedCode = kFeedSubPass;
  std::vector<int> ones;
  for (int k = 0; k < 12; ++k) {
    int32_t f = -1;
    ASSERT_TRUE(WeaveFeedValue(b.c, k, 1, f));
    if (f == 1) ones.push_back(k);
  }
  EXPECT_EQ(ones, (std::vector<int>{3, 7, 11}));
  b.c.tables[0].feedCode = kFeedGroup0;  // has no meaning before phase 2
  int32_t f = 0;
  EXPECT_FALSE(WeaveFeedValue(b.c, 0, 0, f));
  EXPECT_EQ(b.c.counters.error, kWeaveBadThinning);
  b.c.tables[2].feedCode = -10;
  EXPECT_FALSE(WeaveFeedValue(b.c, 0, 2, f));
  b.c.tables[2].feedCode = kFeedList;
  b.c.tables[2].feeds.count = 3;
  b.c.tables[2].feeds.entries = {5, 6, 7};
  ASSERT_TRUE(WeaveFeedValue(b.c, 4, 2, f));
  EXPECT_EQ(f, 6);
  int32_t sum = 0;
  ASSERT_TRUE(WeaveSumFeeds(b.c, 0, 4, 2, sum));
  EXPECT_EQ(sum, 5 + 6 + 7 + 5);
}

// Planning one pass of a head whose rows share lines with the neighbouring passes: 2 rows in group
// 0, 2 in group 1 and 1 in group 4, one line apart, two sub-passes. The edge rows e number
// g4 = 1 (g1 is not below g0), so of the 5 rows with lines row 0 is the leading edge, rows 1-3
// the body and row 4 the trailing edge. The pass's mask is the default 0x5555 (pass 0 of a phase
// without a mask list); its odd-column half is 0x1111 and its even-column half 0x4444. Leading
// rows print the odd half, body rows the whole mask and trailing rows the even half, except that
// the start phase meets the main phase only below it (its leading row prints as a body row) and
// the end phase only above it (its trailing row prints as a body row).
//
// A line that a pass has printed in part can meet the end phase again: a row whose mask would
// strike a dot again prints the leading half instead when that is still missing, else nothing;
// any other phase refuses such a pass. Row 2's line printed with 0x4444 (the even half) lacks
// 0x1111; printed with 0x5555 it lacks neither half of this pass's mask.
TEST(WeaveScheduler, ZonesOfTheStartMainAndEndPhases) {
  constexpr int kIdle = -1, kFails = -2;
  struct Case {
    int phase;
    uint16_t row2Printed;
    std::array<int, 5> masks;  // of rows 0-4, or the whole pass failing
  };
  const Case cases[] = {
      {1, 0, {0x5555, 0x5555, 0x5555, 0x5555, 0x4444}},
      {2, 0, {0x1111, 0x5555, 0x5555, 0x5555, 0x4444}},
      {3, 0, {0x1111, 0x5555, 0x5555, 0x5555, 0x5555}},
      {3, 0x4444, {0x1111, 0x5555, 0x1111, 0x5555, 0x5555}},
      {3, 0x5555, {0x1111, 0x5555, kIdle, 0x5555, 0x5555}},
      {2, 0x4444, {kFails, kFails, kFails, kFails, kFails}},
  };
  for (const Case& e : cases) {
    Bench b;
    WeaveContext& c = b.c;
    c.mode.linesPerPitch = 1;
    c.mode.bytesPerLine = 8;
    c.mode.windowEnd = 1000;
    c.oddEvenMask = 0xAAAA;
    c.oddEvenComplement = 0x5555;
    WeavePhase& p = c.phases[e.phase];
    p.groups[0] = 2;
    p.groups[1] = 2;
    p.groups[4] = 1;
    p.subPasses = 2;
    p.horizontalPasses = 1;
    p.pitch = 1;
    c.tables[e.phase].limit2 = 1000;
    c.counters.phase = e.phase;
    c.counters.passInPhase = 0;
    c.counters.lastStored = 200;
    c.pass.entries.resize(5);
    c.pass.base = 100;
    ASSERT_TRUE(WeaveStoreCreate(c, 16, 256));
    for (int32_t& cursor : c.ringCursors) cursor = -1;  // as a page reset leaves them
    for (int line = 100; line < 105; ++line) {
      LineSlot* slot = WeaveSlotNextFree(c, line);
      ASSERT_NE(slot, nullptr);
      WeaveInitSlot(c, *slot, line, 1);
      if (line == 102) slot->printed = e.row2Printed;
    }
    const std::string what =
        "phase " + std::to_string(e.phase) + ", row 2 printed " + std::to_string(e.row2Printed);
    if (e.masks[0] == kFails) {
      EXPECT_FALSE(WeaveBeginPass(c)) << what;
      EXPECT_EQ(c.counters.error, kWeavePlanFailed) << what;
      continue;
    }
    ASSERT_TRUE(WeaveBeginPass(c)) << what;
    for (int row = 0; row < 5; ++row) {
      const NozzleEntry& entry = c.pass.entries[row];
      EXPECT_EQ(entry.line, 100 + row) << what;
      if (e.masks[row] == kIdle) {
        EXPECT_TRUE(entry.state & kRowIdle) << what << ", row " << row;
      } else {
        EXPECT_FALSE(entry.state & kRowIdle) << what << ", row " << row;
        EXPECT_EQ(entry.mask, e.masks[row]) << what << ", row " << row;
      }
    }
  }
}

// Phase 3 at the bottom of a page of 2000 lines, for a head of 180 rows with lines (45 in group 0,
// 135 in group 1) one pitch of 8 lines apart, printing four sub-passes.
struct Bottom : Bench {
  Bottom(int key, int code, int feedCode) {
    c.mode.linesPerPitch = 8;
    c.mode.pageLines = 2000;
    for (int p : {2, 3}) {
      c.phases[p].groups[0] = 45;
      c.phases[p].groups[1] = 135;
      c.phases[p].subPasses = 4;
      c.phases[p].pitch = 8;
    }
    c.phases[3].key = key;
    c.tables[1].feedCode = kFeedSubPass;
    c.tables[2].feedCode = kFeedGroup0;
    c.tables[2].passLimit = kNoPassLimit;
    c.tables[3].feedCode = feedCode;
    c.tables[3].phaseCode = code;
    c.tables[3].passLimit = 32;
  }
  // The bottom distance is the number of page lines below the head's last row. With the head at
  // base b its last row prints line b + 179 x 8 = b + 1432, and a page of 2000 lines has
  // 1999 - (b + 1432) = 567 - b lines below that: the base that leaves d lines is 567 - d.
  static int BaseFor(int d) { return 567 - d; }
};

// The phase-2 pass that cannot go on is pass 5, with its feed of 45 lines. Phase 3 feeds "as
// phase 2", that is g0 = 45 lines, unless its weave key says otherwise; the pass c whose feed the
// key's rule may take is 0, since neither phase 1 nor phase 2 feeds from a list.
TEST(WeaveBoundaries, EndPhaseByKey) {
  {
    // Key 8: a feed of 11 and 16 passes, whatever the distance. Distance 20: base 547, then 558.
    Bottom b(8, 50, kFeedGroup0);
    int32_t base = Bottom::BaseFor(20), phase = 2, k = 5;
    ASSERT_TRUE(WeaveSetupBottom(b.c, base, phase, k, base, 45));
    EXPECT_EQ(phase, 3);
    EXPECT_EQ(k, 0);
    EXPECT_EQ(base, 558);
    EXPECT_EQ(b.c.tables[3].passLimit, 16);
    EXPECT_EQ(b.c.tables[3].start, 558);
  }
  // Key 4: the feed of phase 3's pass 0 (45), and d + 24 passes when d is 7 or more, else 31.
  // Distance 20 (base 547): 44 passes, base 592. Distance 5 (base 562): 31 passes, base 607.
  struct Case {
    int distance, limit, base;
  };
  for (const Case& e : {Case{20, 44, 592}, Case{5, 31, 607}}) {
    Bottom b(4, 50, kFeedGroup0);
    int32_t base = Bottom::BaseFor(e.distance), phase = 2, k = 5;
    ASSERT_TRUE(WeaveSetupBottom(b.c, base, phase, k, base, 45));
    EXPECT_EQ(b.c.bottomDistance, e.distance);
    EXPECT_EQ(b.c.tables[3].passLimit, e.limit) << "distance " << e.distance;
    EXPECT_EQ(base, e.base) << "distance " << e.distance;
  }
  {
    // Key 99 names no rule: the page cannot end, error 8.
    Bottom b(99, 50, kFeedGroup0);
    int32_t base = Bottom::BaseFor(20), phase = 2, k = 5;
    EXPECT_FALSE(WeaveSetupBottom(b.c, base, phase, k, base, 45));
    EXPECT_EQ(b.c.counters.error, kWeaveBadThinning);
  }
}

// Code 102 at distance 40 (base 527) with phase 3 feeding 3 lines a pass (x = 3): the distance
// past the first pitch is r = 40 - 8 + 1 = 33, the passes 4 sub-passes x 8 lines + r / x =
// 32 + 11 = 43, and the feed to the new base x = 3: base 530. Code 108 names no rule; a phase 3
// without passes ends the page (error 9).
TEST(WeaveBoundaries, EndPhaseByCode) {
  Bottom b(3, 102, kFeedThree);
  int32_t base = Bottom::BaseFor(40), phase = 2, k = 5;
  ASSERT_TRUE(WeaveSetupBottom(b.c, base, phase, k, base, 45));
  EXPECT_EQ(b.c.tables[3].passLimit, 43);
  EXPECT_EQ(base, 530);
  Bottom none(3, 108, kFeedThree);
  base = Bottom::BaseFor(40);
  phase = 2;
  k = 5;
  EXPECT_FALSE(WeaveSetupBottom(none.c, base, phase, k, base, 45));
  Bottom empty(3, 104, kFeedThree);
  empty.c.tables[3].passLimit = 0;
  EXPECT_FALSE(WeaveSetupBottom(empty.c, base, phase, k, base, 45));
  EXPECT_EQ(empty.c.counters.error, kWeavePageEnd);
}

// The bottom phase starts an offset below the current base (500), by its code and the bottom
// distance q, and then g0 = 30 rows further.
TEST(WeaveBoundaries, BottomPhaseStart) {
  struct Case {
    int code, key, q, offset;
  };
  const Case cases[] = {
      {-200, 1, 9, 6},    // by key 1: min(q + 1, 6) = min(10, 6)
      {-3, 0, 2, 2},      // a negative code: min(-code, q) = min(3, 2)
      {-3, 0, 9, 3},      // min(3, 9)
      {7, 0, 2, 7},       // a positive code is the offset itself
      {-200, 24, 0, 5},   // by key 24: 5 at q = 0,
      {-200, 24, 8, 8},   // else (q - 1) mod 5 + 6 = 7 mod 5 + 6
      {-200, 24, 13, 8},  // 12 mod 5 + 6
      {-200, 18, 9, 9},   // by key 18: q
      {-200, 26, 5, 5},   // by key 26: q up to 5,
      {-200, 26, 9, 9},   // then (q - 1) mod 5 + 6 = 3 + 6
      {-200, 30, 4, 6},   // by key 30: q + 2
  };
  for (const Case& e : cases) {
    Bench b;
    b.c.mode.linesPerPitch = 8;
    b.c.phases[4].groups[0] = 30;
    b.c.phases[4].subPasses = 1;
    b.c.phases[4].pitch = 8;
    b.c.phases[4].key = e.key;
    b.c.tables[4].phaseCode = e.code;
    b.c.tables[4].feedCode = kFeedGroup0;
    b.c.tables[4].passLimit = kNoPassLimit;
    b.c.bottomDistance = e.q;
    int32_t base = 0;
    ASSERT_TRUE(WeaveStartBottomPhase(b.c, base, 500));
    EXPECT_EQ(base, 500 + e.offset + 30) << "code " << e.code << " key " << e.key << " q " << e.q;
    EXPECT_EQ(b.c.tables[4].start, base);
  }
  // Key 2 names no rule.
  Bench b;
  b.c.tables[4].phaseCode = -200;
  b.c.phases[4].key = 2;
  int32_t base = 0;
  EXPECT_FALSE(WeaveStartBottomPhase(b.c, base, 500));
}

// Set-up from the data files, short of the phase tables.
struct OpenedMode {
  DataOptions options;
  DataFiles files;
  TestEnvironment env{{}};
  WeavePageWindow window{400, -1, nullptr};
  WeavePageDescriptor page{1, &window};
  WeaveOpenArgs args;
  WeaveContext* context = nullptr;

  explicit OpenedMode(std::vector<TestMode> modes) {
    options.modes = std::move(modes);
    files = MakeWeaveData(options);
    args.kind = 8;
    args.horizontalResolution = options.modes[0].h;
    args.verticalResolution = options.modes[0].v;
    args.flags =
        kWeaveStyle2 | kWeaveEdgeAndReset | (options.modes[0].bits == 2 ? uint32_t{kWeaveTwoBits} : 0u);
    args.bytesPerLine = 16;
    args.pageLines = 400;
    args.page = &page;
  }
  ~OpenedMode() { WeaveFreeContext(context); }
  bool Create() {
    env = TestEnvironment(files);
    args.sink.environment = &env;
    WeaveFreeContext(context);
    context = nullptr;
    return WeaveCreateContext(&context, args) != 0;
  }
};

TEST(WeaveSetUp, MarginsScaleFrom360) {
  for (auto [v, lines] : {std::pair{720, 72}, std::pair{180, 18}}) {
    OpenedMode s({{v, v, 2, 1, 1}});
    s.files[1001] = Words({9, 253, 36, 0, 0, 1, 0, 0, 0, -1});
    ASSERT_TRUE(s.Create());
    EXPECT_EQ(s.context->mode.topMargin, lines);
  }
}

TEST(WeaveSetUp, KeysChooseStyleAndPitch) {
  OpenedMode band({{180, 180, 1, 0, 1}});
  ASSERT_TRUE(band.Create());
  EXPECT_EQ(band.context->mode.weaveStyle, 2);
  EXPECT_EQ(band.context->mode.linesPerPitch, 1);
  EXPECT_EQ(band.context->mode.weaveKey, 0);

  OpenedMode interlaced({{720, 720, 1, 1, 1}, {360, 360, 1, 1, 1}, {1440, 720, 1, 4, 2}});
  interlaced.args.horizontalResolution = 1440;
  // The third mode's row names key 3 and a pitch divisor of 90.
  const size_t row = 1 + 2 * 13;
  interlaced.files[1103][2 * (row + 8)] = 90;
  ASSERT_TRUE(interlaced.Create());
  EXPECT_EQ(interlaced.context->mode.weaveStyle, 1);
  EXPECT_EQ(interlaced.context->mode.weaveKey, 3);
  EXPECT_EQ(interlaced.context->mode.linesPerPitch, 8);
}

TEST(WeaveSetUp, ColourOffsetsAndPlaneOrder) {
  OpenedMode s({{720, 720, 1, 1, 1}});
  s.args.kind = 1;  // four inks
  s.files[1001] = Words({9, 253, 0, 0, 0, 1, 0, 0, 0, 0});
  s.files[1102] = s.files[1103];
  s.files[107] = Words({14, 720, 0, 10, 30, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  ASSERT_TRUE(s.Create());
  const WeaveModeRecord& m = s.context->mode;
  EXPECT_EQ(std::vector<int>(m.planeOrder, m.planeOrder + 4), (std::vector<int>{1, 2, 0, 3}));
  EXPECT_EQ(m.largestOffset, 30);
  // Offsets in 1/360 inch at 720 lines per inch: twice the lines.
  s.files[107] = Words({14, 360, 0, 10, 30, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  ASSERT_TRUE(s.Create());
  EXPECT_EQ(s.context->mode.colourOffsets[1], 60);
  // Row 0x8000 means none: the file is not read at all.
  s.files[1001] = Words({9, 253, 0, 0, 0, 1, 0, 0, 0, -32768});
  s.files.erase(107);
  ASSERT_TRUE(s.Create());
  EXPECT_EQ(s.context->mode.largestOffset, 0);
}

TEST(WeaveSetUp, ColourOffsetString) {
  OpenedMode s({{720, 720, 2, 1, 1}});
  s.window.colourOffsets = "ABC0AFF";
  // Base bit offset 12 (parameter 12): the offsets must stay within it.
  s.files[1001] = Words({13, 253, 0, 0, 0, 1, 0, 0, 0, -1, 0, 0, 720, 12});
  ASSERT_TRUE(s.Create());
  EXPECT_EQ(s.context->mode.colourBitOffsets[0], 20);
  EXPECT_EQ(s.context->mode.colourBitOffsets[1], -2);
  EXPECT_EQ(s.context->control.offsetString, 1);
  s.files[1001] = Words({13, 253, 0, 0, 0, 1, 0, 0, 0, -1, 0, 0, 720, 4});
  EXPECT_FALSE(s.Create());
}

TEST(WeaveSetUp, KeyRemap) {
  OpenedMode s({{720, 720, 1, 1, 1}});
  s.files[1001] = Words({9, 253, 0, 0, 0, 0, 0, 0, 0, -1});  // remap mode 0
  s.files[1103][2 * (1 + 5)] = 1500 & 0xFF;
  s.files[1103][2 * (1 + 5) + 1] = 1500 >> 8;
  s.files[1015] = Words({1, 1500, 3, 2, 40, 41});
  s.window.maskCode = 5;
  // Rows up to key 41, all as the mode's own.
  std::vector<int> records{20};
  for (int key = 0; key <= 41; ++key)
    for (int w : {179, 0, 0, 0, -1, -1, -1, -1, -4, -1, 104, 1, 0, 1, 179, -1, 1, 0, 0, 0})
      records.push_back(w);
  s.files[1] = Words(records);
  ASSERT_TRUE(s.Create());
  EXPECT_EQ(s.context->mode.weaveKey, 41);  // 5 mod 3 = 2: the second key of the list
  s.files[1015] = Words({1, 1501, 3, 2, 40, 41});
  EXPECT_FALSE(s.Create());
}

TEST(WeaveSetUp, SixPhaseRecordsWithTheModeFlag) {
  OpenedMode s({{720, 720, 1, 2, 1}});
  s.args.flags |= kWeaveModeFlag;
  // Key 1: six phases of 15 words: groups, sub-passes, feed, mask list, passes, pass limit, phase
  // code, top offset and three spare words.
  std::vector<int> records{7, 0, 0};  // key 7 first, with no phases
  records.insert(records.end(), {1, 6, 15});
  const int phases[6][12] = {
      {0, 0, 0, 0, 0, -1, -9, -1, -1, 0, 0, 12},   {89, 89, 0, 0, 0, 2, -6, -1, 1, -1, 100, -1},
      {89, 89, 0, 0, 0, 2, -4, -1, 1, -1, 89, -1}, {89, 89, 0, 0, 0, 2, -4, -1, 1, -1, 104, -1},
      {45, 0, 0, 0, 0, -1, -4, -1, -1, -2, 0, -1}, {89, 89, 0, 0, 0, 2, 3, -1, 1, 5, 0, -1}};
  for (const auto& phase : phases) {
    records.insert(records.end(), phase, phase + 12);
    records.insert(records.end(), {0, 0, 0});
  }
  records.push_back(-1);
  s.files[106] = Words(records);
  ASSERT_TRUE(s.Create());
  const WeaveContext& c = *s.context;
  EXPECT_EQ(c.mode.topOffset, 12);
  EXPECT_EQ(c.phases[1].groups[1], 89);
  EXPECT_EQ(c.phases[1].subPasses, 2);
  EXPECT_EQ(c.phases[4].subPasses, 1);  // derived: group 1 below group 0
  EXPECT_EQ(c.tables[0].passLimit, 0);
  EXPECT_EQ(c.tables[1].passLimit, kDefaultPassLimit);
  EXPECT_EQ(c.tables[4].passLimit, kNoPassLimit);
  EXPECT_EQ(c.tables[5].passLimit, 5);
  EXPECT_EQ(c.tables[5].feedCode, kFeedList);
  EXPECT_EQ(c.tables[5].feeds.id, 3);
  EXPECT_EQ(c.tables[3].phaseCode, 104);
  EXPECT_EQ(c.control.lastPhase, 5);
  // A key the records do not hold.
  s.files[106] = Words({7, 0, 0, -1});
  EXPECT_FALSE(s.Create());
}

// The entry points, through the public interface.
struct Engine {
  DataOptions options;
  TestEnvironment env;
  WeavePageWindow window{300, -1, nullptr};
  WeavePageDescriptor page{1, &window};
  WeaveContext* context = nullptr;
  Bytes line = Bytes(16, 0x11);

  Engine() : options{{{720, 720, 1, 2, 1}}, false, true}, env(MakeWeaveData(options)) {
    WeaveOpenArgs args;
    args.kind = 8;
    args.horizontalResolution = 720;
    args.verticalResolution = 720;
    args.flags = kWeaveStyle2 | kWeaveThreshold253 | kWeaveEdgeAndReset;
    args.bytesPerLine = 16;
    args.pageLines = 300;
    args.sink.environment = &env;
    args.page = &page;
    EXPECT_TRUE(WeaveOpen(&context, args));
  }
  ~Engine() { WeaveClose(context); }
  int Write(int first, int count, bool printing = true) {
    RasterLineDesc desc;
    desc.bytesPerLine = 16;
    desc.firstLine = first;
    desc.lineCount = count;
    for (int s = 0; s < 8; ++s) desc.planes[s] = line.data();
    const LineSource source{1, &desc};
    return WeaveWriteLines(context, &source, false, printing, false);
  }
};

TEST(WeaveEntryPoints, LineInput) {
  Engine e;
  ASSERT_NE(e.context, nullptr);
  // Staggered head: the offset is two lines, so lines -2 and -1 come first, blank.
  ASSERT_TRUE(e.Write(5, 1));
  EXPECT_EQ(e.context->counters.lastStored, 5);
  for (int l = -2; l < 5; ++l) {
    const LineSlot* slot = WeaveSlotFind(*e.context, l);
    ASSERT_NE(slot, nullptr) << l;
    EXPECT_FALSE(WeaveSlotHasInk(*e.context, *slot)) << l;
  }
  EXPECT_TRUE(WeaveSlotHasInk(*e.context, *WeaveSlotFind(*e.context, 5)));
  EXPECT_EQ(WeaveSlotFind(*e.context, -3), nullptr);

  EXPECT_TRUE(e.Write(6, 0));   // no lines: nothing to do
  EXPECT_FALSE(e.Write(5, 1));  // a line already stored
  RasterLineDesc desc;
  const LineSource other{2, &desc};
  EXPECT_FALSE(WeaveWriteLines(e.context, &other, false, true, false));
  EXPECT_FALSE(WeaveWriteLines(e.context, nullptr, false, true, false));
  EXPECT_FALSE(WeaveWriteLines(nullptr, nullptr, true, true, false));

  EXPECT_TRUE(WeaveSetOption(e.context, 3, 16 * 8));
  EXPECT_FALSE(WeaveSetOption(e.context, 3, 64 * 8));
  EXPECT_TRUE(WeaveSetOption(e.context, 3, 0));
  EXPECT_FALSE(WeaveSetOption(e.context, 9, 0));
  EXPECT_FALSE(WeaveSetOption(nullptr, 0, 0));
}

TEST(WeaveEntryPoints, NoSlotWithoutPrinting) {
  Engine e;
  int line = 0;
  while (e.Write(line, 1, false)) ++line;
  EXPECT_EQ(WeaveGetError(e.context), kWeaveNoSlot);
  EXPECT_GT(line, 100);
  EXPECT_TRUE(e.env.out.empty());
  EXPECT_TRUE(e.Write(line, 1, true));  // printing frees the slots again
  EXPECT_FALSE(e.env.out.empty());
}

TEST(WeaveEntryPoints, APageWithoutInkSendsNothing) {
  Engine e;
  e.line.assign(16, 0);
  for (int l = 0; l < 300; ++l) ASSERT_TRUE(e.Write(l, 1));
  ASSERT_TRUE(WeaveWriteLines(e.context, nullptr, true, true, false));
  EXPECT_TRUE(e.env.out.empty());
  EXPECT_EQ(WeaveGetError(e.context), 0);  // the page was reset for the next
}

TEST(WeaveEntryPoints, InputDisabledTakesNoLines) {
  DataOptions options{{{720, 720, 1, 2, 1}}, false, false};
  TestEnvironment env(MakeWeaveData(options));
  WeaveOpenArgs args;
  args.kind = 0;
  args.horizontalResolution = 720;
  args.verticalResolution = 720;
  args.flags = kWeaveStyle2 | kWeaveEdgeAndReset | kWeaveInputDisabled;
  args.bytesPerLine = 16;
  args.pageLines = 300;
  args.sink.environment = &env;
  WeaveContext* context = nullptr;
  ASSERT_TRUE(WeaveOpen(&context, args));
  RasterLineDesc desc;
  desc.lineCount = 1;
  const LineSource source{1, &desc};
  EXPECT_FALSE(WeaveWriteLines(context, &source, false, true, false));
  EXPECT_EQ(WeaveDescribe(context).slotCount, 0);
  WeaveClose(context);
}

}  // namespace
}  // namespace korvane::weave::test
