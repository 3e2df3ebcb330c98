// The adjustments colour type 0 makes to its table's nodes before publishing it. Each one changes
// a node's input colour and interpolates the old table there, so that the new table gives for an
// input what the old one gave for the adjusted input.
#pragma once

#include "imaging/colour0/type0_context.h"

namespace korvane::imaging {

// Document type 2's density, secondary and hue corrections, gray map and gray axis.
int Clr0DocumentAdjust(Type0ColourContext& context);
// Pre-conversions, brightness, contrast, gamma, offsets, saturation; then the gray curve's match.
int Clr0RgbAdjust(Type0ColourContext& context);
// Resamples the user curves (they adjust nothing).
int Clr0UserCurves(Type0ColourContext& context);
// The density step of the 300-series screens.
int Clr0DensityStep(Type0ColourContext& context);
// The ink gain, then the dropping of the channel of code 10.
int Clr0Gain(Type0ColourContext& context);
void Clr0DropChannel(Type0ColourContext& context);

// Releases the record's gray curve: 0, 259 or 260.
int Clr0ReleaseGrayCurve(ColourInfoRecord& record);

}  // namespace korvane::imaging
