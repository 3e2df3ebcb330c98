/*
 * Checks that a block's ownership stays unambiguous through allocation, refusal, move and release,
 * both for plain records released by hand and for the owning wrapper.
 */
#include "imaging/common/memory.h"

#include <gtest/gtest.h>

namespace korvane::imaging {
namespace {

TEST(MemoryInterface, ZeroFilledBufferRecordHoldsItsSize) {
  BufferRecord buffer{};
  ASSERT_EQ(ImgAllocBuffer(buffer, 300, 1), kImgOk);
  ASSERT_NE(buffer.pointer, nullptr);
  EXPECT_EQ(buffer.pointer, buffer.raw);  // locking answers the block itself
  EXPECT_EQ(buffer.size, 300);
  const auto* bytes = static_cast<const uint8_t*>(buffer.pointer);
  for (int i = 0; i < 300; ++i) ASSERT_EQ(bytes[i], 0) << i;
  EXPECT_EQ(ImgUnlock(buffer.raw), 0);
  EXPECT_EQ(ImgReleaseBuffer(buffer), kImgOk);
  EXPECT_EQ(buffer.raw, nullptr);
  EXPECT_EQ(ImgReleaseBuffer(buffer), kImgOk);  // an empty record releases nothing
}

TEST(MemoryInterface, AbsurdSizeIsRefusedAndLeavesTheRecordAlone) {
  // Recognisable values stand in the record beforehand, so a refused call that wrote to any field
  // would show below.
  BufferRecord buffer{77, &buffer, nullptr};
  EXPECT_EQ(ImgAllocBuffer(buffer, kImgMaxBlockBytes + 1, 0), kImgAllocFailed);
  EXPECT_EQ(ImgAllocBuffer(buffer, -1, 0), kImgAllocFailed);
  EXPECT_EQ(buffer.size, 77);
  EXPECT_EQ(buffer.pointer, &buffer);
  EXPECT_EQ(buffer.raw, nullptr);
}

TEST(MemoryInterface, OwnerReleasesAndHandsOver) {
  ImgBuffer owner;
  ASSERT_EQ(owner.Allocate(16, true), kImgOk);
  // Byte 15 is the last of the 16, and its value identifies the block after the move.
  owner.bytes()[15] = 9;
  ImgBuffer moved = std::move(owner);
  EXPECT_TRUE(owner.empty());
  EXPECT_EQ(moved.bytes()[15], 9);
  // After detaching, only the record holds the block, so it must be released by hand.
  BufferRecord kept = moved.Detach();
  EXPECT_TRUE(moved.empty());
  EXPECT_EQ(ImgReleaseBuffer(kept), kImgOk);
  // A refused allocation leaves the moved-from owner empty, and releasing it still succeeds.
  EXPECT_EQ(owner.Allocate(kImgMaxBlockBytes + 1, false), kImgAllocFailed);
  EXPECT_EQ(owner.Release(), kImgOk);
}

}  // namespace
}  // namespace korvane::imaging
