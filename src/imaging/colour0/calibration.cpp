/*
 * Turns the values a printer reports about its inks into correction curves, or loads finished
 * curves from a file. CalibStart takes in the reported values and names the first block to fetch;
 * CalibLoadStep then takes one block per call and names the next, in the order ink combination,
 * levels, IcTable. CalibState carries the ink mapping, the averages and the levels between calls,
 * so the blocks must come in that order. The curves land in the set setup.curves points to, and
 * CalibRelease gives the level memory back. CalibLoadCurves stands apart and uses no CalibState.
 */
#include "imaging/colour0/calibration.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "imaging/common/result_codes.h"

namespace korvane::imaging {
namespace {

constexpr int32_t kStepInkCombination = 1;
constexpr int32_t kStepLevels = 3;
constexpr int32_t kStepIcTable = 4;
constexpr int32_t kStepDone = 5;

constexpr uint8_t kSelectorOff = 0xFF;
constexpr int32_t kBlackCodeA = 12;
constexpr int32_t kBlackCodeB = 13;

std::string_view Name(const char (&name)[16]) {
  // A name that fills all 16 characters has no closing zero, so the length search is bounded by
  // the array.
  return {name, strnlen(name, sizeof name)};
}

// A zero-terminated text of at most `limit` characters at `at`; false when it runs on.
bool ReadName(ByteReader& in, size_t& at, size_t limit, std::string_view& name, ByteSpan bytes) {
  const size_t start = at;
  while (true) {
    const uint8_t c = in.U8At(at);
    if (in.Overran() || at - start > limit) return false;
    ++at;
    if (c == 0) break;
  }
  // The view points into the block and is good only as long as the block is; `bytes` must be the
  // span `in` reads. By now `at` has passed the zero, hence the extra 1 taken off.
  name = {reinterpret_cast<const char*>(bytes.data() + start), at - start - 1};
  return true;
}

// The ink combination block (991): dimensions, the mapping of reported inks to channel codes, and
// the group and sample column of this print mode.
int ReadInkCombination(CalibState& state, ByteSpan block, bool& off) {
  ByteReader in(block);
  if (in.LE32At(4) != 0x633C4C48 /* "HL<c" */ || in.LE16At(8) != 1 || in.Overran()) return kImgUnsupported;
  const int32_t count = in.LE16At(10);
  size_t at = 12;
  bool selectorFound = false;
  bool ended = false;
  // Zeroed so that a block without a dimensions record fails the range test at the end, and so
  // that valuesPerChannel still reads 0 when no mapping record fits, which CalibLoadStep takes as
  // no calibration.
  state.inks = state.groups = state.samples = 0;
  state.valuesPerChannel = 0;
  for (int32_t r = 0; r < count; ++r) {
    if (ended) return kImgUnsupported;  // the end record must be the last
    // The size counts the record's own three bytes of size and type, so a dimensions record with
    // four data bytes says 7. Refusing less than 3 also keeps the walk moving forward.
    const size_t size = in.LE16At(at);
    const uint8_t type = in.U8At(at + 2);
    if (in.Overran() || size < 3 || !in.Holds(at, size)) return kImgUnsupported;
    const size_t data = at + 3;
    switch (type) {
      case 0:  // dimensions
        if (size != 7 || in.U8At(data) != 1) return kImgUnsupported;
        state.inks = in.U8At(data + 1);
        state.groups = in.U8At(data + 2);
        state.samples = in.U8At(data + 3);
        break;
      // Nothing is stored from this record or the next kind; their bytes must match the one layout
      // that AverageReported's indexing is written for.
      case 1:
        if (size != 6 || in.U8At(data) != 2 || in.U8At(data + 1) != 0 || in.U8At(data + 2) != 1) {
          return kImgUnsupported;
        }
        break;
      case 2:
        if (size != 6 || in.U8At(data) != 0 || in.U8At(data + 1) != 1 || in.U8At(data + 2) != 2) {
          return kImgUnsupported;
        }
        break;
      case 3: {  // ink mapping, for one ink system and ink set
        const int32_t inkSystem = in.U8At(data);
        size_t p = data + 1;
        std::string_view inkSet;
        if (!ReadName(in, p, 14, inkSet, block)) return kImgUnsupported;
        // An empty ink set name fits every set of the same ink system. Records that don't fit are
        // skipped whole, since the walk goes on by the record's size, and a later fitting record
        // replaces an earlier one.
        if (inkSystem != state.setup.inkSystem ||
            (!inkSet.empty() && inkSet != Name(state.setup.inkSetName))) {
          break;
        }
        const int32_t channels = in.U8At(p);
        const int32_t perChannel = in.U8At(p + 1);
        p += 2;
        if (channels > kCalibMaxInks || (perChannel != 1 && perChannel != 2)) return kImgUnsupported;
        for (int32_t c = 0; c < channels; ++c) {
          state.channelCodes[c] = in.U8At(p++);
          for (int32_t k = 0; k < perChannel; ++k) {
            state.inkIndex[c][k] = in.U8At(p++);
            if (state.inkIndex[c][k] >= kCalibMaxInks) return kImgUnsupported;
          }
        }
        if (in.Overran() || p > at + size) return kImgUnsupported;
        state.channels = channels;
        state.valuesPerChannel = perChannel;
        break;
      }
      case 4: {  // mode selector: by the selected row's print mode name
        const int32_t entries = in.LE16At(data);
        size_t p = data + 2;
        for (int32_t e = 0; e < entries; ++e) {
          std::string_view name;
          if (!ReadName(in, p, size, name, block)) return kImgUnsupported;
          const uint8_t selector = in.U8At(p++);
          // The first entry with the mode's name wins; the loop still runs on so that the end
          // position can be checked against the record's size.
          if (!selectorFound && name == Name(state.setup.microName)) {
            selectorFound = true;
            off = selector == kSelectorOff;
            // The low four bits give the group and the high four the sample column: 0x21 means
            // group 1, column 2.
            state.group = selector & 0x0F;
            state.column = selector >> 4;
          }
        }
        if (in.Overran() || p > at + size || !selectorFound) return kImgUnsupported;
        break;
      }
      case 255:
        ended = true;
        break;
      default:
        return kImgUnsupported;
    }
    at += size;
  }
  // This comes before the range test because the off selector 0xFF also unpacks to group 15, which
  // could be refused there although no group is needed.
  if (off) return kImgOk;
  // The column is not tested here; AverageReported tests it in the one case that uses it, a single
  // output bit.
  if (state.inks < 1 || state.inks > kCalibMaxInks || state.groups < 1 || state.groups > kCalibMaxGroups ||
      state.samples < 1 || state.samples > kCalibMaxSamples || state.group >= state.groups ||
      state.channels > state.inks) {
    return kImgUnsupported;
  }
  return kImgOk;
}

// The reported values averaged per channel of the mapping.
int AverageReported(CalibState& state) {
  const int32_t inks = state.inks;
  // There must be exactly one value per ink, group and sample: 4 inks, 2 groups and 3 samples need
  // 24.
  if (state.valueCount != inks * state.groups * state.samples) return kImgStepFailed;
  // Must not be 0, as it divides below; CalibLoadStep ends the calibration before this call when
  // no mapping was found.
  const int32_t v = state.valuesPerChannel;
  for (int32_t d2 = 0; d2 < state.groups; ++d2) {
    for (int32_t c = 0; c < state.channels; ++c) {
      for (int32_t d3 = 0; d3 < state.samples; ++d3) {
        int32_t sum = 0;
        for (int32_t k = 0; k < v; ++k) {
          const int32_t ink = state.inkIndex[c][k];
          // The mapping was checked against the array limit only, while the reported values are
          // laid out by the block's own ink count.
          if (ink >= inks) return kImgStepFailed;
          // Inks vary fastest, then groups, then samples: with 4 inks and 2 groups, sample 1 of
          // group 1 for ink 3 is value (1 * 2 + 1) * 4 + 3 = 15.
          sum += state.values[(d3 * state.groups + d2) * inks + ink];
        }
        // Rounds halves up: 100 and 101 give (201 + 1) / 2 = 101.
        state.averaged[d2][c][d3] = (sum + v / 2) / v;
      }
    }
  }
  if (state.setup.outBits == 1) {
    // One dot size: every sample stands for the one column this mode prints with.
    if (state.column >= state.samples) return kImgStepFailed;
    for (int32_t d2 = 0; d2 < state.groups; ++d2) {
      for (int32_t c = 0; c < state.channels; ++c) {
        const int32_t kept = state.averaged[d2][c][state.column];
        for (int32_t d3 = 0; d3 < state.samples; ++d3) state.averaged[d2][c][d3] = kept;
      }
    }
  }
  return kImgOk;
}

// The IcTable: per ink, a density factor around 1.0 for each reported ID value.
struct IcTable {
  // The whole block, because the offsets IcValue follows count from its start. The fields may be
  // relied on only after ReadIcTable has returned true.
  ByteSpan bytes;
  int32_t inks = 0;
  int32_t samples = 0;
  int32_t mode = 0;
};

constexpr uint8_t kIcSignature[8] = {0xA9, 0x81, 0x55, 0x27, 0x40, 0xAA, 0x35, 0x4A};

bool ReadIcTable(ByteSpan block, IcTable& table) {
  ByteReader in(block);
  for (size_t i = 0; i < 8; ++i) {
    if (in.U8At(i) != kIcSignature[i]) return false;
  }
  table.bytes = block;
  table.inks = in.U8At(18);
  table.samples = in.U8At(19);
  table.mode = in.U8At(20);
  return !in.Overran() && in.LE16At(8) == 1 && in.LE16At(14) == 1 && in.LE16At(16) == 2 &&
         table.inks <= kCalibMaxInks && table.samples <= kCalibMaxSamples &&
         (table.mode == 0 || table.mode == 1);
}

size_t IcInkAt(const IcTable& table, int32_t ink) {
  // An ink's entry is its two-byte code and a two-byte offset per sample, after 32 bytes of
  // header. With 3 samples an entry takes 8 bytes, so ink 2 starts at 48.
  return 32 + static_cast<size_t>(ink) * (2 + 2 * static_cast<size_t>(table.samples));
}

// The factor of ID value e for sample j of the table's ink; false when the table cannot say.
bool IcValue(const IcTable& table, int32_t ink, int32_t j, int32_t e, double& value) {
  ByteReader in(table.bytes);
  const size_t offset = in.LE16At(IcInkAt(table, ink) + 2 + 2 * static_cast<size_t>(j));
  if (table.mode == 0) {
    if (e < 0 || e > 255) return false;
    // Mode 0 stores one factor for each value from 0 to 255; a stored 128 gives 128 / 256 + 0.5 =
    // 1.0, no change.
    value = in.LE16At(offset + 2 * static_cast<size_t>(e)) / 256.0 + 0.5;
    return !in.Overran();
  }
  // Mode 1 stores two points and draws a straight line through them, also beyond them. Equal x
  // values would divide by zero and are refused.
  const int32_t x0 = in.LE16At(offset);
  const double y0 = in.LE16At(offset + 2) / 256.0 + 0.5;
  const int32_t x1 = in.LE16At(offset + 4);
  const double y1 = in.LE16At(offset + 6) / 256.0 + 0.5;
  if (in.Overran() || x0 == x1) return false;
  value = y0 + (e - x0) * (y1 - y0) / (x1 - x0);
  // Holds the line to the factors a stored 0 to 255 can express, 0.5 to 255 / 256 + 0.5.
  value = std::clamp(value, 0.5, 383.0 / 256.0);
  return true;
}

// Where target falls in the reference table, with eight fraction bits.
int32_t PositionOf(double target, const double (&reference)[256]) {
  if (target < reference[0]) return 0;
  int32_t b = 0;
  while (b < 255 && reference[b + 1] <= target) ++b;
  // Targets at or above the last reference level stop at the last whole position, so b + 1 stays
  // inside the table below.
  if (b > 254) return 255 << kCalibFractionBits;
  if (target == reference[b]) return b << kCalibFractionBits;
  // The search has passed any equal levels, so the divisor is above zero. With levels 100 and 104
  // at 10 and 11, target 101 gives 64.5, cut to 64, and the result is 10 * 256 + 64 = 2624.
  const double f = (target - reference[b]) / (reference[b + 1] - reference[b]) * 256 + 0.5;
  return (b << kCalibFractionBits) + static_cast<int32_t>(f);
}

int MappedChannel(const CalibState& state, int32_t code) {
  // If a code is mapped twice, the first channel serves it.
  for (int32_t c = 0; c < state.channels; ++c) {
    if (state.channelCodes[c] == code) return c;
  }
  return -1;
}

int ComputeCurves(CalibState& state, const IcTable& table) {
  CalibCurveSet& set = *state.setup.curves;
  set.fractionBits = kCalibFractionBits;
  set.count = 0;
  ByteReader in(table.bytes);
  for (int32_t i = 0; i < table.inks; ++i) {
    const int32_t code = in.LE16At(IcInkAt(table, i));
    if (in.Overran()) return kImgStepFailed;
    const int channel = MappedChannel(state, code);
    // An ink of the table that this mapping lacks gets no curve and is no error.
    if (channel < 0) continue;
    double factor[kCalibMaxSamples] = {};
    for (int32_t j = 0; j < table.samples; ++j) {
      // The averages are filled for state.samples columns only, so a table with more samples
      // cannot be served.
      if (j >= state.samples) return kImgStepFailed;
      const int32_t e = state.averaged[state.group][channel][j];
      if (!IcValue(table, i, j, e, factor[j]) || factor[j] < 0) return kImgStepFailed;
    }
    const CalibLevelRecord* record = CalibLevelsForSlot(*state.levels, code);
    // Each dot kind needs its own factor.
    if (record == nullptr || record->arrays > table.samples) return kImgStepFailed;
    double target[256];
    double reference[256];
    for (int n = 0; n < 256; ++n) {
      target[n] = 0;
      reference[n] = 0;
      for (int32_t k = 0; k < record->arrays; ++k) {
        const uint32_t ink = record->weights[k] * record->levels[n][k];  // unsigned, as the tables are
        target[n] += ink * factor[k];
        reference[n] += ink;
      }
    }
    if (set.count >= kCalibMaxCurves) return kImgStepFailed;
    set.codes[set.count] = code;
    // Entry n is the position whose uncorrected ink equals the corrected ink of level n. If all
    // factors are 1.0 and the reference rises at every step, entry 10 is 2560, which is position
    // 10 itself.
    for (int n = 0; n < 256; ++n) set.curves[set.count][n] = PositionOf(target[n], reference);
    ++set.count;
  }
  *state.setup.flag = 1;

  // A mapping with one of the two black codes gives black its curve under code 0 as well.
  const bool a = MappedChannel(state, kBlackCodeA) >= 0;
  const bool b = MappedChannel(state, kBlackCodeB) >= 0;
  // With both black codes mapped there is no single curve to choose, and with neither there is
  // none to copy, so both cases add nothing.
  if (a != b && CurveFindInkCurve(&set, 0) == nullptr) {
    const int32_t* curve = CurveFindInkCurve(&set, a ? kBlackCodeA : kBlackCodeB);
    if (curve == nullptr || set.count >= kCalibMaxCurves) return kImgStepFailed;
    set.codes[set.count] = 0;
    std::copy_n(curve, kCalibCurveLength, set.curves[set.count]);
    ++set.count;
  }
  return kImgOk;
}

}  // namespace

int CalibStart(CalibState& state, const CalibSetup& setup, ByteSpan reported, int32_t& firstBlock) {
  // Wipes everything, levelsRaw included, so CalibRelease has to come before a second start on the
  // same state.
  state = CalibState{};
  state.setup = setup;
  ByteReader in(reported);
  // The length byte counts one more than the values, which start at byte 3: a 25 there means 24
  // values.
  const int32_t count = in.U8At(1) - 1;
  if (setup.microName[0] == 0 || in.Overran() || count < 1 || count > 128 ||
      !in.Holds(3, static_cast<size_t>(count))) {
    return kImgUnsupported;
  }
  state.valueCount = count;
  bool any = false;
  for (int32_t i = 0; i < count; ++i) {
    state.values[i] = in.U8At(3 + static_cast<size_t>(i));
    any = any || state.values[i] != 0;
  }
  // A report of nothing but zeros ends the calibration at once, with success and no block to
  // fetch.
  state.step = any ? kStepInkCombination : kStepDone;
  firstBlock = any ? kInkCombinationBlock : kNoMoreBlocks;
  return kImgOk;
}

int CalibLoadStep(CalibState& state, ByteSpan block, int32_t& next) {
  // Stays this way on failure, after the last step and when calibration is off. The step itself
  // advances only on success, so a failed one still expects the same kind of block.
  next = kNoMoreBlocks;
  switch (state.step) {
    case kStepInkCombination: {
      bool off = false;
      if (const int code = ReadInkCombination(state, block, off)) return code;
      if (off || state.valuesPerChannel == 0) {
        // Calibration switched off for this mode, or no mapping for this ink set.
        *state.setup.flag = 0;
        state.step = kStepDone;
        return kImgOk;
      }
      if (const int code = AverageReported(state)) return code;
      state.step = kStepLevels;
      next = state.setup.smbId;
      return kImgOk;
    }
    case kStepLevels: {
      // Memory is kept in the state, so repeating this step after a bad block reuses it.
      if (state.levels == nullptr) {
        ImgBuffer area;
        if (const int r = area.Allocate(sizeof(CalibLevelSet), true); r != kImgOk) return r;
        state.levels = area.As<CalibLevelSet>();
        // Ownership passes from the local buffer to levelsRaw; without the detach, levels would
        // outlive the buffer that holds it.
        state.levelsRaw = area.Detach().raw;
      }
      if (const int code = CalibReadLevels(block, *state.levels)) return code;
      state.step = kStepIcTable;
      next = state.setup.correctionBlock;
      return kImgOk;
    }
    case kStepIcTable: {
      IcTable table;
      if (!ReadIcTable(block, table)) return kImgStepFailed;
      if (const int code = ComputeCurves(state, table)) return code;
      state.step = kStepDone;
      return kImgOk;
    }
    default:
      return kImgOk;
  }
}

void CalibRelease(CalibState& state) {
  static_cast<void>(ImgReleaseRaw(state.levelsRaw));
  // Both pointers go together, since levels points into the memory just released.
  state.levelsRaw = nullptr;
  state.levels = nullptr;
}

int CalibLoadCurves(CalibCurveSet* set, ByteSpan file) {
  ByteReader in(file);
  if (set == nullptr || in.LE32At(8) != 400 || in.Overran()) return 1;
  const uint32_t count = in.LE32At(24);
  // The count is bounded before it is multiplied below, so the size sum cannot overflow. A
  // different table shape returns 2, other refusals 1.
  if (in.LE32At(16) != 256 || count > kCalibMaxCurves || in.LE32At(20) != kCalibMaxCurves) return 2;
  const uint32_t size = in.LE32At(0);
  // Each curve takes 512 bytes on top of 128: two curves need at least 1152.
  if (size < 512 * count + 128 || file.size() < size) return 1;
  for (uint32_t i = 0; i < count; ++i) {
    // The directory starts at byte 32 with eight bytes per curve, the data offset first and then
    // the ink code.
    const size_t offset = in.LE32At(32 + 8 * i);
    const int32_t code = static_cast<int32_t>(in.LE32At(36 + 8 * i));
    if (!in.Holds(offset, 2 * kCalibCurveLength)) return 1;
    set->codes[i] = code;
    for (size_t n = 0; n < kCalibCurveLength; ++n) set->curves[i][n] = in.LE16At(offset + 2 * n);
  }
  set->count = static_cast<int32_t>(count);
  // File curves carry four fraction bits where ComputeCurves writes eight: position 10 is 160 here
  // and 2560 there, so readers must go by this field.
  set->fractionBits = 4;
  return kImgOk;
}

}  // namespace korvane::imaging
