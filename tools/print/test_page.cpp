// The built-in test page. Every part of it asks one question of the print: the ramps whether tone
// climbs smoothly and grays stay neutral, the hue field whether colours hold their hue into the
// lights and the darks, the patches whether solids and skin and sky come out as they should, and the
// lines whether the weave puts every dot where it belongs.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "image.h"

namespace korvane::print {
namespace {

using Rgb = std::array<uint8_t, 3>;

constexpr int kWidth = 5400;  // 7.5 inches at 720 dpi
constexpr int kGap = 90;
constexpr Rgb kPaper = {255, 255, 255};
constexpr Rgb kBlack = {0, 0, 0};

uint8_t Mix(int from, int to, int t, int range) {
  return static_cast<uint8_t>(from + (to - from) * t / range);
}

Rgb MixRgb(const Rgb& a, const Rgb& b, int t, int range) {
  return {Mix(a[0], b[0], t, range), Mix(a[1], b[1], t, range), Mix(a[2], b[2], t, range)};
}

// A fully saturated colour of hue h, 0 to 1535 round the circle from red through yellow, green,
// cyan, blue and magenta.
Rgb Hue(int h) {
  const int sector = h / 256, f = h % 256;
  const uint8_t up = static_cast<uint8_t>(f), down = static_cast<uint8_t>(255 - f);
  switch (sector) {
    case 0:
      return {255, up, 0};
    case 1:
      return {down, 255, 0};
    case 2:
      return {0, 255, up};
    case 3:
      return {0, down, 255};
    case 4:
      return {up, 0, 255};
    default:
      return {255, 0, down};
  }
}

// One strip of the page: its height and its pixel at (x, y) within the strip.
struct Strip {
  int height;
  Rgb (*pixel)(int x, int y, int h);
};

Rgb Blank(int, int, int) {
  return kPaper;
}

Rgb GrayRamp(int x, int, int) {
  const uint8_t v = Mix(255, 0, x, kWidth - 1);
  return {v, v, v};
}

// Seventeen steps of 16, so each step can be measured on its own.
Rgb GrayWedge(int x, int, int) {
  const int step = x * 17 / kWidth;
  const uint8_t v = static_cast<uint8_t>(std::max(0, 255 - 16 * step));
  return {v, v, v};
}

// Each primary and secondary from paper through the full colour at mid-width to black.
Rgb ColourRamps(int x, int y, int h) {
  static constexpr Rgb kColours[6] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                                      {0, 255, 255}, {255, 0, 255}, {255, 255, 0}};
  const int band = y * 6 / h;
  if (y * 6 % h < h / 40) return kPaper;  // a thin paper line between the ramps
  const Rgb& full = kColours[band];
  const int half = kWidth / 2;
  return x < half ? MixRgb(kPaper, full, x, half) : MixRgb(full, kBlack, x - half, kWidth - half);
}

// Hue across, from paper at the top through full saturation at mid-height to black at the foot.
Rgb HueField(int x, int y, int h) {
  const Rgb full = Hue(x * 1536 / kWidth);
  const int half = h / 2;
  return y < half ? MixRgb(kPaper, full, y, half) : MixRgb(full, kBlack, y - half, h - half);
}

// Patches in a row of `count`, paper between them.
template <size_t N>
Rgb Patches(const Rgb (&colours)[N], int x, int y, int h) {
  const int cell = kWidth / static_cast<int>(N);
  const int index = std::min(x / cell, static_cast<int>(N) - 1);
  const int inX = x - index * cell;
  if (inX < 30 || inX >= cell - 30 || y < 30 || y >= h - 30) return kPaper;
  return colours[index];
}

Rgb SaturatedPatches(int x, int y, int h) {
  static constexpr Rgb kSolids[] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},   {0, 255, 255}, {255, 0, 255},
                                    {255, 255, 0}, {255, 128, 0}, {128, 0, 255}, {0, 0, 0}};
  return Patches(kSolids, x, y, h);
}

// Skin from the palest to the darkest, and between them the grays a portrait's shadows fall to.
Rgb SkinPatches(int x, int y, int h) {
  static constexpr Rgb kSkin[] = {{255, 228, 206}, {241, 194, 164}, {224, 172, 138},
                                  {198, 140, 104}, {160, 104, 72},  {118, 74, 50},
                                  {84, 54, 38},    {192, 192, 192}, {128, 128, 128}};
  return Patches(kSkin, x, y, h);
}

// A clear sky: deep blue overhead paling to the haze at the horizon, a little warmer to the right.
Rgb Sky(int x, int y, int h) {
  const Rgb zenith = {38, 98, 188}, horizon = {196, 222, 242};
  Rgb c = MixRgb(zenith, horizon, y, h - 1);
  c[0] = static_cast<uint8_t>(std::min(255, c[0] + 24 * x / kWidth));
  return c;
}

// Fine lines in four panels: horizontal and vertical lines 1 to 4 dots wide with gaps as wide,
// a star of spokes that meet below a dot's size, and coloured lines and white lines on black.
Rgb FineLines(int x, int y, int h) {
  const int panel = kWidth / 4;
  const int which = x / panel;
  const int px = x - which * panel - 60, py = y - 60;
  const int inner = panel - 120, innerH = h - 120;
  if (px < 0 || px >= inner || py < 0 || py >= innerH) return kPaper;
  switch (which) {
    case 0: {
      const int width = 1 + py * 4 / innerH;
      return (py / width) % 2 == 0 ? kBlack : kPaper;
    }
    case 1: {
      const int width = 1 + px * 4 / inner;
      return (px / width) % 2 == 0 ? kBlack : kPaper;
    }
    case 2: {
      // The star's centre and radius fall on whole dots.
      const int cx = inner / 2, cy = innerH / 2, radius = std::min(inner, innerH) / 2 - 10;
      const double dx = px - cx + 0.5, dy = py - cy + 0.5;
      const double r = radius;
      if (dx * dx + dy * dy > r * r) return kPaper;
      const double turn = std::atan2(dy, dx) / (2 * 3.14159265358979323846) + 0.5;
      const int spoke = std::clamp(static_cast<int>(turn * 96), 0, 95);
      return spoke % 2 == 0 ? kBlack : kPaper;
    }
    default: {
      static constexpr Rgb kLines[6] = {{255, 0, 0},   {0, 160, 0},   {0, 0, 255},
                                        {0, 200, 255}, {255, 0, 200}, {0, 0, 0}};
      if (py < innerH / 2) {
        const int band = py * 6 / (innerH / 2);
        const int width = px < inner / 2 ? 1 : 2;
        return (py / width) % 3 == 0 ? kLines[band] : kPaper;
      }
      const int qy = py - innerH / 2;
      const int width = px < inner / 2 ? 1 : 2;
      return (qy / width) % 4 == 0 || (px / width) % 4 == 0 ? kPaper : kBlack;
    }
  }
}

constexpr Strip kStrips[] = {
    {300, GrayRamp},    {300, GrayWedge}, {kGap, Blank}, {1200, ColourRamps},
    {kGap, Blank},      {1200, HueField}, {kGap, Blank}, {360, SaturatedPatches},
    {360, SkinPatches}, {480, Sky},       {kGap, Blank}, {1200, FineLines},
};

constexpr int PageHeight() {
  int h = 0;
  for (const Strip& s : kStrips) h += s.height;
  return h;
}

class TestPage final : public PageImage {
 public:
  TestPage() {
    width_ = kWidth;
    height_ = PageHeight();
    kind_ = PixelKind::kRgb;
  }
  bool NextRow(std::vector<uint8_t>& row) override {
    row.resize(static_cast<size_t>(width_) * 3);
    while (strip_ < std::size(kStrips) && y_ >= kStrips[strip_].height) {
      y_ -= kStrips[strip_].height;
      ++strip_;
    }
    if (strip_ == std::size(kStrips)) return false;
    const Strip& s = kStrips[strip_];
    for (int x = 0; x < width_; ++x) {
      const Rgb c = s.pixel(x, y_, s.height);
      std::copy(c.begin(), c.end(), row.begin() + static_cast<ptrdiff_t>(x) * 3);
    }
    ++y_;
    return true;
  }

 private:
  size_t strip_ = 0;
  int y_ = 0;
};

}  // namespace

std::unique_ptr<PageImage> MakeTestPage() {
  return std::make_unique<TestPage>();
}

}  // namespace korvane::print
