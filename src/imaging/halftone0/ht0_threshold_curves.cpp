// The error-diffusion threshold curves of kind 0, one per resolution family.
//
// A curve is indexed by a level's small-dot share divided by 256 and gives the firing threshold in
// 1/256 of a full dot. The curves are known at eleven telling points each; between them they run
// straight, rounded half up. Index 0 is 128 everywhere: the plain half-way threshold that the table
// build keeps aside for white.
#include <array>

#include "imaging/halftone0/ht0_context.h"

namespace korvane::imaging {
namespace {

constexpr int kKnots = 11;
constexpr std::array<int, kKnots> kKnotIndex = {0, 1, 2, 8, 32, 64, 128, 192, 240, 254, 255};

using Knots = std::array<int16_t, kKnots>;
constexpr Knots kKnotValues[] = {
    {128, 30, 38, 61, 79, 95, 128, 160, 185, 214, 128},    // A: 360 dpi
    {128, 30, 38, 38, 69, 95, 128, 160, 185, 214, 128},    // B: 720 dpi
    {128, 29, 35, 43, 68, 87, 125, 164, 200, 214, 215},    // C: 1440, and 2880 x 1440
    {128, 27, 29, 44, 75, 99, 147, 196, 232, 242, 243},    // D: 1440, selector 1
    {128, 30, 36, 50, 83, 119, 161, 180, 191, 193, 193},   // E: 2880
    {128, 25, 32, 46, 101, 145, 223, 270, 292, 298, 298},  // F: 2880, selector 1
};

constexpr std::array<int16_t, 256> Join(const Knots& knots) {
  std::array<int16_t, 256> curve{};
  for (int k = 0; k + 1 < kKnots; ++k) {
    const int from = kKnotIndex[k];
    const int to = kKnotIndex[k + 1];
    const int span = to - from;
    for (int i = from; i <= to; ++i) {
      // (a (to - i) + b (i - from)) / span, rounded half up; every value is positive.
      const int sum = knots[k] * (to - i) + knots[k + 1] * (i - from);
      curve[i] = static_cast<int16_t>((2 * sum + span) / (2 * span));
    }
  }
  return curve;
}

constexpr std::array<std::array<int16_t, 256>, 6> kCurves = {
    Join(kKnotValues[0]), Join(kKnotValues[1]), Join(kKnotValues[2]),
    Join(kKnotValues[3]), Join(kKnotValues[4]), Join(kKnotValues[5]),
};

static_assert(kCurves[0][8] == 61 && kCurves[5][192] == 270 && kCurves[1][255] == 128);
static_assert(kCurves[0][5] == 50);  // 38 + 23 × 3 / 6 = 49.5, rounded up

}  // namespace

const int16_t* Ht0ThresholdCurve(Ht0Curve curve) {
  return kCurves[static_cast<int>(curve)].data();
}

}  // namespace korvane::imaging
