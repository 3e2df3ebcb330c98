// The printer's names for its inks: the colour codes of the raster commands, and how each ink
// looks on paper.
#pragma once

#include <array>
#include <cstdint>

namespace korvane::inspect {

// The ink of a colour code, or -1 for a code the printer does not know.
int InkOfShortCode(uint8_t code);                    // the one-byte colour command
int InkOfLongCode(uint8_t colour, uint8_t density);  // the two-byte colour command
int InkOfHeaderCode(uint8_t code);                   // the colour byte of the new raster header

}  // namespace korvane::inspect
