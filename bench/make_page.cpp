// korvane-bench-page: a photo-like page for timing whole jobs, written to standard output.
//
//   korvane-bench-page gray|rgb|cmyk WIDTH HEIGHT [smooth|grainy]
//
// A photograph is mostly smooth tone with some texture, a few hard edges and a little grain; a page
// of flat fills or of pure noise would time the halftoning in a way no print job does. The three
// kinds are one picture: gray is its luminance and CMYK its plain separation, so the yardstick
// dithers what the printer prints.
//
// The smooth page (the default) is a sky, hills, a disc and a bar, with a faint grain that moves
// all three channels together. The grainy page is what scans and camera pictures are like up
// close: fields of light and colour of every size, and film grain of a few levels that each channel
// has of its own. It is made in integers alone, so that it is the same bytes on every
// build: the tests print it too.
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

uint32_t Hash(uint32_t x, uint32_t y, uint32_t salt) {
  uint32_t h = x * 0x9E3779B1u ^ y * 0x85EBCA77u ^ salt * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0xC2B2AE3Du;
  h ^= h >> 13;
  h *= 0x27D4EB2Fu;
  h ^= h >> 16;
  return h;
}

// The smooth picture at one pixel: a sky-like vertical ramp, soft hills of colour, a disc and a
// bar with hard edges, and grain from a hash of the position (the same page on every run).
Rgb SmoothPixel(int x, int y, int width, int height) {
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

// Fractal tone: five octaves of a lattice of random values, each lattice half the cell of the one
// before and half its weight, read between its nodes bilinearly. Cells are sized by the page's
// width, so a small page is the same picture as a large one, only coarser.
class Fractal {
 public:
  explicit Fractal(int width) {
    for (int o = 0; o < kOctaves; ++o) cell_[o] = std::max(4, width / (3 << o));
  }

  // 0 to 255 with most of the weight in the middle; channel c has fields of its own.
  int At(int x, int y, uint32_t c) const {
    int64_t sum = 0;
    for (int o = 0; o < kOctaves; ++o) {
      const int s = cell_[o];
      const int gx = x / s, gy = y / s;
      const int64_t fx = x % s, fy = y % s;
      const uint32_t salt = c * 16 + static_cast<uint32_t>(o);
      auto node = [&](int i, int j) {
        return static_cast<int64_t>(
            Hash(static_cast<uint32_t>(gx + i), static_cast<uint32_t>(gy + j), salt) >> 24);
      };
      const int64_t top = node(0, 0) * (s - fx) + node(1, 0) * fx;
      const int64_t bottom = node(0, 1) * (s - fx) + node(1, 1) * fx;
      sum += ((top * (s - fy) + bottom * fy) << (kOctaves - 1 - o)) / (int64_t{s} * s);
    }
    return static_cast<int>(sum / ((1 << kOctaves) - 1));
  }

 private:
  static constexpr int kOctaves = 5;
  int cell_[kOctaves];
};

// Film grain of one channel: four nibbles of a hash summed, which is close to a bell of about four
// and a half levels either side, from -15 to 15.
int Grain(int x, int y, uint32_t c) {
  const uint32_t h = Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 100 + c);
  const int sum = static_cast<int>((h & 15) + ((h >> 4) & 15) + ((h >> 8) & 15) + ((h >> 12) & 15));
  return (sum - 30) / 2;
}

// The grainy picture: a fractal field of light and shade from deep shadow to highlight, a sky that
// gets paler towards the top, muted colour from a field of each channel's own, as in a landscape,
// and each channel's grain.
Rgb GrainyPixel(const Fractal& fractal, int x, int y, int height) {
  const int light = (fractal.At(x, y, 3) - 128) * 2 + 108 + 40 * (height - y) / height;
  int c[3];
  for (uint32_t k = 0; k < 3; ++k) {
    const int colour = (fractal.At(x, y, k) - 128) / 2;
    c[k] = Clamp(Clamp(light + colour) + Grain(x, y, k));
  }
  return {c[0], c[1], c[2]};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: korvane-bench-page gray|rgb|cmyk WIDTH HEIGHT [smooth|grainy]\n");
    return 2;
  }
  const char* kind = argv[1];
  const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
  const int channels = std::strcmp(kind, "gray") == 0 ? 1 : std::strcmp(kind, "rgb") == 0 ? 3 : 4;
  const bool grainy = argc == 5 && std::strcmp(argv[4], "grainy") == 0;
  if (width <= 0 || height <= 0 || (channels == 4 && std::strcmp(kind, "cmyk") != 0) ||
      (argc == 5 && !grainy && std::strcmp(argv[4], "smooth") != 0)) {
    std::fprintf(stderr, "korvane-bench-page: no such page\n");
    return 2;
  }
  if (channels == 1) std::printf("P5\n%d %d\n255\n", width, height);
  if (channels == 3) std::printf("P6\n%d %d\n255\n", width, height);
  if (channels == 4)
    std::printf("P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE CMYK\nENDHDR\n", width, height);
  const Fractal fractal(width);
  std::vector<uint8_t> row(static_cast<size_t>(width) * channels);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgb p = grainy ? GrainyPixel(fractal, x, y, height) : SmoothPixel(x, y, width, height);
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
