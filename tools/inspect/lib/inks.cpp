#include "inks.h"

#include "inspect.h"

namespace korvane::inspect {
namespace {

struct InkInfo {
  const char* name;
  std::array<uint8_t, 3> colour;  // full coverage on white paper
};

// Light inks are the dark ink thinned out; the grey inks step towards paper white.
constexpr InkInfo kInks[kInkCount] = {
    {"black", {24, 24, 28}},          {"cyan", {0, 158, 224}},
    {"magenta", {226, 0, 122}},       {"yellow", {255, 228, 0}},
    {"light cyan", {128, 206, 240}},  {"light magenta", {240, 142, 192}},
    {"light black", {112, 112, 116}}, {"light light black", {176, 176, 178}},
};

}  // namespace

const char* InkName(int ink) {
  return ink >= 0 && ink < kInkCount ? kInks[ink].name : "?";
}

std::array<uint8_t, 3> InkColour(int ink) {
  return ink >= 0 && ink < kInkCount ? kInks[ink].colour : std::array<uint8_t, 3>{255, 255, 255};
}

int InkOfShortCode(uint8_t code) {
  switch (code) {
    case 0:
      return kBlack;
    case 1:
      return kMagenta;
    case 2:
      return kCyan;
    case 4:
      return kYellow;
    default:
      return -1;
  }
}

// The density byte picks the light ink of a colour.
int InkOfLongCode(uint8_t colour, uint8_t density) {
  if (density == 0) return InkOfShortCode(colour);
  if (density != 1) return -1;
  switch (colour) {
    case 1:
      return kLightMagenta;
    case 2:
      return kLightCyan;
    default:
      return -1;
  }
}

// Low nibble the colour, high nibble the shade; the seven-ink head calls its light black 0x24.
int InkOfHeaderCode(uint8_t code) {
  switch (code) {
    case 0x00:
      return kBlack;
    case 0x01:
      return kMagenta;
    case 0x02:
      return kCyan;
    case 0x04:
      return kYellow;
    case 0x11:
      return kLightMagenta;
    case 0x12:
      return kLightCyan;
    case 0x10:
      return kLightBlack;
    case 0x24:
      return kLightBlack;
    case 0x30:
      return kLightLightBlack;
    default:
      return -1;
  }
}

}  // namespace korvane::inspect
