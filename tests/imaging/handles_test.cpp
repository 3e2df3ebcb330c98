/*
 * Exercises tag lookup in a resource directory, directly and through the create record that points
 * to it, then how the handle calls answer null handles, missing colour results and the colour
 * kind. The records are built on the stack, and later checks reuse what earlier ones left in them.
 */
#include "imaging/common/handles.h"

#include <gtest/gtest.h>

namespace korvane::imaging {
namespace {

TEST(ResourceDirectory, FirstMatchWinsAndCountIsBounded) {
  const int32_t a = 1, b = 2;
  ResourceDirectory directory{};
  directory.count = 2;
  directory.entries[0] = {kResGamma, &a};
  directory.entries[1] = {kResGamma, &b};
  EXPECT_EQ(ResDirFind(kResGamma, &directory), &a);
  EXPECT_EQ(ResDirFind(kResGain, &directory), nullptr);
  // Both entries stay filled, so the null answer shows that the count alone decides what is
  // searched.
  directory.count = 0;
  EXPECT_EQ(ResDirFind(kResGamma, &directory), nullptr);
  // A count beyond the directory's room reads no further than the room.
  directory.count = 1 << 30;
  // The match sits in the last slot, so a search that stops short of the full capacity fails here.
  directory.entries[ResourceDirectory::kCapacity - 1] = {kResGain, &b};
  EXPECT_EQ(ResDirFind(kResGain, &directory), &b);

  EngineCreateRecord create{};
  EXPECT_EQ(ResDirFind(kResGamma, &create), nullptr);
  create.resources = &directory;
  EXPECT_EQ(ResDirFind(kResGamma, &create), &a);
  // The cast picks the create record overload; a bare nullptr would fit both pointer types.
  EXPECT_EQ(ResDirFind(kResGamma, static_cast<const EngineCreateRecord*>(nullptr)), nullptr);
}

TEST(Handles, NullHandlesAndMissingColourResultsAnswer512) {
  int32_t next = 0;
  EXPECT_EQ(ImgHalftoneDestroy(nullptr), kImgUnsupported);
  EXPECT_EQ(ImgColourDestroy(nullptr), kImgUnsupported);
  EXPECT_EQ(ImgHalftoneLoadBlock(nullptr, {}, &next), kImgUnsupported);
  EXPECT_EQ(ImgColourLoadBlock(nullptr, {}, &next), kImgUnsupported);
  EXPECT_EQ(ImgHalftoneProcessLines(nullptr, nullptr, nullptr, 0, 0, 0, 0, 2, 0, 0, 0), kImgUnsupported);
  EXPECT_EQ(ImgColourGetInfo(nullptr), nullptr);

  BandRecord band{};
  HalftoneHandle stale{};
  // Starts non-null so that the check below proves the failed create cleared it.
  HalftoneHandle* handle = &stale;
  const ColourList empty{nullptr, nullptr};
  EXPECT_EQ(ImgHalftoneCreate(&band, &empty, 0, &next, &handle), kImgUnsupported);
  EXPECT_EQ(handle, nullptr);
}

TEST(Handles, AxisScaleOnAColourType7ResultChangesNothing) {
  ColourInfoRecord info{};
  ColourResult result{kColourType7, &info};
  EXPECT_EQ(ImgColourSetAxisScale(&result, 2, 2, 2, 2), kImgOk);
  EXPECT_EQ(info.axisScales[0], 0.0f);
  // Same record, only the kind differs: now the four scales are stored.
  result.kind = kColourType0;
  EXPECT_EQ(ImgColourSetAxisScale(&result, 0.5f, 1, 2, 3), kImgOk);
  EXPECT_EQ(info.axisScales[0], 0.5f);
  EXPECT_EQ(info.axisScales[3], 3.0f);
}

}  // namespace
}  // namespace korvane::imaging
