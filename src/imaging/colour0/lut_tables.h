// Colour type 0's table readers and the integer interpolation through its tables.
#pragma once

#include <cstdint>

#include "base/byte_reader.h"
#include "imaging/colour0/type0_context.h"
#include "imaging/common/colour_table.h"

namespace korvane::imaging {

// The main colour table block in its two forms (byte 15 "5": tagged chunks; else a fixed header).
// Fill the ColourInfoRecord and the context: 0, 257 / 258, 768, 259 / 260.
int Clr0ReadFixedLut(Type0ColourContext& context, ByteSpan block);
int Clr0ReadChunkedLut(Type0ColourContext& context, ByteSpan block);
// A pre-conversion clut block into clut record 0 or 1.
int Clr0ReadClut(Type0ColourContext& context, ByteSpan block, int which);
// The clut+gama block: matrix 2 and the pre-conversion gamma.
int Clr0ReadClutGamma(Type0ColourContext& context, ByteSpan block);

// The cell of x on an axis of strictly increasing points (first 0, last 255): the first index i
// from 1 with points[i] >= x, and the cell's ends.
struct AxisCell {
  int32_t index;
  int32_t lo;
  int32_t hi;
};
template <typename Point>
AxisCell FindCell(const Point* points, int32_t count, int32_t x) {
  int32_t i = 1;
  while (i < count - 1 && points[i] < x) ++i;
  return {i, points[i - 1], points[i]};
}

// Interpolates count pixels (their axis bytes where the context's layout says) through the main
// table, channels bytes per pixel into out.
void Clr0Interpolate3(const Type0ColourContext& context, int32_t count, const uint8_t* pixels, uint8_t* out);
// One point of a four-input table.
void Clr0Interpolate4(const ColourInfoRecord& record, int32_t a1, int32_t a2, int32_t a3, int32_t a4,
                      uint8_t* out);
// Converts the three axis bytes (at bytes 1, 2, 3 of four-byte pixels) through a clut record, in place.
void Clr0InterpolateClut(uint8_t* pixels, int32_t count, const ClutRecord& clut);

// The record's gray ramp from the (adjusted) table.
void Clr0BuildGrayRamp(const Type0ColourContext& context);

}  // namespace korvane::imaging
