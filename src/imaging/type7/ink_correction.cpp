// The ink-ID correction: each ink amount moves by how far the IDs the printer reports lie from the
// reference IDs the table was made for, weighted by the dot sizes the amount prints with.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "imaging/type7/type7_context.h"

namespace korvane::imaging {
namespace {

constexpr int32_t kMaxCorrectedInks = 9;
constexpr int32_t kHeaderBytes = 6;

using Reference = int64_t[3];

// V(row, ink, letter) of one reference row of n values.
int ReferenceValue(const int32_t* row, int32_t n, int32_t i, char letter, int64_t& out) {
  int64_t sum = 0;
  for (int32_t k = 0; k < n; ++k) sum += row[k];
  switch (letter) {
    case 'a':
      out = row[i] + (50 * int64_t{n} - sum) / n;
      break;
    case 'm':
      out = row[i] - sum / n + 50;
      break;
    case 'n':
      out = row[i];
      break;
    default:
      return kImgBadData;
  }
  return out < 0 ? kImgBadData : kImgOk;
}

// The three reference values of every ink from one set of rows (1-based row numbers).
int References(const Type7ColourContext& c, const int32_t (*rows)[20], int32_t rowCount, int32_t valuesPerRow,
               Reference* out) {
  const IcDataRecord& ic = c.icData;
  const int32_t n = ic.inkCount;
  const int32_t refs = ic.modeKind == 1 ? 3 : 1;
  if (ic.modeKind < 0 || ic.modeKind > 2) return kImgBadData;
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t j = 0; j < 3; ++j) {
      const int32_t r = j < refs ? j : 0;
      const int32_t number = ic.rows[r];
      // A row that is not there, or one shorter than the inks, has nothing to compare with.
      if (number < 1 || number > rowCount || valuesPerRow < n) return kImgBadData;
      if (const int code = ReferenceValue(rows[number - 1], n, i, ic.letters[r], out[i][j]); code != 0)
        return code;
    }
  }
  return kImgOk;
}

// The dot amounts an amount v prints with: the last point serves the amounts past the last segment.
LevelTriple DotsAt(const LevelTable& curve, uint32_t v) {
  const uint32_t k = v / 128;
  if (k >= kCurvePoints - 1) return curve[kCurvePoints - 1];
  const int64_t e = v - 128 * k;
  const auto at = [e](int32_t a, int32_t b) { return static_cast<int32_t>(a + e * (int64_t{b} - a) / 128); };
  const LevelTriple& p = curve[k];
  const LevelTriple& q = curve[k + 1];
  return {at(p.first, q.first), at(p.second, q.second), at(p.third, q.third)};
}

int64_t WeightedMean(const Type7ColourContext& c, const LevelTriple& dots, const Reference& x) {
  const LevelTriple& t = c.curveTriple;
  const int64_t w0 = int64_t{t.first} * dots.first;
  const int64_t w1 = int64_t{t.second} * dots.second;
  const int64_t w2 = int64_t{t.third} * dots.third;
  const int64_t divisor = w0 + w1 + w2;
  if (divisor == 0) return 0;
  if (c.icData.modeKind == 2) {
    const IcDataRecord& ic = c.icData;
    const double sum =
        static_cast<double>(w0 * x[0] * ic.rates[0] + w1 * x[1] * ic.rates[1] + w2 * x[2] * ic.rates[2]);
    return static_cast<int64_t>(sum * 0.01) / divisor;
  }
  return (w0 * x[0] + w1 * x[1] + w2 * x[2]) / divisor;
}

struct CorrectionTable {
  ByteReader in;
  int32_t levels;
  int32_t Level(int32_t k) { return in.LE16At(kHeaderBytes + 2 * static_cast<size_t>(k)); }
  int32_t Value(int32_t row, int32_t k) {
    return in.LE16At(kHeaderBytes + 2 * static_cast<size_t>(levels) * (1 + static_cast<size_t>(row)) +
                     2 * static_cast<size_t>(k));
  }
  bool HoldsRow(int32_t row) {
    return in.Holds(kHeaderBytes + 2 * static_cast<size_t>(levels) * (1 + static_cast<size_t>(row)),
                    2 * static_cast<size_t>(levels));
  }
};

// Row rank of the table read at v; 768 for an amount past the last level (the value is then 0).
int ReadRow(CorrectionTable& t, int32_t rank, uint32_t v, uint16_t& value) {
  const int32_t n = t.levels;
  const auto vi = static_cast<int32_t>(v);
  if (vi == t.Level(n - 1)) {
    value = static_cast<uint16_t>(t.Value(rank, n - 1));
    return kImgOk;
  }
  if (vi > t.Level(n - 1)) {
    value = 0;
    return kImgBadData;
  }
  int32_t k = 0;
  while (k + 1 < n - 1 && t.Level(k + 1) <= vi) ++k;
  const int32_t l0 = t.Level(k);
  const int32_t l1 = t.Level(k + 1);
  if (l1 == l0) return kImgBadData;
  const int32_t r0 = t.Value(rank, k);
  const int32_t r1 = t.Value(rank, k + 1);
  const double v2 = static_cast<double>(r1 - r0) * (vi - l0) / (l1 - l0) + r0;
  value = static_cast<uint16_t>(std::clamp<int64_t>(static_cast<int64_t>(v2), 0, 65535));
  return kImgOk;
}

}  // namespace

int Clr7CorrectInkIds(Type7ColourContext& c, ByteSpan block) {
  const IcDataRecord& ic = c.icData;
  const int32_t n = ic.inkCount;
  // The table's rows are read n values a row: n must be its channel count.
  if (n < 1 || n > kMaxCorrectedInks || n != c.info.channelCount) return kImgBadData;
  if (ic.idStep <= 0) return kImgBadData;
  CorrectionTable table{ByteReader(block), ByteReader(block).SLE16At(4)};
  if (table.levels < 2 || !table.in.Holds(kHeaderBytes, 2 * static_cast<size_t>(table.levels)))
    return kImgBadData;

  Reference a[kMaxCorrectedInks];
  Reference b[kMaxCorrectedInks];
  if (const int code = References(c, ic.idRows, std::min(ic.idRowCount, 3), n, a); code != 0) return code;
  if (const int code =
          References(c, c.idStrings.values, c.idStrings.entryCount, c.idStrings.valuesPerEntry, b);
      code != 0)
    return code;

  for (int32_t row = 0; row < kClr7Rows; ++row) {
    for (int32_t j = 0; j < n; ++j) {
      uint16_t& cell = c.info.inkTable[row * n + j];
      const uint32_t v = cell;
      const LevelTriple dots = DotsAt(c.inkCurves[static_cast<size_t>(j)], v);
      const int32_t f = ic.cnvFirst[j];
      const int32_t g = ic.cnvSecond[j];
      if (f < 0 || f >= n || g < 0 || g >= n) return kImgBadData;
      int64_t d = 0;
      if (f == g) {
        d = WeightedMean(c, dots, b[f]) - WeightedMean(c, dots, a[f]);
      } else {
        d = (WeightedMean(c, dots, b[f]) + WeightedMean(c, dots, b[g])) / 2 -
            (WeightedMean(c, dots, a[f]) + WeightedMean(c, dots, a[g])) / 2;
      }
      if (std::llabs(d) < ic.ncRange) continue;
      int64_t rank = d + ic.idLowest;
      rank = std::min<int64_t>(rank, ic.rankUpper);
      rank = std::max<int64_t>(rank, ic.rankLower);
      rank /= ic.idStep;
      if (rank < 0 || rank > INT32_MAX / 4 || !table.HoldsRow(static_cast<int32_t>(rank))) return kImgBadData;
      if (const int code = ReadRow(table, static_cast<int32_t>(rank), v, cell); code != 0) return code;
    }
  }
  return kImgOk;
}

}  // namespace korvane::imaging
