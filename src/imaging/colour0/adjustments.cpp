/*
 * Changes a colour lookup table, its gray curve and its gray ramp in place, all reached through
 * context.info. The document and RGB adjustments do not edit output values: they alter the input
 * colour of each grid node, then read the old table at those colours to fill a new grid. The
 * density, gain and channel steps work directly on the stored output bytes. Failures come back as
 * result codes, and a missing resource means there is nothing to do.
 */
#include "imaging/colour0/adjustments.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "imaging/colour0/lut_tables.h"
#include "imaging/colour0/rgb_adjust.h"
#include "imaging/common/result_codes.h"

namespace korvane::imaging {
namespace {

// Must agree with NodePixels, which writes four bytes per pixel with the colours in bytes 1 to 3.
constexpr PixelLayout kNodeLayout = {4, {1, 2, 3}};

int64_t NodeCount3(const ColourInfoRecord& record) {
  return int64_t{record.gridCounts[0]} * record.gridCounts[1] * record.gridCounts[2];
}

// The input colours of every node of a three-input table as (0, p1, p2, p3), axis 1 slowest.
void NodePixels(const ColourInfoRecord& record, uint8_t* pixels) {
  // Node (i, j, k) lands at (i * count2 + j) * count3 + k, the order of the grid itself. In a 3 x
  // 3 x 3 table, node (1, 2, 0) is number 15.
  int64_t n = 0;
  for (int32_t i = 0; i < record.gridCounts[0]; ++i) {
    for (int32_t j = 0; j < record.gridCounts[1]; ++j) {
      for (int32_t k = 0; k < record.gridCounts[2]; ++k, ++n) {
        uint8_t* p = pixels + n * 4;
        p[0] = 0;
        p[1] = record.axisPoints[0][i];
        p[2] = record.axisPoints[1][j];
        p[3] = record.axisPoints[2][k];
      }
    }
  }
}

// Interpolates the old table at each pixel into a new grid, which then replaces the old one.
int ReplaceGridFrom(Type0ColourContext& context, const uint8_t* pixels) {
  ColourInfoRecord& record = *context.info;
  const int64_t nodes = NodeCount3(record);
  // The new grid needs memory of its own, because interpolating one node reads old values of
  // others. If the allocation fails, the old grid stays in use.
  BufferRecord fresh{};
  if (const int r = ImgAllocBuffer(fresh, nodes * record.channels, 1); r != kImgOk) return r;
  // A copy, so the node layout applies to this call only; its info pointer still leads to the same
  // record and the old grid.
  Type0ColourContext local = context;
  local.layout = kNodeLayout;
  Clr0Interpolate3(local, static_cast<int32_t>(nodes), pixels, static_cast<uint8_t*>(fresh.pointer));
  // The old memory is released only after the last read from it; the record then owns the new
  // block through gridRaw.
  ImgReleaseRaw(record.gridRaw);
  record.gridData = static_cast<uint8_t*>(fresh.pointer);
  record.gridRaw = fresh.raw;
  return kImgOk;
}

int Sign(int32_t v) {
  return (v > 0) - (v < 0);
}

// The document corrections of one node, on the inverted colour (x, y, z).
void CorrectDocumentColour(const Type0ColourContext& context, bool useGrayMap, int32_t& x, int32_t& y,
                           int32_t& z) {
  if (useGrayMap) {
    // The gray part g takes the mapped value and the rest keeps its own. A component of 200 with g
    // = 50 and a map value of 180 becomes (200 * 150 + 50 * 180 + 100) / 200 = 195. A neutral
    // colour becomes exactly its map value. Zero is skipped because the component is the divisor.
    const int32_t g = std::min({x, y, z});
    for (int32_t* c : {&x, &y, &z}) {
      if (*c != 0) *c = (*c * (*c - g) + g * context.grayMap[*c] + *c / 2) / *c;
    }
  }
  // Only a strictly largest component moves, by a percentage of its lead over the next one: (200,
  // 100, 50) with a = 20 gives x = 180. A tie changes nothing.
  const int32_t a = context.density[0], b = context.density[1], c = context.density[2];
  if (x > y && x > z) {
    x -= (x - std::max(y, z)) * a / 100;
  } else if (y > z && y > x) {
    y -= (y - std::max(x, z)) * b / 100;
  } else if (z > y && z > x) {
    z -= (z - std::max(x, y)) * c / 100;
  }
  x = std::max(x, 0), y = std::max(y, 0), z = std::max(z, 0);

  // With a strictly smallest component, both others drop by a percentage of the gap between the
  // smallest and the middle one: (50, 200, 150) with s[0] = 20 gives d = 20 and (50, 180, 130).
  const int16_t* s = context.secondary;
  if (x < y && x < z) {
    const int32_t d = (std::min(y, z) - x) * s[0] / 100;
    y -= d, z -= d;
  } else if (y < x && y < z) {
    const int32_t d = (std::min(x, z) - y) * s[1] / 100;
    x -= d, z -= d;
  } else if (z < x && z < y) {
    const int32_t d = (std::min(x, y) - z) * s[2] / 100;
    x -= d, y -= d;
  }
  x = std::max(x, 0), y = std::max(y, 0), z = std::max(z, 0);

  // The sign of the hue value picks which of the two larger components is lowered. Division cuts
  // toward zero, so 50 with the same sign is added to round. For (50, 200, 150), -10 gives d = -10
  // and z = 140, while 10 gives y = 190.
  const int16_t* h = context.hue;
  if (x < y && x < z) {
    const int32_t d = ((std::min(y, z) - x) * h[0] + 50 * Sign(h[0])) / 100;
    if (h[0] < 0)
      z += d;
    else
      y -= d;
  } else if (y < x && y < z) {
    const int32_t d = ((std::min(x, z) - y) * h[1] + 50 * Sign(h[1])) / 100;
    if (h[1] < 0)
      x += d;
    else
      z -= d;
  } else if (z < x && z < y) {
    const int32_t d = ((std::min(x, y) - z) * h[2] + 50 * Sign(h[2])) / 100;
    if (h[2] < 0)
      y += d;
    else
      x -= d;
  }
  x = std::clamp(x, 0, 255), y = std::clamp(y, 0, 255), z = std::clamp(z, 0, 255);
}

// Memory failures pass; every other failure of an adjustment step is a 1.
int AsStepFailure(int r) {
  return r == kImgOk || r == kImgAllocFailed || r == kImgLockFailed ? r : kImgStepFailed;
}

// The gamma-matrix pre-conversion: linearise with the table's gamma, mix through matrix 1 x
// matrix 2 (rows brought to 1.0), and go back with the pre-conversion gamma.
void GammaMatrix(const Type0ColourContext& context, uint8_t* pixels, int64_t count) {
  // Table gamma is in hundredths: 220 gives the exponent 2.2 and takes level 128 to 56.
  int32_t forward[256];
  const double exponent = static_cast<double>(static_cast<float>(context.gamma) * 0.01f);
  for (int j = 0; j < 256; ++j)
    forward[j] = static_cast<int32_t>(255.0 * std::pow(j / 255.0, exponent) + 0.5);
  // The way back has 512 steps, which keeps one more bit than the 8-bit result until the final
  // shift.
  int32_t back[512];
  for (int i = 0; i < 512; ++i) {
    back[i] = static_cast<int32_t>(511.0 * std::pow(i / 511.0, 100.0 / context.preGamma) + 0.5);
  }
  int32_t m[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // Three products of 16-bit entries can pass 31 bits.
      int64_t sum = 0;
      for (int k = 0; k < 3; ++k) sum += int64_t{context.matrix1[3 * i + k]} * context.matrix2[3 * k + j];
      // After the shift 4096 stands for 1.0: two entries of 8192 multiply to 67108864, which
      // becomes 4096.
      m[i][j] = static_cast<int32_t>(sum >> 14);
    }
    // Spreads a row's deviation from 4096 evenly over its three entries, leaving the sum at most 1
    // off, so that neutral colours stay neutral. A sum of 4090 adds 2 to each entry.
    const int32_t s = m[i][0] + m[i][1] + m[i][2];
    const int32_t v = s > 4096 ? -((s - 4096 + 1) / 3) : (4096 - s + 1) / 3;
    for (int j = 0; j < 3; ++j) m[i][j] += v;
  }
  for (int64_t n = 0; n < count; ++n) {
    uint8_t* p = pixels + n * 4;
    // All three inputs are read before the loop below overwrites the same pixel.
    const int64_t f[3] = {forward[p[1]], forward[p[2]], forward[p[3]]};
    for (int i = 0; i < 3; ++i) {
      const int64_t t = m[i][0] * f[0] + m[i][1] * f[1] + m[i][2] * f[2];
      // White gives 4096 * 255 >> 11 = 510, inside the table. From 0x100000 on, the shift would
      // give 512 or more, so the index is held at 511.
      const int32_t level = t < 0 ? 0 : (t < 0x100000 ? static_cast<int32_t>(t >> 11) : 511);
      p[1 + i] = static_cast<uint8_t>(back[level] >> 1);
    }
  }
}

// Brings the gray curve in line with the adjusted table: the curve's levels go through the gray
// variant of the adjustment and its values are re-read at the adjusted levels.
int CorrectGrayCurve(Type0ColourContext& context, const EngineCreateRecord& words, RgbAdjustRecord& adjust) {
  ColourInfoRecord& record = *context.info;
  GrayCurveRecord& curve = *record.grayCurve;
  const int32_t* offsets = context.create.densityOffset;
  // For this document type, or with any density offset, the curve is released instead of
  // corrected.
  if (context.create.documentType == kDocumentType4 || offsets[0] != 0 || offsets[1] != 0 ||
      offsets[2] != 0) {
    return Clr0ReleaseGrayCurve(record);
  }
  const int r = RgbAdjustCreateGray(words, 0, kRgbLayout4Xrgb, adjust, curve.tableGamma);
  if (r == kImgDropGrayCurve) return Clr0ReleaseGrayCurve(record);
  const int32_t levels = curve.levelCount;
  const int32_t q = curve.channelCount;
  // Two levels are the least that can enclose a value for the interpolation below.
  if (r != kImgOk || levels < 2 || curve.values == nullptr) return kImgLockFailed;
  uint8_t pixels[256 * 4];
  for (int32_t i = 0; i < levels; ++i) {
    uint8_t* p = pixels + 4 * i;
    p[0] = 0;
    p[1] = p[2] = p[3] = curve.levels[i];
  }
  // The first and last levels keep their places; with two levels nothing is adjusted.
  RgbAdjustApplyGray(&adjust, levels - 2, pixels + 4, pixels + 4);

  // New values are gathered apart, since each one is read from old neighbours. The curve is
  // overwritten only at the end, so a failure in the loop leaves it unchanged.
  ImgBuffer fresh;
  if (fresh.Allocate(int64_t{levels} * q * 2, false) != kImgOk) return kImgLockFailed;
  uint16_t* values = fresh.As<uint16_t>();
  for (int32_t m = 0; m < levels; ++m) {
    const int32_t v = pixels[4 * m + 1];
    // Finds the pair of levels around v. With levels 0, 64, 128, 255 and v = 100, i is 2, and old
    // values 1000 and 2000 give 28/64 * 1000 + 36/64 * 2000 = 1562 after the cut.
    int32_t i = 1;
    while (i < levels - 1 && curve.levels[i] < v) ++i;
    const int32_t lo = curve.levels[i - 1], hi = curve.levels[i];
    if (hi <= lo) return kImgLockFailed;
    const long double d = hi - lo;
    for (int32_t c = 0; c < q; ++c) {
      const long double value =
          (hi - v) / d * curve.values[(i - 1) * q + c] + (v - lo) / d * curve.values[i * q + c];
      values[m * q + c] = static_cast<uint16_t>(std::clamp<int64_t>(static_cast<int64_t>(value), 0, 65535));
    }
  }
  std::copy(values, values + int64_t{levels} * q, curve.values);
  return kImgOk;
}

}  // namespace

int Clr0DocumentAdjust(Type0ColourContext& context) {
  ColourInfoRecord& record = *context.info;
  const int64_t nodes = NodeCount3(record);
  ImgBuffer pixels;
  if (const int r = pixels.Allocate(nodes * 4, false); r != kImgOk) return r;
  NodePixels(record, pixels.bytes());
  const int kind = context.lutKind & 0x7F;
  // Kind '3' uses the gray map unconditionally; kinds above '4' use it unless its first entry is
  // 255.
  const bool useGrayMap = kind == '3' || (kind > '4' && context.grayMap[0] != 255);
  // With any other variant the node colours stay as they are, but the grid is still rebuilt and
  // the gray diagonal still written.
  if (context.create.documentVariant == 0) {
    for (int64_t n = 0; n < nodes; ++n) {
      uint8_t* p = pixels.bytes() + n * 4;
      // The corrections work on inverted values; their final clamp to 0..255 keeps the way back
      // within a byte.
      int32_t x = 255 - p[1], y = 255 - p[2], z = 255 - p[3];
      CorrectDocumentColour(context, useGrayMap, x, y, z);
      p[1] = static_cast<uint8_t>(255 - x);
      p[2] = static_cast<uint8_t>(255 - y);
      p[3] = static_cast<uint8_t>(255 - z);
    }
  }
  if (const int r = ReplaceGridFrom(context, pixels.bytes()); r != kImgOk) return r;
  // Nodes with three equal indexes get their values straight from the gray table. This must follow
  // the grid replacement, which would otherwise overwrite them. In a 9 x 9 x 9 table, i = 2 is
  // node (2 * 9 + 2) * 9 + 2 = 182.
  if (record.colourFlag == 1 && kind != '1') {
    for (int32_t i = 0; i < record.gridCounts[0]; ++i) {
      const int64_t node = (int64_t{i} * record.gridCounts[1] + i) * record.gridCounts[2] + i;
      std::memcpy(record.gridData + node * record.channels, context.grayTable + int64_t{i} * record.channels,
                  static_cast<size_t>(record.channels));
    }
  }
  return pixels.Release();
}

int Clr0RgbAdjust(Type0ColourContext& context) {
  ColourInfoRecord& record = *context.info;
  // Works on a copy, so the raised saturation does not stay in the context. The sum is capped at
  // 50: 40 plus 20 gives 50.
  EngineCreateRecord words = context.create;
  if (words.documentType == kDocumentType2 && words.documentVariant == 0) {
    words.saturation = std::min(words.saturation + context.chroma, 50);
  }
  // Selections below 500 use the default gamma and skip the CLUTs, the gamma matrix and the gray
  // curve correction.
  const bool oldTable = context.selectionVersion < 500;
  RgbAdjustRecord* adjust = nullptr;
  const int created =
      RgbAdjustCreate(words, 0, kRgbLayout4Xrgb, adjust, oldTable ? kDefaultGamma : context.gamma);
  if (created != kImgOk) return AsStepFailure(created);

  const int64_t nodes = NodeCount3(record);
  ImgBuffer pixels;
  int result = pixels.Allocate(nodes * 4, false);
  if (result == kImgOk) {
    uint8_t* p = pixels.bytes();
    NodePixels(record, p);
    if (!oldTable) {
      for (int which = 0; which < 2 && result == kImgOk; ++which) {
        // A CLUT number of -1 means none. Any other needs a loaded grid, or the step fails; the
        // second CLUT works on the colours the first one produced.
        if ((which == 0 ? context.clut1 : context.clut2) == -1) continue;
        if (context.clut[which] == nullptr || context.clut[which]->grid == nullptr) {
          result = kImgStepFailed;
        } else {
          Clr0InterpolateClut(p, static_cast<int32_t>(nodes), *context.clut[which]);
        }
      }
      if (result == kImgOk && context.clutGamma != -1) GammaMatrix(context, p, nodes);
    }
    // All but the all-black node (first) and the all-white node (last).
    if (result == kImgOk && nodes > 2) {
      result = AsStepFailure(RgbAdjustApply(*adjust, static_cast<int32_t>(nodes - 2), p + 4, p + 4));
    }
    if (result == kImgOk) result = ReplaceGridFrom(context, p);
    // Runs after the grid has been replaced, so a failure here leaves the new grid in place.
    if (result == kImgOk && !oldTable && record.grayCurve != nullptr) {
      result = CorrectGrayCurve(context, words, *adjust);
    }
    const int released = pixels.Release();
    if (result == kImgOk) result = released;
  }
  // The adjustment record is destroyed on success and failure alike; the first error met is the
  // one returned.
  const int destroyed = RgbAdjustDestroy(adjust);
  return result != kImgOk ? result : destroyed;
}

int Clr0UserCurves(Type0ColourContext& context) {
  const auto* curves = static_cast<const ByteSpan*>(ResDirFind(kResUserCurves, &context.create));
  const int32_t h = context.info->headerValues[0];
  // Three curves of 256 bytes are expected one after another. Missing or short data is no error,
  // and h must be positive because it is a divisor below.
  if (curves == nullptr || curves->size() < 768 || h <= 0) return kImgOk;
  ImgBuffer points;
  if (const int r = points.Allocate((int64_t{h} + 1) * 3 * 4, false); r != kImgOk) return r;
  int32_t* out = points.As<int32_t>();
  for (int k = 0; k < 3; ++k) {
    const uint8_t* curve = curves->data() + 256 * k;
    for (int32_t i = 0; i <= h; ++i) {
      out[k * (h + 1) + i] = (h * curve[std::min<int64_t>(255, 255 * int64_t{i} / h)] + 128) / 255;
    }
  }
  // What these points should adjust was never settled: they are computed and then left alone.
  return points.Release();
}

int Clr0DensityStep(Type0ColourContext& context) {
  ColourInfoRecord& record = *context.info;
  const int64_t black = record.densityBlack, white = record.densityWhite;
  const int64_t bytes = NodeCount3(record) * record.channels;
  for (int64_t n = 0; n < bytes; ++n) {
    uint8_t& c = record.gridData[n];
    // The divisor grows or shrinks with the square of 255 - c. If both densities are 100 it is 255
    // and c keeps its value; with black at 200, c = 128 gives d = 31825 and (32640 + 159) / 318 =
    // 103.
    const int64_t d = 255 * white + ((black - white) * (255 - c) * (255 - c) + 1) / 255;
    // A zero divisor ends the step; bytes before this one have already been changed.
    if (d / 100 == 0) return kImgBadData;
    c = static_cast<uint8_t>((255 * int64_t{c} + d / 200) / (d / 100));
  }
  return kImgOk;
}

int Clr0Gain(Type0ColourContext& context) {
  ColourInfoRecord& record = *context.info;
  if (record.lutType == 0) return kImgBadData;
  // The record's own encoding counts unless it is -1; then type 1 means encoding 1 and any other
  // type 0.
  const int32_t encoding = record.encoding[0] != -1 ? record.encoding[0] : (record.lutType == 1 ? 1 : 0);
  const auto* gain = static_cast<const int32_t*>(ResDirFind(kResGain, &context.create));
  // The gain is in units of 1/1024, so 1024 changes nothing.
  if (gain == nullptr || *gain == 1024) return kImgOk;
  const int64_t g = *gain;
  const int64_t black = record.densityBlack, white = record.densityWhite;
  if ((encoding != 0 && encoding != 1) || white <= 0 || black <= 0) return kImgBadData;
  // The same formula as in Clr0DensityStep, worked out for each of the 256 levels.
  int64_t reach[256];
  for (int64_t i = 0; i < 256; ++i) {
    const int64_t p = (255 * white + ((255 - i) * (255 - i) * (black - white) + 1) / 255) / 100;
    if (p <= 0) return kImgBadData;
    reach[i] = (255 * i + p / 2) / p;
  }
  uint8_t table[256];
  for (int i = 0; i < 256; ++i) {
    // Picks the first level whose reach is at least the gained one, or 255 when none is. With both
    // densities at 100, reach[i] is i, so a gain of 2048 takes 50 to 100 and 200 to 255.
    const int64_t t = (g * reach[i] + 512) >> 10;
    int j = 0;
    while (j < 255 && reach[j] < t) ++j;
    const int k = std::min(j + 1, 255);
    table[i] = static_cast<uint8_t>(reach[j] + std::abs(reach[j] - reach[k]) / 2 < t ? k : j);
  }
  if (record.grayCurve != nullptr && record.grayCurve->values != nullptr) {
    // The ceiling follows the curve's own encoding. An unknown one is refused before the curve,
    // ramp or grid is changed.
    const int32_t limit =
        record.grayCurve->encoding == 0 ? 4079 : (record.grayCurve->encoding == 1 ? 255 : -1);
    if (limit < 0) return kImgBadData;
    const int64_t count = int64_t{record.grayCurve->levelCount} * record.grayCurve->channelCount;
    for (int64_t n = 0; n < count; ++n) {
      uint16_t& v = record.grayCurve->values[n];
      v = static_cast<uint16_t>(std::clamp<int64_t>((g * v + 512) >> 10, 0, limit));
    }
  }
  // The ramp goes through the table, while the grid below is multiplied directly: at a gain of
  // 1536, 100 becomes 150 and 200 stops at 255.
  for (uint8_t& b : record.grayRamp) b = table[b];
  // All four counts multiply, so a fourth count of 0 would leave the grid untouched.
  const int64_t bytes = int64_t{record.gridCounts[0]} * record.gridCounts[1] * record.gridCounts[2] *
                        record.gridCounts[3] * record.channels;
  for (int64_t n = 0; n < bytes; ++n) {
    uint8_t& b = record.gridData[n];
    b = static_cast<uint8_t>(std::clamp<int64_t>((g * b + 512) >> 10, 0, 255));
  }
  return kImgOk;
}

void Clr0DropChannel(Type0ColourContext& context) {
  const auto* drop = static_cast<const uint8_t*>(ResDirFind(kResDropChannel, &context.create));
  if (drop == nullptr || *drop != 1) return;
  ColourInfoRecord& record = *context.info;
  int32_t channel = -1;
  // Stops at the first channel with the code; a table without one is left unchanged.
  for (int32_t c = 0; c < record.channels && channel < 0; ++c) {
    if (record.channelCodes[c] == kDroppableChannelCode) channel = c;
  }
  if (channel < 0) return;
  const int64_t points =
      int64_t{record.gridCounts[0]} * record.gridCounts[1] * record.gridCounts[2] * record.gridCounts[3];
  for (int64_t n = 0; n < points; ++n) record.gridData[n * record.channels + channel] = 0;
  GrayCurveRecord* curve = record.grayCurve;
  // The gray curve stores values of its own, so the channel is cleared there too, provided the
  // curve has that many channels.
  if (curve != nullptr && curve->values != nullptr && channel < curve->channelCount) {
    for (int32_t level = 0; level < curve->levelCount; ++level)
      curve->values[level * curve->channelCount + channel] = 0;
  }
}

}  // namespace korvane::imaging
