#include <gtest/gtest.h>

#include "imaging/halftone1/diffuse_plane.h"
#include "imaging/halftone1/kind1_state.h"

namespace korvane::imaging {
namespace {

static_assert(sizeof(SmbLevel) == 12);
static_assert(sizeof(SmbTable) == 3 * 512 * 12);

// The 2-bit shifts put four pixels in a byte, first pixel on top, and every pixel of the word
// on its own two bits; the 1-bit shifts likewise for eight pixels.
TEST(CodeLayout, ShiftsCoverEveryBitOnce) {
  uint32_t seen = 0;
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(kCodeShift[i] / 8, i / 4) << i;            // byte of the word
    EXPECT_EQ(kCodeShift[i] % 8, 6 - 2 * (i % 4)) << i;  // top bits first
    seen |= kLargeCode << kCodeShift[i];
  }
  EXPECT_EQ(seen, 0xFFFFFFFFu);
  seen = 0;
  for (int i = 0; i < 32; ++i) {
    EXPECT_EQ(kBitShift[i] / 8, i / 8) << i;
    EXPECT_EQ(kBitShift[i] % 8, 7 - i % 8) << i;
    seen |= 1u << kBitShift[i];
  }
  EXPECT_EQ(seen, 0xFFFFFFFFu);
}

}  // namespace
}  // namespace korvane::imaging
