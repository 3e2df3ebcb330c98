// Borders and transitions: the five zones across a line and the five bands down the page.
//
// A page may carry a border on any side with its own dot sizes, and a transition band between
// border and body across which the dot sizes change gradually. With the module's own jobs no side
// is flagged: every zone but the body is empty and every line is a body line.
#pragma once

#include <cstdint>

#include "imaging/common/result_codes.h"
#include "imaging/halftone1/kind1_state.h"

namespace korvane::imaging {

// The state's ZoneLayout for the line: border, transition, body, transition, border.
void Ht1BuildZones(Kind1HalftoneState& state);
// The same for any engine: the five zones of a line of lineWidth pixels.
void HtBuildZoneLayout(int32_t lineWidth, const SideWidths& border, const SideWidths& transition,
                       ZoneLayout& zones);

// True when no border reaches into the opposite border or transition; only the two transitions
// may overlap, and clipping lets them meet midway.
bool Ht1ZonesAreSound(const Kind1HalftoneState& state);

// The zones cut to the part of the run from firstX to its end, each evened to whole 2x2 blocks.
// 0, or 768 when firstX or the run's end lies in no zone.
int Ht1ClipZones(const Kind1HalftoneState& state, int32_t firstX, ZoneLayout& clipped);

// A zone of odd span grows by one pixel and pushes every later non-empty zone along.
void Ht1EvenZones(ZoneLayout& zones);

// 0 border, 1 body, 2 vertical transition, -1 at or beyond the page end.
int32_t HtVerticalBand(int32_t line, const VerticalBands& bands);

// Zone table 2 of all nine slots for a line of a vertical transition: all three values for 2-bit
// output, the large value only for 1-bit output.
template <int OutBit>
void Ht1BlendVertical(int32_t line, SmbTable* tables, const VerticalBands& bands,
                      const VerticalBands& bandsCopy);

// The page's bands from its length and widths; overlapping transitions meet at their even
// midpoint in the classification copy.
void Ht1BuildVerticalBands(Kind1HalftoneState& state);

// Every line a body line.
void Ht1ResetVerticalBands(Kind1HalftoneState& state);

// The blend of two zone-table values with weight w of 32 on the second.
inline int32_t Ht1Blend(int32_t first, int32_t second, int32_t w) {
  return (first * (32 - w) + second * w) / 32;
}

}  // namespace korvane::imaging
