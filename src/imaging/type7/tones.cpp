// The user's tone sliders, the colour balance and the total-ink limit, applied to the profile's
// ink table. All in double precision; conversions to integers truncate toward zero.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "imaging/type7/type7_context.h"

namespace korvane::imaging {
namespace {

// Shapes the record's ink table in place, in three stages. Clr7AdjustTones starts from a straight
// 256-point curve, and the Curve functions each rework the result of the one before and answer 1
// if they acted. ApplyCurve then resamples the table's rows through that curve, ApplyBalance
// scales single ink columns, and Clr7LimitInk brings down rows that are too heavy. The limit comes
// last because both earlier stages can raise a row's total. ApplyCurve and Clr7LimitInk both use
// the record's scratch array, so nothing kept there survives them.
constexpr double kStep = 0.00392156862745098;          // 1 / 255
constexpr double kShadowTop = 0.23529411764705882;     // 60 / 255
constexpr double kHighlightFrom = 0.7529411764705882;  // 192 / 255
constexpr double kPi = 3.14159265358979323846;

using Curve = double[256];

double Clamp01(double v) {
  return v < 0.0 ? 0.0 : v > 1.0 ? 1.0 : v;
}
double Toward(double t, double target, double w) {
  return t + (target - t) * w;
}
// Maps a slider of -25 to 25 onto a blend weight of 0 to 1; the sign only picks the target curve.
// Both 10 and -10 give 0.4, so Toward moves a point 40% of the way to its target.
double WeightOf(int32_t a) {
  return a > 0 ? a / 25.0 : a / -25.0;
}

// Blends each point toward a cubic that lies above the straight line for a > 0 and below it for a
// < 0. The two targets add up to 2t, so they mirror each other about the line: t = 0.25 aims at
// about 0.474 or 0.026. With a = 10 it becomes 0.25 + 0.4 x 0.224, about 0.34.
int CurveMidtone(int32_t a, Curve& curve) {
  if (a == 0) return 0;
  const double w = WeightOf(a);
  for (double& t : curve) {
    double target;
    if (a > 0)
      target = t > 0.502 ? 1.3267 * t * t * t - 3.7487 * t * t + 3.6008 * t - 0.1787
                         : 1.9059 * t + 0.3422 * t * t - 1.5101 * t * t * t;
    else
      target = t > 0.502 ? -1.3267 * t * t * t + 3.7487 * t * t - 1.6008 * t + 0.1787
                         : 0.0941 * t - 0.3422 * t * t + 1.5101 * t * t * t;
    t = Clamp01(Toward(t, target, w));
  }
  return 1;
}

// A positive slider steepens the middle with an S-shaped target, a negative one flattens the curve
// toward 0.5t + 0.251.
int CurveContrast(int32_t a, Curve& curve) {
  if (a == 0) return 0;
  const double w = WeightOf(a);
  for (double& t : curve) {
    double v;
    if (a > 0) {
      double target;
      if (t <= 0.5) {
        target = 0.0833 * t + 0.3343 * t * t + 2.9941 * t * t * t;
      } else {
        // The upper half is the lower half's cubic turned about the centre: t = 0.25 aims at about
        // 0.089 and t = 0.75 at about 0.911.
        const double u = 1.0 - t;
        target = 0.9167 + 0.0833 * t - 0.3343 * u * u - 2.9941 * u * u * u;
      }
      v = Toward(t, target, w);
    } else {
      // The flat line misses 0 and 1 at its ends, so the end points are pinned there.
      const double base = t < 0.000001 ? 0.0 : t > 0.999999 ? 1.0 : 0.5 * t + 0.251;
      const double e = Toward(t, base, w);
      // Eases from the pinned end into the flat line: g runs from 1 near t = 0 to 0 at t = 0.2, so
      // v leaves 0 and meets e without a jump. The bounds also keep the argument of asin within -1
      // to 1. At t = 0.1, g is 1/3 and v is 8/9 of e.
      if (t > 0.000001 && t < 0.2) {
        const double g = 2.0 * std::asin(1.0 - 5.0 * t) / kPi;
        v = e * (1.0 - g * g);
      } else if (t > 0.8 && t < 0.999999) {
        const double g = 2.0 * std::asin(5.0 * t - 4.0) / kPi;
        v = g * g + e * (1.0 - g * g);
      } else {
        v = e;
      }
    }
    t = Clamp01(v);
  }
  return 1;
}

int CurveShadow(int32_t a, Curve& curve) {
  if (a == 0) return 0;
  const double w = WeightOf(a);
  // Stays 256, so that every point is treated, when no point reaches the shadow top.
  int32_t n = 256;
  for (int32_t i = 0; i < 256; ++i) {
    if (curve[i] >= kShadowTop) {
      n = i;
      break;
    }
  }
  for (int32_t i = 0; i < n; ++i) {
    // Stretches the shadow part to 0 to 1 (4.25 = 255 / 60) so the cubic can work on a full range;
    // the result is shrunk back below. With a = 25 a point at 30/255 gives u = 0.5, a target of
    // about 0.604, and ends near 36.2/255.
    const double u = curve[i] * 4.25;
    const double target = a > 0 ? 1.8977 * u - 1.8606 * u * u + 0.9631 * u * u * u
                                : 0.1006 * u + 1.8544 * u * u - 0.9551 * u * u * u;
    curve[i] = Clamp01(Toward(u, target, w)) * kShadowTop;
  }
  return 1;
}

int CurveHighlight(int32_t a, Curve& curve) {
  if (a == 0) return 0;
  const double w = WeightOf(a);
  int32_t from = -1;
  for (int32_t i = 0; i < 255; ++i) {
    if (curve[i] > kHighlightFrom) {
      from = i;
      break;
    }
  }
  // No point among the first 255 lies above the highlight start, so the curve stays as it is.
  if (from < 0) return 1;
  for (int32_t i = from; i < 256; ++i) {
    // The same stretching for the range from 192/255 up (4.047619 = 255 / 63). With a = 25 a point
    // at 223.5/255 gives u = 0.5, a target of about 0.703, and ends near 236.3/255.
    const double u = (curve[i] - kHighlightFrom) * 4.0476190476190474;
    double target;
    if (a > 0)
      target = u > 0.6349 ? 4.3528 * u * u * u - 11.956 * u * u + 11.02 * u - 2.4163
                          : 1.1909 * u + 0.9372 * u * u - 1.0175 * u * u * u;
    else
      target = u > 0.6349 ? -6.2314 * u * u * u + 16.601 * u * u - 12.807 * u + 3.4372
                          : 0.8059 * u - 0.8906 * u * u + 0.9806 * u * u * u;
    curve[i] = Clamp01(Toward(u, target, w)) * 0.24705882352941178 + kHighlightFrom;
  }
  return 1;
}

int CurveRaiseFloor(int32_t a, Curve& curve) {
  if (a == 0) return 0;
  // The slider runs from -50 to 0, so the weight is 0 to 1. The target starts at 0.7232 for t = 0
  // and ends at about 1, which lifts the low end most: -25 takes a point at 0 to 0.3616.
  const double w = a / -50.0;
  for (double& t : curve)
    t = Clamp01(Toward(t, 0.7232 + 0.0303 * t + 0.3291 * t * t - 0.0824 * t * t * t, w));
  return 1;
}

int CurveScale(int32_t a, Curve& curve) {
  if (a != 1) return 0;
  for (double& t : curve) t *= 0.9608;
  return 1;
}

int CurvePower(int32_t a, int32_t reference, Curve& curve) {
  // Equal values mean an exponent of 1, which changes nothing; a reference of 0 or less cannot
  // serve as divisor.
  if (a == reference || reference <= 0) return 0;
  const double exponent = static_cast<double>(a) / reference;
  for (double& t : curve)
    if (t > 0.000001) t = std::min(1.0, std::pow(t, exponent));
  return 1;
}

// Gives each row the amounts found at its curve position, interpolated between two old rows. A
// curve value of 0.5 is position 127.5, so amounts of 1000 in row 127 and 1010 in row 128 give
// 1005.
void ApplyCurve(const Curve& curve, Type7ColourInfoRecord& r) {
  const int32_t rows = std::clamp(r.rowCount, 0, kClr7Rows);
  const int32_t channels = std::clamp(r.channelCount, 0, kClr7Channels);
  // Rows past the profile's own read as 0.
  const auto old = [&](int32_t row, int32_t c) -> int32_t {
    return row < rows ? r.inkTable[row * channels + c] : 0;
  };
  for (int32_t row = 0; row < rows; ++row) {
    const double x = curve[row] * 255.0;
    const int32_t i = std::min(static_cast<int32_t>(x), 255);
    const int32_t i1 = std::min(i + 1, 255);
    for (int32_t c = 0; c < channels; ++c) {
      const int32_t v =
          i == i1 ? old(i, c) : static_cast<int32_t>((x - i) * (old(i1, c) - old(i, c)) + old(i, c));
      // The new rows collect in scratch because later rows still need the old amounts, whichever
      // way the curve moves them.
      r.scratch[row * channels + c] = static_cast<uint16_t>(v);
    }
  }
  std::memcpy(r.inkTable, r.scratch, static_cast<size_t>(rows * channels) * sizeof(uint16_t));
}

double Shift(double v) {
  return std::clamp(v, -75.0, 75.0);
}

// The factor of one group: its shift through the six points of its channel code's records.
int BalanceFactor(double shift, const BalanceTables& b, int32_t code, int32_t range, double& out) {
  const int32_t* a = b.four[code];
  const int32_t* s = b.six[code];
  // Each position in px belongs to the value at the same index in py, so the sort below has to
  // swap both. The two range ends are among the points; as ApplyBalance has checked the shift
  // against that range, it falls between the first and last sorted point.
  double px[6] = {double(a[2]),
                  double(a[0]),
                  double(a[3]),
                  double(a[1]),
                  double(b.range[range][0]),
                  double(b.range[range][1])};
  double py[6] = {double(s[4]), double(s[2]), double(s[5]), double(s[3]), double(s[1]), double(s[0])};
  for (int pass = 0; pass < 5; ++pass) {
    for (int k = 0; k + 1 < 6; ++k) {
      if (px[k] > px[k + 1]) {
        std::swap(px[k], px[k + 1]);
        std::swap(py[k], py[k + 1]);
      }
    }
  }
  int k = 0;
  while (k < 4 && shift > px[k + 1]) ++k;
  const double dx = px[k + 1] - px[k];
  // Two equal breakpoints would divide 0 by 0: the segment then stands for its first point.
  double value = dx != 0.0 ? (shift - px[k]) * (py[k + 1] - py[k]) / dx + py[k] : py[k];
  // The interpolated value is a change relative to 1, in hundredths or thousandths: 20 gives a
  // factor of 1.2 with scale type 1 and 1.02 with type 2.
  if (b.scaleType == 1)
    value *= 0.01;
  else if (b.scaleType == 2)
    value *= 0.001;
  else
    return kImgBadData;
  value += 1.0;
  if (value < 0.0) return kImgBadData;
  out = value;
  return kImgOk;
}

// Projects the balance point onto three axes, turns each shift into a factor and scales the
// columns. A point of (0, 0) gives three zero shifts; balanceA = 0 with balanceB = 40 gives -20,
// 20 and 40. Range checks and factors are finished before a column is written, so a failure leaves
// the table as ApplyCurve left it.
int ApplyBalance(const ToneSliderRecord& sliders, Type7ColourInfoRecord& r) {
  const double a = sliders.balanceA;
  const double b = sliders.balanceB;
  const double root3 = std::sqrt(3.0);
  const double shift[3] = {Shift(std::fabs(b + a * root3 - 150.0) / 2.0 - 75.0),
                           Shift(std::fabs(b - a * root3 + 150.0) / 2.0 - 75.0),
                           Shift(std::fabs(b + 75.0) - 75.0)};
  const BalanceTables& t = r.balance;
  for (int k = 0; k < 3; ++k)
    if (shift[k] < t.range[k][0] || shift[k] > t.range[k][1]) return kImgUnsupported;
  constexpr int32_t kCodeOf[3] = {4, 5, 3};
  double factor[3];
  for (int k = 0; k < 3; ++k)
    if (const int code = BalanceFactor(shift[k], t, kCodeOf[k], k, factor[k]); code != 0) return code;
  const int32_t rows = std::clamp(r.rowCount, 0, kClr7Rows);
  const int32_t channels = std::clamp(r.channelCount, 0, kClr7Channels);
  // Codes 1 and 4 share the first factor, codes 2 and 5 the second, and code 3 has the third.
  constexpr int32_t kGroupCodes[5] = {1, 4, 2, 5, 3};
  constexpr int32_t kGroupOf[5] = {0, 0, 1, 1, 2};
  for (int g = 0; g < 5; ++g) {
    const int32_t col = Clr7FindChannel(r, kGroupCodes[g]);
    if (col < 0 || col >= channels) continue;  // a missing ink is skipped
    for (int32_t row = 0; row < rows; ++row) {
      uint16_t& v = r.inkTable[row * channels + col];
      // A factor above 1 may push an amount past 16 bits: it saturates instead of wrapping.
      v = static_cast<uint16_t>(std::min<int64_t>(static_cast<int64_t>(v * factor[kGroupOf[g]]), 65535));
    }
  }
  return kImgOk;
}

// 1 - share x excess / amount, floored at 0; an ink absent from the row takes no part (factor 1).
double LimitFactor(double share, int64_t excess, int32_t amount) {
  if (amount <= 0) return 1.0;
  return std::max(0.0, 1.0 - share * static_cast<double>(excess) / amount);
}

}  // namespace

// Each pass finds the heaviest row, derives the factors from it and applies them to whole columns,
// so lighter rows shrink in proportion.
void Clr7LimitInk(Type7ColourInfoRecord& r, int32_t limit) {
  const int32_t rows = std::clamp(r.rowCount, 0, kClr7Rows);
  const int32_t channels = std::clamp(r.channelCount, 0, kClr7Channels);
  const size_t cells = static_cast<size_t>(rows) * static_cast<size_t>(channels);
  if (cells == 0) return;
  const int32_t c1 = Clr7FindChannel(r, 1), c2 = Clr7FindChannel(r, 2), c3 = Clr7FindChannel(r, 3);
  const int32_t c4 = Clr7FindChannel(r, 4), c5 = Clr7FindChannel(r, 5);
  const auto at = [&](int32_t row, int32_t col) -> int32_t {
    return col >= 0 && col < channels ? r.inkTable[row * channels + col] : 0;
  };
  for (;;) {
    std::memcpy(r.scratch, r.inkTable, cells * sizeof(uint16_t));
    int64_t best = -1;
    int32_t bestRow = 0;
    for (int32_t row = 0; row < rows; ++row) {
      int64_t sum = 0;
      for (int32_t c = 0; c < channels; ++c) sum += r.inkTable[row * channels + c];
      if (sum > best) best = sum, bestRow = row;
    }
    if (best > limit) {
      const int64_t d = best - limit;
      // The shares are 3/7, 3/7 and 1/7 of the excess. With 700 too much and 3000 of code 4 in the
      // heaviest row, fa is 1 - 300 / 3000 = 0.9, and code 1 is scaled along with it.
      const double fa = LimitFactor(0.42857142857142855, d, at(bestRow, c4));
      const double fb = LimitFactor(0.42857142857142855, d, at(bestRow, c5));
      const double fc = LimitFactor(0.14285714285714285, d, at(bestRow, c3));
      const auto scale = [&](int32_t col, double f) {
        if (col < 0 || col >= channels) return;
        for (int32_t row = 0; row < rows; ++row) {
          uint16_t& v = r.scratch[row * channels + col];
          v = static_cast<uint16_t>(static_cast<int64_t>(v * f));
        }
      };
      scale(c1, fa), scale(c4, fa), scale(c2, fb), scale(c5, fb), scale(c3, fc);
    }
    // A pass that changes nothing ends the loop; otherwise the reduced table becomes the input of
    // the next pass, where another row may be the heaviest.
    if (std::memcmp(r.scratch, r.inkTable, cells * sizeof(uint16_t)) == 0) return;
    std::memcpy(r.inkTable, r.scratch, cells * sizeof(uint16_t));
  }
}

int Clr7AdjustTones(Type7ColourContext& c) {
  Type7ColourInfoRecord& r = c.info;
  const ToneSliderRecord& s = c.sliders;
  const int32_t limitValue = r.inkDescription[kInkLimitIndex];
  // Without a usable limit the table cannot be held to one.
  if (limitValue <= 0) return kImgBadData;
  // The limit is given in 255ths of full scale: a full scale of 1000 and a value of 100 give 392.
  const int32_t limit = static_cast<int32_t>(r.fullScale * static_cast<double>(limitValue) * kStep);

  Curve& curve = c.toneCurve;
  for (int32_t i = 0; i < 256; ++i) curve[i] = i * kStep;
  int changed = 0;
  // The order counts, since shadow and highlight pick their points by the values the earlier steps
  // left. The |= operator runs every step even after one has answered 1.
  changed |= CurveMidtone(s.midtone, curve);
  changed |= CurveContrast(s.contrast, curve);
  changed |= CurveShadow(s.shadow, curve);
  changed |= CurveHighlight(s.highlight, curve);
  changed |= CurveRaiseFloor(s.floor, curve);
  changed |= CurveScale(s.fixedScale, curve);
  changed |= CurvePower(s.power, r.powerReference, curve);
  if (changed != 0) ApplyCurve(curve, r);

  if (s.balanceA != 0 || s.balanceB != 0)
    if (const int code = ApplyBalance(s, r); code != 0) return code;
  Clr7LimitInk(r, limit);
  return kImgOk;
}

}  // namespace korvane::imaging
