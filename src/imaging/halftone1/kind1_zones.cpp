/*
 * Derives the border, transition and body zones across and down the page, and checks, clips and
 * blends with them. The bounds computed here round odd page sizes up to even. The two sets of
 * vertical bands differ only when the transitions overlap.
 */
#include "imaging/halftone1/kind1_zones.h"

namespace korvane::imaging {
namespace {

int64_t EvenUp64(int64_t value) {
  return value + (value & 1);
}

}  // namespace

void Ht1BuildZones(Kind1HalftoneState& state) {
  HtBuildZoneLayout(state.lineWidth, state.borderWidths, state.transitionWidths, state.zones);
}

bool Ht1ZonesAreSound(const Kind1HalftoneState& state) {
  const int64_t w = EvenUp64(state.lineWidth);
  const int64_t bl = state.borderWidths.left;
  const int64_t br = state.borderWidths.right;
  const int64_t tl = state.transitionWidths.left;
  const int64_t tr = state.transitionWidths.right;
  if (bl < 0 || br < 0 || tl < 0 || tr < 0) return false;
  // The transitions may overlap each other, but neither may run into the opposite border: width
  // 102 with borders of 10 and transitions of 60 passes, as 70 <= 92 and 10 <= 32.
  return bl + tl <= w - br && bl <= w - br - tr;
}

int Ht1ClipZones(const Kind1HalftoneState& state, int32_t firstX, ZoneLayout& clipped) {
  return HtClipZoneLayout(state.zones, state.lineWidth, state.startX + state.pixelCount, firstX, kKind1Clip,
                          clipped);
}

template <int OutBit>
void Ht1BlendVertical(int32_t line, SmbTable* tables, const VerticalBands& bands,
                      const VerticalBands& bandsCopy) {
  HtBlendVerticalTables<OutBit>(line, tables, kSmbSlots, bands, bandsCopy);
}

template void Ht1BlendVertical<1>(int32_t, SmbTable*, const VerticalBands&, const VerticalBands&);
template void Ht1BlendVertical<2>(int32_t, SmbTable*, const VerticalBands&, const VerticalBands&);

void Ht1BuildVerticalBands(Kind1HalftoneState& state) {
  const int64_t e = EvenUp64(state.pageLength);
  int64_t b[6];
  b[0] = 0;
  b[1] = state.borderWidths.top;
  b[2] = b[1] + state.transitionWidths.top;
  b[5] = e;
  b[4] = e - state.borderWidths.bottom;
  b[3] = b[4] - state.transitionWidths.bottom;
  for (int i = 0; i < 6; ++i) state.verticalBands.bound[i] = static_cast<int32_t>(b[i]);
  state.verticalBandsCopy = state.verticalBands;
  // With bounds 2 and 3 at 60 and 42 the middle is 51, so both become 52 in the copy;
  // verticalBands keeps 60 and 42 for the weights.
  if (b[3] < b[2]) {
    const int32_t m = static_cast<int32_t>(EvenUp64((b[2] + b[3]) / 2));
    state.verticalBandsCopy.bound[2] = m;
    state.verticalBandsCopy.bound[3] = m;
  }
}

void Ht1ResetVerticalBands(Kind1HalftoneState& state) {
  // Only the stretch between bounds 2 and 3 has any height, and it ends at the largest even
  // int32_t.
  state.verticalBands = {{0, 0, 0, 0x7ffffffe, 0x7ffffffe, 0x7ffffffe}};
  state.verticalBandsCopy = state.verticalBands;
}

}  // namespace korvane::imaging
