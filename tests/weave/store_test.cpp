// The line store sizes itself by the machine's memory: what does not fit goes to a spill file.
#include <gtest/gtest.h>

#include <memory>

#include "platform/file.h"
#include "weave/internal.h"
#include "weave_fixture.h"

namespace korvane::weave::test {
namespace {

struct Store {
  TestEnvironment env{{}};
  std::unique_ptr<WeaveContext> owner = std::make_unique<WeaveContext>();
  WeaveContext& c = *owner;
  explicit Store(uint64_t memory) {
    env.memory = memory;
    c.sink.environment = &env;
    c.mode.linesPerPitch = 2;
  }
  ~Store() { WeaveSpillClose(c); }
};

TEST(WeaveStore, AllSlotsInMemoryWhenTheyFit) {
  Store s(uint64_t{8} * 256);
  ASSERT_TRUE(WeaveStoreCreate(s.c, 8, 256));
  EXPECT_EQ(s.c.slots.size(), 8u);
  EXPECT_EQ(s.c.slotsPerRing, 4);
  EXPECT_EQ(s.c.slotsInMemory, 8);
  EXPECT_TRUE(s.c.staging.empty());
  EXPECT_EQ(s.c.spill, nullptr);
  EXPECT_EQ(s.c.slots[0].flags & kSlotOwnsBlock, kSlotOwnsBlock);
  EXPECT_EQ(s.c.slots[1].data - s.c.slots[0].data, 256);
}

// Room for 3 of 8 slots: the table doubles to 16, the staging buffer holds 16 / 2 images, slots
// 3 to 15 live in the file at their slot offsets, and "EOF" ends it at 16 * 256 - 3.
TEST(WeaveStore, SlotsThatDoNotFitSpill) {
  Store s(uint64_t{3} * 256);
  ASSERT_TRUE(WeaveStoreCreate(s.c, 8, 256));
  EXPECT_EQ(s.c.slots.size(), 16u);
  EXPECT_EQ(s.c.slotsPerRing, 8);
  EXPECT_EQ(s.c.slotsInMemory, 3);
  EXPECT_EQ(s.c.staging.size(), 256u * 16 / 2);
  ASSERT_NE(s.c.spill, nullptr);
  EXPECT_EQ(s.c.slots[2].flags & kSlotInMemory, kSlotInMemory);
  EXPECT_EQ(s.c.slots[3].flags & (kSlotInMemory | kSlotOwnsBlock), 0);
  EXPECT_EQ(s.c.slots[3].fileOffset, 3 * 256);
  EXPECT_EQ(s.c.slots[15].fileOffset, 15 * 256);
  const std::string path = s.c.spill->path;
  const auto file = platform::ReadWholeFile(path);
  ASSERT_TRUE(file.has_value());
  ASSERT_EQ(file->size(), 16u * 256);
  EXPECT_EQ(std::string(file->end() - 3, file->end()), "EOF");
  WeaveSpillClose(s.c);
  EXPECT_FALSE(platform::FileExists(path));
}

}  // namespace
}  // namespace korvane::weave::test
