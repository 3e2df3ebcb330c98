// The bounds that keep broken dot tables from driving the sums and indices past their ranges: each
// takes a branch only outside its range, and must answer what a plain clamp answers everywhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "imaging/common/diffusion/stage.h"

namespace korvane::imaging::diffusion {
namespace {

TEST(DiffusionBounds, AnswerAsAClampDoesAtEveryEdge) {
  const int32_t b = kErrorBound;
  const int32_t values[] = {INT32_MIN, INT32_MIN + 1, -2 * b, -b - 1, -b,    -b + 1,        -1,       0,
                            1,         b - 1,         b,      b + 1,  2 * b, INT32_MAX - b, INT32_MAX};
  for (const int32_t v : values) EXPECT_EQ(Bounded(v), std::clamp(v, -b, b)) << v;
  for (const int32_t last : {0, 254, 255}) {
    for (const int32_t i : {INT32_MIN, -256, -1, 0, 1, last - 1, last, last + 1, 4 * last + 9, INT32_MAX})
      EXPECT_EQ(ClampedIndex(i, last), std::clamp(i, 0, std::max(last, 0))) << i << " to " << last;
  }
}

}  // namespace
}  // namespace korvane::imaging::diffusion
