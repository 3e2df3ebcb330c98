// The page as the inks would look on white paper. Inks are filters: each passes a share of the
// light that the paper reflects, so overlapping inks multiply. A picture pixel that stands for a
// block of dots takes each ink at the share of the block it covers, large dots counting more than
// small ones.
#include <algorithm>
#include <cmath>

#include "inspect.h"

namespace korvane::inspect {
namespace {

// Ink cover of a dot, in tenths of a full dot: none, small, medium, large.
constexpr int kCoverTwoBits[4] = {0, 4, 7, 10};
// A one-bit job strikes code 1 alone, and there it is a full dot, while the same code counts as a
// small dot in the two-bit table.
constexpr int kCoverOneBit[4] = {0, 10, 10, 10};
constexpr int kFullCover = 10;
// No picture side beyond this, so that a wide crop or a fine dpi cannot ask for gigabytes.
constexpr int32_t kMaxSide = 1 << 13;

// One picture row from per-ink cover sums over `area` dots a pixel.
void Shade(const std::vector<int64_t>& cover, int32_t width, const std::vector<int64_t>& area, uint8_t* out) {
  for (int32_t px = 0; px < width; ++px) {
    double light[3] = {1.0, 1.0, 1.0};
    for (int ink = 0; ink < kInkCount; ++ink) {
      const int64_t sum =
          cover[static_cast<size_t>(ink) * static_cast<size_t>(width) + static_cast<size_t>(px)];
      if (sum == 0) continue;
      // A pixel of four dots with one large and one small dot has a cover of 14 out of 40, a share
      // of 0.35. A colour channel that the ink blocks wholly then keeps 0.65 of its light, and 255
      // comes out as 166.
      const double share = std::min(
          1.0, static_cast<double>(sum) / static_cast<double>(area[static_cast<size_t>(px)] * kFullCover));
      const std::array<uint8_t, 3> colour = InkColour(ink);
      for (int c = 0; c < 3; ++c) light[c] *= 1.0 - share * (1.0 - colour[static_cast<size_t>(c)] / 255.0);
    }
    for (int c = 0; c < 3; ++c) out[3 * px + c] = static_cast<uint8_t>(std::lround(255.0 * light[c]));
  }
}

// A line packs four two-bit codes into a byte, the leftmost in the top bits: byte 0x1B at k = 2
// holds the codes 0, 1, 2, 3 for columns 8 to 11, and `visit` gets columns 9 to 11. The byte range
// is rounded outwards, so each dot is still checked against x_begin and x_end.
template <typename Visit>
void ForEachDot(const DotPlane& plane, int32_t y, int32_t x_begin, int32_t x_end, Visit visit) {
  const std::vector<uint8_t>& line = plane.Line(y);
  const size_t first = static_cast<size_t>(x_begin) >> 2;
  // A line may hold fewer bytes than the range asks for; the dots past its end count as blank.
  const size_t last = std::min(line.size(), (static_cast<size_t>(x_end) + 3) >> 2);
  for (size_t k = first; k < last; ++k) {
    const uint8_t byte = line[k];
    if (byte == 0) continue;
    for (int p = 0; p < 4; ++p) {
      const int code = byte >> (6 - 2 * p) & 3;
      const int32_t x = static_cast<int32_t>(k * 4) + p;
      if (code != 0 && x >= x_begin && x < x_end) visit(x, code);
    }
  }
}

// Draws a region at one dot per pixel, then enlarges it: each row of dots is summed per ink,
// shaded once into `row`, and copied out as zoom by zoom squares.
Picture DrawCrop(const Page& page, const PictureOptions& options, const int* cover_of) {
  Picture picture;
  const int32_t zoom = std::clamp(options.zoom, 1, 64);
  // Dividing the limit by the zoom keeps the enlarged side within kMaxSide: at zoom 64 a crop is
  // cut to 128 dots a side.
  const int32_t w = std::clamp(options.crop_width, 0, kMaxSide / zoom);
  const int32_t h = std::clamp(options.crop_height, 0, kMaxSide / zoom);
  if (w == 0 || h == 0) return picture;
  picture.width = w * zoom;
  picture.height = h * zoom;
  picture.rgb.assign(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 3, 0);
  std::vector<int64_t> cover(static_cast<size_t>(kInkCount) * static_cast<size_t>(w));
  const std::vector<int64_t> area(static_cast<size_t>(w), 1);
  std::vector<uint8_t> row(static_cast<size_t>(w) * 3);
  for (int32_t r = 0; r < h; ++r) {
    std::fill(cover.begin(), cover.end(), 0);
    // Added in 64 bits, as crop_y plus r may pass the 32-bit range. A row above the page skips the
    // block below, keeps zero cover and so comes out white.
    const int64_t y = static_cast<int64_t>(options.crop_y) + r;
    if (y >= 0 && y < INT32_MAX && options.crop_x >= 0) {
      const int32_t x_begin = options.crop_x;
      const int32_t x_end =
          static_cast<int32_t>(std::min<int64_t>(INT32_MAX, static_cast<int64_t>(x_begin) + w));
      for (int ink = 0; ink < kInkCount; ++ink) {
        int64_t* ink_cover = cover.data() + static_cast<size_t>(ink) * static_cast<size_t>(w);
        ForEachDot(page.inks[static_cast<size_t>(ink)], static_cast<int32_t>(y), x_begin, x_end,
                   [&](int32_t x, int code) { ink_cover[x - x_begin] += cover_of[code]; });
      }
    }
    Shade(cover, w, area, row.data());
    for (int32_t zy = 0; zy < zoom; ++zy) {
      uint8_t* out =
          &picture.rgb[(static_cast<size_t>(r * zoom + zy) * static_cast<size_t>(picture.width)) * 3];
      // With zoom 3, dot 1 of the row fills pixels 3 to 5 in each of three picture rows.
      for (int32_t px = 0; px < w; ++px) {
        for (int32_t zx = 0; zx < zoom; ++zx)
          std::copy_n(&row[static_cast<size_t>(px) * 3], 3, out + 3 * (px * zoom + zx));
      }
    }
  }
  return picture;
}

}  // namespace

// Hands a crop to DrawCrop; otherwise scales the page down. The columns are assigned to pixels
// once, then each picture row sums the cover of its block of lines and shades it in one call.
Picture DrawPage(const Page& page, const PictureOptions& options) {
  const int* cover_of = page.bits_per_pixel == 1 ? kCoverOneBit : kCoverTwoBits;
  if (options.crop) return DrawCrop(page, options, cover_of);

  // Both resolutions are divisors below, so a zero or negative one counts as 1.
  const int64_t h_res = std::max(page.horizontal_resolution, 1);
  const int64_t v_res = std::max(page.vertical_resolution, 1);
  int64_t width = page.Width(), height = page.Height();
  if (page.page_resolution > 0) {
    // Paper sizes are in steps of 1 / page_resolution inch: a width of 2976 at 360 becomes 5952
    // dots at 720 per inch. The larger of paper and struck dots counts, so dots beyond the paper
    // stay in the picture.
    width = std::max(width, static_cast<int64_t>(page.paper_width) * h_res / page.page_resolution);
    height = std::max(height, static_cast<int64_t>(page.paper_length) * v_res / page.page_resolution);
  }
  width = std::clamp<int64_t>(width, 1, DotPlane::kMaxColumns);
  height = std::clamp<int64_t>(height, 1, DotPlane::kMaxLines);

  // Without a requested dpi, the coarser resolution is halved until the longer side fits. A page
  // of 5952 x 8418 dots at 720 per inch with a max_side of 1600 goes through 360 and 180 to 90
  // dpi, which makes its height about 1052 pixels.
  int64_t dpi = options.dpi > 0 ? options.dpi : std::min(h_res, v_res);
  const int64_t max_side = std::max(options.max_side, 16);
  if (options.dpi <= 0) {
    while (dpi > 1 && std::max(width * dpi / h_res, height * dpi / v_res) > max_side) dpi /= 2;
  }
  // With no more pixels than dots per inch, neighbouring pixels never start at the same dot, so no
  // pixel inside the picture is left without one.
  dpi = std::min({dpi, h_res, v_res});
  while (dpi > 1 && std::max(width * dpi / h_res, height * dpi / v_res) >= kMaxSide) dpi /= 2;
  Picture picture;
  // Rounded up, so that a last, partly filled pixel keeps its dots: 10 columns at 3 dots a pixel
  // make 4 pixels.
  picture.width = static_cast<int32_t>((width * dpi + h_res - 1) / h_res);
  picture.height = static_cast<int32_t>((height * dpi + v_res - 1) / v_res);
  picture.rgb.assign(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 3, 0);

  // Pixel p covers the dots from ceil(p * res / dpi) up to the next pixel's first.
  const auto first_dot = [dpi](int64_t p, int64_t res) { return (p * res + dpi - 1) / dpi; };
  const int32_t w = picture.width;
  std::vector<int64_t> area(static_cast<size_t>(w));
  std::vector<int32_t> pixel_of(static_cast<size_t>(width));
  for (int32_t px = 0; px < w; ++px) {
    // Blocks differ in size when the resolution is no multiple of the dpi, hence an area for each
    // column. At 720 dots and 300 dpi the pixels start at columns 0, 3, 5 and 8, so they are 3, 2
    // and 3 dots wide.
    const int64_t x0 = first_dot(px, h_res), x1 = std::min(width, first_dot(px + 1, h_res));
    for (int64_t x = x0; x < x1; ++x) pixel_of[static_cast<size_t>(x)] = px;
    area[static_cast<size_t>(px)] = x1 - x0;
  }
  std::vector<int64_t> cover(static_cast<size_t>(kInkCount) * static_cast<size_t>(w));
  std::vector<int64_t> block_area(static_cast<size_t>(w));
  for (int32_t py = 0; py < picture.height; ++py) {
    std::fill(cover.begin(), cover.end(), 0);
    const int64_t y0 = first_dot(py, v_res), y1 = std::min(height, first_dot(py + 1, v_res));
    for (int64_t y = y0; y < y1; ++y) {
      for (int ink = 0; ink < kInkCount; ++ink) {
        int64_t* ink_cover = cover.data() + static_cast<size_t>(ink) * static_cast<size_t>(w);
        ForEachDot(
            page.inks[static_cast<size_t>(ink)], static_cast<int32_t>(y), 0, static_cast<int32_t>(width),
            [&](int32_t x, int code) { ink_cover[pixel_of[static_cast<size_t>(x)]] += cover_of[code]; });
      }
    }
    // The last pixel can end up with no dots: 5 columns at 3 per inch and 2 dpi give 4 pixels, and
    // the fourth would start at column 5. Its area is raised to 1, so no divisor is zero, and it
    // stays white.
    for (int32_t px = 0; px < w; ++px)
      block_area[static_cast<size_t>(px)] = std::max<int64_t>(1, area[static_cast<size_t>(px)] * (y1 - y0));
    Shade(cover, w, block_area, &picture.rgb[static_cast<size_t>(py) * static_cast<size_t>(w) * 3]);
  }
  return picture;
}

}  // namespace korvane::inspect
