// The zones and bands of the colour halftone engine, kept in its state: built from the state's
// widths, checked and clipped for each run.
#pragma once

#include <cstdint>

#include "imaging/common/zones.h"
#include "imaging/halftone1/kind1_state.h"

namespace korvane::imaging {

// The state's ZoneLayout for the line: border, transition, body, transition, border.
void Ht1BuildZones(Kind1HalftoneState& state);

// True when no border reaches into the opposite border or transition; only the two transitions
// may overlap, and clipping lets them meet midway.
bool Ht1ZonesAreSound(const Kind1HalftoneState& state);

// The zones cut to the part of the run from firstX to its end, each evened to whole 2x2 blocks.
// 0, or 768 when firstX or the run's end lies in no zone.
int Ht1ClipZones(const Kind1HalftoneState& state, int32_t firstX, ZoneLayout& clipped);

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

}  // namespace korvane::imaging
