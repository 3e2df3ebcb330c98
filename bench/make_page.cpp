// korvane-bench-page: a photo-like page for timing whole jobs, written to standard output.
//
//   korvane-bench-page gray|rgb|cmyk WIDTH HEIGHT
//
// A photograph is mostly smooth tone with some texture, a few hard edges and a little grain; a page
// of flat fills or of pure noise would time the halftoning in a way no print job does. The three
// kinds are one picture: gray is its luminance and CMYK its plain separation, so the yardstick
// dithers what the printer prints.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Rgb {
  int r, g, b;
};

int Clamp(int v) {
  return v < 0 ? 0 : v > 255 ? 255 : v;
}

// The picture at one pixel: a sky-like vertical ramp, soft hills of colour, a disc and a bar with
// hard edges, and film grain from a hash of the position (the same page on every run).
Rgb Pixel(int x, int y, int width, int height) {
  const double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
  double r = 70 + 150 * v + 30 * std::sin(6.1 * u + 2.3 * v);
  double g = 110 + 90 * std::sin(3.7 * u) * std::cos(2.9 * v) + 40 * v;
  double b = 200 - 120 * v + 35 * std::cos(5.3 * u - 1.7 * v);
  const double dx = u - 0.62, dy = (v - 0.35) * height / width;
  if (dx * dx + dy * dy < 0.04) {
    r = 235 - 200 * (dx * dx + dy * dy) * 20;
    g = 180 - 60 * dy;
    b = 40;
  }
  if (v > 0.72 && v < 0.78 && u > 0.1) {
    r = 30 + 200 * u;
    g = 25;
    b = 25 + 200 * (1 - u);
  }
  uint32_t h = static_cast<uint32_t>(x) * 0x9E3779B1u ^ static_cast<uint32_t>(y) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0xC2B2AE3Du;
  h ^= h >> 13;
  const int grain = static_cast<int>(h & 15) - 8;
  return {Clamp(static_cast<int>(r) + grain), Clamp(static_cast<int>(g) + grain),
          Clamp(static_cast<int>(b) + grain)};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: korvane-bench-page gray|rgb|cmyk WIDTH HEIGHT\n");
    return 2;
  }
  const char* kind = argv[1];
  const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
  const int channels = std::strcmp(kind, "gray") == 0 ? 1 : std::strcmp(kind, "rgb") == 0 ? 3 : 4;
  if (width <= 0 || height <= 0 || (channels == 4 && std::strcmp(kind, "cmyk") != 0)) {
    std::fprintf(stderr, "korvane-bench-page: no such page\n");
    return 2;
  }
  if (channels == 1) std::printf("P5\n%d %d\n255\n", width, height);
  if (channels == 3) std::printf("P6\n%d %d\n255\n", width, height);
  if (channels == 4)
    std::printf("P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE CMYK\nENDHDR\n", width, height);
  std::vector<uint8_t> row(static_cast<size_t>(width) * channels);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgb p = Pixel(x, y, width, height);
      uint8_t* q = row.data() + static_cast<size_t>(x) * channels;
      if (channels == 1) {
        q[0] = static_cast<uint8_t>((299 * p.r + 587 * p.g + 114 * p.b + 500) / 1000);
      } else if (channels == 3) {
        q[0] = static_cast<uint8_t>(p.r);
        q[1] = static_cast<uint8_t>(p.g);
        q[2] = static_cast<uint8_t>(p.b);
      } else {
        const int k = 255 - std::max(p.r, std::max(p.g, p.b));
        q[0] = static_cast<uint8_t>(255 - p.r - k);
        q[1] = static_cast<uint8_t>(255 - p.g - k);
        q[2] = static_cast<uint8_t>(255 - p.b - k);
        q[3] = static_cast<uint8_t>(k);
      }
    }
    if (std::fwrite(row.data(), 1, row.size(), stdout) != row.size()) return 1;
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
