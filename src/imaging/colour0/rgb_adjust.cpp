/*
 * Turns a job's brightness, contrast, saturation, density and gamma settings into byte lookup
 * tables and runs rows of RGB pixels through them. RgbAdjustCreate checks the settings, builds a
 * tone curve, derives one table per channel from it and keeps everything in a single allocated
 * record. RgbAdjustApply then scales saturation, looks up each channel and optionally sharpens
 * along the row. The gray path shares the record: RgbAdjustCreateGray refills its last three
 * tables, so it needs a record that RgbAdjustCreate has made, and RgbAdjustApplyGray reads those
 * tables. RgbAdjustDestroy ends the record's life.
 */
#include "imaging/colour0/rgb_adjust.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "imaging/common/result_codes.h"

namespace korvane::imaging {
namespace {

// 5000 x ln p, rounded, for the primes up to 509.
struct PrimeLog {
  int32_t prime;
  int32_t log;
};
constexpr PrimeLog kPrimeLogs[] = {
    {2, 3466},    {3, 5493},    {5, 8047},    {7, 9730},    {11, 11989},  {13, 12825},  {17, 14166},
    {19, 14722},  {23, 15677},  {29, 16836},  {31, 17170},  {37, 18055},  {41, 18568},  {43, 18806},
    {47, 19251},  {53, 19851},  {59, 20388},  {61, 20554},  {67, 21023},  {71, 21313},  {73, 21452},
    {79, 21847},  {83, 22094},  {89, 22443},  {97, 22874},  {101, 23076}, {103, 23174}, {107, 23364},
    {109, 23457}, {113, 23637}, {127, 24221}, {131, 24376}, {137, 24600}, {139, 24672}, {149, 25020},
    {151, 25086}, {157, 25281}, {163, 25469}, {167, 25590}, {173, 25766}, {179, 25937}, {181, 25992},
    {191, 26261}, {193, 26313}, {197, 26416}, {199, 26467}, {211, 26759}, {223, 27036}, {227, 27125},
    {229, 27169}, {233, 27255}, {239, 27382}, {241, 27424}, {251, 27627}, {257, 27745}, {263, 27861},
    {269, 27974}, {271, 28011}, {277, 28120}, {281, 28192}, {283, 28227}, {293, 28401}, {307, 28634},
    {311, 28699}, {313, 28731}, {317, 28795}, {331, 29011}, {337, 29100}, {347, 29247}, {349, 29275},
    {353, 29332}, {359, 29417}, {367, 29527}, {373, 29608}, {379, 29688}, {383, 29740}, {389, 29818},
    {397, 29920}, {401, 29970}, {409, 30069}, {419, 30189}, {421, 30213}, {431, 30331}, {433, 30354},
    {439, 30422}, {443, 30468}, {449, 30535}, {457, 30623}, {461, 30667}, {463, 30689}, {467, 30732},
    {479, 30859}, {487, 30941}, {491, 30982}, {499, 31063}, {503, 31103}, {509, 31162},
};
// These are all the primes up to 509, so dividing any n up to 510 by them ends at 1 and no factor
// is lost from its sum.
static_assert(std::size(kPrimeLogs) == 97);

// L(n): the sum of the logs of n's prime factors, with multiplicity; L(1) = 0.
constexpr std::array<int32_t, 511> BuildLogs() {
  std::array<int32_t, 511> logs{};
  for (int n = 2; n <= 510; ++n) {
    int rest = n;
    int32_t sum = 0;
    for (const PrimeLog& p : kPrimeLogs) {
      // Repeated division counts multiplicity: 12 gives 3466 + 3466 + 5493 = 12425.
      while (rest % p.prime == 0) {
        rest /= p.prime;
        sum += p.log;
      }
    }
    logs[n] = sum;
  }
  return logs;
}
constexpr std::array<int32_t, 511> kLogs = BuildLogs();

// Takes 64 bits so that the curves' cubic products are clamped before they are narrowed.
int32_t Clamp255(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, 0, 255));
}

// Bytes per pixel and the positions of red, green and blue, in that order, within a pixel.
struct Layout {
  int32_t bytes;
  int32_t offset[3];
};
bool LayoutOf(int32_t code, Layout& layout) {
  switch (code) {
    case kRgbLayout3Rgb:
      layout = {3, {0, 1, 2}};
      return true;
    case kRgbLayout3Bgr:
      layout = {3, {2, 1, 0}};
      return true;
    case kRgbLayout4Xrgb:
      layout = {4, {1, 2, 3}};
      return true;
    case kRgbLayout4Rgbx:
      layout = {4, {0, 1, 2}};
      return true;
    default:
      return false;
  }
}

// A missing gamma resource and a stored 0 both select the default; the callers check the range
// afterwards.
int32_t JobGamma(const EngineCreateRecord& words) {
  const auto* gamma = static_cast<const int32_t*>(ResDirFind(kResGamma, &words));
  return gamma != nullptr && *gamma != 0 ? *gamma : kDefaultGamma;
}

// Brightness, then contrast, as one tone curve T.
void BuildToneCurve(int32_t brightness, int32_t contrast, int64_t (&t)[256]) {
  for (int j = 0; j < 256; ++j) t[j] = j;
  const int64_t b = brightness;
  // Darkening joins a cubic from 0 to a straight line that ends at (256, 256). For -50, h is 200
  // (slope 2) and the pieces meet at i = 192; input 128 becomes 37. A brightness of 0 must skip
  // both branches, since h = 100 would make i zero and divide by it.
  if (b < 0) {
    const int64_t h = 10000 / (b + 100);
    const int64_t i = (768 * h - 76800) / (2 * h);
    const int64_t k = 65536 * h / (3 * i * i);
    for (int64_t j = 0; j < 256; ++j) t[j] = j < i ? j * j * j * k / 6553600 : (h * (j - 256) + 25600) / 100;
  } else if (b > 0) {
    // The mirror image: a straight line from 0, then a cubic that flattens towards 256. For 50, h
    // is 200 and the line runs up to n = 64, so input 40 becomes 80.
    const int64_t h = 10000 / (100 - b);
    const int64_t n = 256 * (300 - h) / (2 * h);
    const int64_t jj = 65536 * h / (3 * (n - 256) * (n - 256));
    for (int64_t j = 0; j < 256; ++j) {
      t[j] = j < n ? h * j / 100 : (j - 256) * (j - 256) * (j - 256) * jj / 6553600 + 256;
    }
  }
  // The brightening cubic reaches 256 at input 255, so the values are brought back to byte range
  // before contrast uses them.
  if (b != 0) {
    for (int64_t& v : t) v = Clamp255(v);
  }
  const int64_t c = contrast;
  // Lower contrast is a straight line pivoting on 128: at -50, 0 becomes 64 and 255 becomes 191.
  if (c < 0) {
    for (int64_t& v : t) v = ((c + 100) * (v - 128) + 12800) / 100;
  } else if (c > 0) {
    // Higher contrast is an S shape: a cubic toe below k, a line through 128, and a cubic shoulder
    // from m. For 50, i is 200, k is 96 and m is 160; with brightness 0, input 50 becomes 9 and
    // input 100 becomes 72. Zero contrast must not get here, because k would be 0 and is a
    // divisor.
    const int64_t i = 10000 / (100 - c);
    const int64_t k = (384 * i - 38400) / (2 * i);
    const int64_t m = 128 * (i + 300) / (2 * i);
    const int64_t p = 65536 * i / (3 * k * k);
    const int64_t q = 65536 * i / (3 * (m - 256) * (m - 256));
    for (int64_t j = 0; j < 256; ++j) {
      const int64_t v = t[j];
      if (j < k) {
        t[j] = v * v * v * p / 6553600;
      } else if (j < m) {
        t[j] = (i * (v - 128) + 12800) / 100;
      } else {
        t[j] = (v - 256) * (v - 256) * (v - 256) * q / 6553600 + 256;
      }
    }
  }
  if (c != 0) {
    for (int64_t& v : t) v = Clamp255(v);
  }
}

// One channel table: the tone curve, the gamma change and an offset, then a running smoothing
// that leaves both ends alone.
void BuildChannel(const int64_t (&t)[256], int32_t gamma, int32_t tableGamma, int32_t offset,
                  int32_t (&table)[256]) {
  // The gamma change is added as a difference from the identity, on top of the tone curve. A job
  // gamma of 220 with a table gamma of 180 gives exponent 122 in hundredths.
  for (int j = 0; j < 256; ++j) {
    // A table made for no gamma (0) is taken as made for the job's own.
    const int32_t g = tableGamma > 0 && gamma != tableGamma ? GammaMap(j, 100 * gamma / tableGamma) - j : 0;
    table[j] = Clamp255(t[j] + offset + g);
  }
  // Works in place, so each average uses the left neighbour's already smoothed value. Entries 0,
  // 254 and 255 keep their values, an identity table stays unchanged, and results remain valid
  // byte indices.
  for (int i = 1; i <= 253; ++i) table[i] = (table[i - 1] + table[i] + table[i + 1]) / 3;
}

// Requires a zero switch and words 1 to last within -50 to 50. The limit also keeps the divisors
// 100 + b and 100 - c in the tone curve well away from zero.
bool WordsInRange(const EngineCreateRecord& words, int last) {
  const int32_t values[7] = {words.adjustSwitch,    words.brightness,       words.contrast,
                             words.saturation,      words.densityOffset[0], words.densityOffset[1],
                             words.densityOffset[2]};
  if (values[0] != 0) return false;
  for (int i = 1; i <= last; ++i) {
    if (values[i] < -50 || values[i] > 50) return false;
  }
  return true;
}

// The user RGB table: three 256-byte curves, behind a "TUNA" header or bare.
bool FindUserCurves(const EngineCreateRecord& words, const uint8_t*& curves) {
  curves = nullptr;
  const auto* table = static_cast<const ByteSpan*>(ResDirFind(kResRgbTable, &words));
  if (table == nullptr) return true;
  ByteReader in(*table);
  size_t at = 0;
  // With the header, the 32-bit value at byte 100 says where the curves start; the check below
  // covers both that read and the 768 bytes.
  if (in.size() >= 4 && std::memcmp(table->data(), "TUNA", 4) == 0) at = in.LE32At(100);
  if (in.Overran() || !in.Holds(at, 768)) return false;
  curves = table->data() + at;
  return true;
}

}  // namespace

// Computes about 255 x (v / 255)^(e / 100) in integers, using logs. Candidates are odd numbers f =
// 2 x out + 1, the midpoints between outputs, so the first one above the target gives the nearest
// result. For v = 128 and e = 200 that is f = 129, hence 64.
int32_t GammaMap(int32_t v, int32_t e) {
  if (v <= 0) return 0;
  if (v >= 255) return 255;
  const int64_t d = 2048 * int64_t{e} / 100;
  const int64_t k = 27706 * d - 63855256;
  const int64_t target = d * kLogs[v];
  // This is the f = 1 case, whose log is 0, so the loop can start at 3.
  if (target < k) return 0;
  for (int f = 3; f <= 509; f += 2) {
    if (2048 * int64_t{kLogs[f]} + k > target) return (f - 1) / 2;
  }
  return 255;
}

int RgbAdjustCreate(const EngineCreateRecord& words, int32_t sharpenMode, int32_t layoutCode,
                    RgbAdjustRecord*& outRecord, int32_t tableGamma) {
  // Cleared first, so every failure return leaves the caller with null.
  outRecord = nullptr;
  Layout layout{};
  if (!LayoutOf(layoutCode, layout)) return kImgBadLayout;
  const int32_t gamma = JobGamma(words);
  if (!WordsInRange(words, 6)) return kImgBadParameter;
  if (sharpenMode < 0 || sharpenMode > 3 || gamma < 100 || gamma > 300) return kImgBadMode;
  const uint8_t* curves = nullptr;
  if (!FindUserCurves(words, curves)) return kImgBadData;

  BufferRecord buffer{};
  if (const int r = ImgAllocBuffer(buffer, sizeof(RgbAdjustRecord), 0); r != kImgOk) return r;
  RgbAdjustRecord& record = *static_cast<RgbAdjustRecord*>(buffer.pointer);
  // The record lives inside the buffer it describes; raw is kept because RgbAdjustDestroy releases
  // the memory through it.
  record.raw = buffer.raw;
  int64_t t[256];
  BuildToneCurve(words.brightness, words.contrast, t);
  for (int k = 0; k < 3; ++k) {
    BuildChannel(t, gamma, tableGamma, words.densityOffset[k], record.tables[k]);
    if (curves != nullptr) {
      // The user curve is applied last, indexed by the finished table value, with 256 bytes for
      // each of red, green and blue.
      for (int32_t& v : record.tables[k]) v = curves[256 * k + v];
    }
  }
  // The order matters to RgbAdjustApply: index 3 is the saturation, and indices 1 to 6 decide
  // whether the row counts as changed.
  const int32_t kept[7] = {words.adjustSwitch,    words.brightness,       words.contrast,
                           words.saturation,      words.densityOffset[0], words.densityOffset[1],
                           words.densityOffset[2]};
  std::copy(std::begin(kept), std::end(kept), record.words);
  record.sharpenMode = sharpenMode;
  record.layoutCode = layoutCode;
  record.bytesPerPixel = layout.bytes;
  std::copy(std::begin(layout.offset), std::end(layout.offset), record.offset);
  // The gray tables start as the identity until RgbAdjustCreateGray fills them.
  for (int k = 3; k < 6; ++k) {
    for (int j = 0; j < 256; ++j) record.tables[k][j] = j;
  }
  outRecord = &record;
  return kImgOk;
}

int RgbAdjustApply(const RgbAdjustRecord& record, int32_t count, const uint8_t* in, uint8_t* out) {
  const int32_t bpp = record.bytesPerPixel;
  const int32_t* o = record.offset;
  const int64_t bytes = int64_t{count} * bpp;
  // The source of the sharpening is the input row unless some word changed the pixels; keep a
  // copy, since out may be in.
  ImgBuffer source;
  const bool sharpen = record.sharpenMode != 0 && count > 0;
  if (sharpen) {
    if (const int r = source.Allocate(bytes, false); r != kImgOk) return r;
    std::memcpy(source.bytes(), in, static_cast<size_t>(bytes));
  }
  const int32_t s = record.words[3];
  const int32_t k1 = s + 100;
  const int32_t k2 = 80 * s / 100 + 100;
  for (int32_t n = 0; n < count; ++n) {
    const uint8_t* p = in + int64_t{n} * bpp;
    uint8_t* q = out + int64_t{n} * bpp;
    int32_t r = p[o[0]], g = p[o[1]], b = p[o[2]];
    // The smallest channel stays fixed and the other two move away from it or towards it; grays
    // are skipped and stay neutral. When blue is the smallest, only 80% of the setting applies. At
    // 50, (200, 100, 50) uses 140%: red reaches 260 and is cut to 255, green becomes 120.
    if (s != 0 && !(r == g && g == b)) {
      if (r <= g && r <= b) {
        g = r + (g - r) * k1 / 100;
        b = r + (b - r) * k1 / 100;
      } else if ((b < r && r <= g) || (g < r && b < g)) {
        r = b + (r - b) * k2 / 100;
        g = b + (g - b) * k2 / 100;
      } else {
        r = g + (r - g) * k1 / 100;
        b = g + (b - g) * k1 / 100;
      }
      // Only the top needs a limit: the factors are at least 50%, so no channel falls below the
      // smallest one.
      r = std::min(r, 255);
      g = std::min(g, 255);
      b = std::min(b, 255);
    }
    // Carries the unused fourth byte across when the row is not converted in place.
    if (q != p) std::memcpy(q, p, static_cast<size_t>(bpp));
    q[o[0]] = static_cast<uint8_t>(record.tables[0][r]);
    q[o[1]] = static_cast<uint8_t>(record.tables[1][g]);
    q[o[2]] = static_cast<uint8_t>(record.tables[2][b]);
  }
  if (!sharpen) return kImgOk;

  bool changed = false;
  for (int i = 1; i < 7; ++i) changed = changed || record.words[i] != 0;
  ImgBuffer adjusted;
  if (const int r = adjusted.Allocate(bytes, false); r != kImgOk) return r;
  std::memcpy(adjusted.bytes(), changed ? out : source.bytes(), static_cast<size_t>(bytes));
  const uint8_t* src = adjusted.bytes();
  ImgBuffer luma;
  if (const int r = luma.Allocate(int64_t{count} * 4, false); r != kImgOk) return r;
  int32_t* y = luma.As<int32_t>();
  // Luma is taken for the whole row before any pixel is sharpened, so sharpened neighbours do not
  // feed into later ones.
  for (int32_t n = 0; n < count; ++n) {
    const uint8_t* p = src + int64_t{n} * bpp;
    y[n] = (30 * p[o[0]] + 59 * p[o[1]] + 11 * p[o[2]]) / 100;
  }
  for (int32_t n = 0; n < count; ++n) {
    const uint8_t* p = src + int64_t{n} * bpp;
    uint8_t* q = out + int64_t{n} * bpp;
    std::memcpy(q, p, static_cast<size_t>(bpp));
    // Modes 2 and 3 read two pixels to each side, so the two pixels at each end are copied as they
    // are, and a row shorter than five is not sharpened.
    if (n < 2 || n >= count - 2) continue;
    // Nearly flat places, within 20 of both direct neighbours, are left alone so that small
    // variations are not amplified.
    if (std::abs(y[n] - y[n - 1]) <= 20 && std::abs(y[n] - y[n + 1]) <= 20) continue;
    int32_t d = 0;
    switch (record.sharpenMode) {
      case 1:
        d = 2 * y[n] - y[n - 1] - y[n + 1];
        break;
      case 2:
        d = 2 * y[n] - y[n - 2] - y[n + 2];
        break;
      default:
        d = 4 * y[n] - y[n - 2] - y[n - 1] - y[n + 1] - y[n + 2];
        break;
    }
    // One luma difference is added to all three channels. In mode 1, luma 100, 150, 100 gives d =
    // 100, so a channel at 150 becomes 250.
    for (int c = 0; c < 3; ++c) q[o[c]] = static_cast<uint8_t>(Clamp255(p[o[c]] + d));
  }
  return kImgOk;
}

int RgbAdjustCreateGray(const EngineCreateRecord& words, int32_t sharpenMode, int32_t layoutCode,
                        RgbAdjustRecord& record, int32_t tableGamma) {
  // User curves rule out the gray tables; the caller gets a distinct code and the record is left
  // untouched.
  if (ResDirFind(kResRgbTable, &words) != nullptr) return kImgDropGrayCurve;
  Layout layout{};
  if (!LayoutOf(layoutCode, layout)) return kImgBadLayout;
  const int32_t gamma = JobGamma(words);
  // Only brightness and contrast are checked, since saturation and the density offsets play no
  // part in the gray tables.
  if (!WordsInRange(words, 2)) return kImgBadParameter;
  if (sharpenMode < 0 || sharpenMode > 3 || gamma < 100 || gamma > 300) return kImgBadMode;
  int64_t t[256];
  BuildToneCurve(words.brightness, words.contrast, t);
  // A zero offset makes one table serve all three channels, so equal inputs stay equal and gray
  // remains neutral.
  BuildChannel(t, gamma, tableGamma, 0, record.tables[3]);
  std::copy(std::begin(record.tables[3]), std::end(record.tables[3]), record.tables[4]);
  std::copy(std::begin(record.tables[3]), std::end(record.tables[3]), record.tables[5]);
  return kImgOk;
}

// Uses tables 3 to 5 alone, without saturation or sharpening; out may be the same row as in.
int RgbAdjustApplyGray(const RgbAdjustRecord* record, int32_t count, const uint8_t* in, uint8_t* out) {
  if (record == nullptr) return kImgLockFailed;
  const int32_t bpp = record->bytesPerPixel;
  for (int32_t n = 0; n < count; ++n) {
    const uint8_t* p = in + int64_t{n} * bpp;
    uint8_t* q = out + int64_t{n} * bpp;
    if (q != p) std::memcpy(q, p, static_cast<size_t>(bpp));
    for (int c = 0; c < 3; ++c)
      q[record->offset[c]] = static_cast<uint8_t>(record->tables[3 + c][p[record->offset[c]]]);
  }
  return kImgOk;
}

// Null is accepted as nothing to do. The record is part of the memory being released, so the
// pointer must not be used afterwards.
int RgbAdjustDestroy(RgbAdjustRecord* record) {
  if (record == nullptr) return kImgOk;
  return ImgReleaseRaw(record->raw);
}

}  // namespace korvane::imaging
