// The colour library's entry points as the module calls them. The library builds links between two
// ICC profiles and converts colours through them; the module knows nothing of how. It is loaded at
// run time, so a module without it still prints, only without matched colours.
#pragma once

#include <cstdint>

#include "platform/library.h"

namespace korvane {

inline constexpr const char* kColourLibrary = "LogoSync";
inline constexpr int32_t kProfilePathSize = 1024;  // with its terminating zero

// The pair of profiles a link is built between.
struct ProfilePair {
  int32_t leading;  // the library's; the module leaves it as it is
  char source[kProfilePathSize];
  char output[kProfilePathSize];
};

// The seven link-parameter words.
struct LinkParameters {
  int32_t modeA;
  int32_t modeB;
  int32_t one;
  int32_t kind;  // 17 for an RGB source link, 8 for a CMYK one (in the low 16 bits)
  int32_t zero[3];
};

using LinkHandle = void*;
using SetOptionsFn = int32_t (*)(int32_t current, int32_t quality, int32_t reserved);
using LgoProfiles2DVLFn = int32_t (*)(int32_t a, int32_t b, int32_t c, const ProfilePair* pair,
                                      const uint16_t* intent, int32_t options, const LinkParameters* params,
                                      LinkHandle* link);
using LgoLinkMatchColorsFn = int16_t (*)(LinkHandle link, int32_t count, const uint8_t* in, uint8_t* out,
                                         int32_t r0, int32_t r1, int32_t r2, int32_t r3);
using LgoDisposeProfLinkFn = int32_t (*)(LinkHandle link);

// The loaded library; every entry is null when it is not there.
struct ColourLibrary {
  platform::Library library;
  SetOptionsFn setOptions = nullptr;
  LgoProfiles2DVLFn profiles2Dvl = nullptr;
  LgoLinkMatchColorsFn linkMatchColors = nullptr;
  LgoDisposeProfLinkFn disposeProfLink = nullptr;

  bool Load();
  bool Complete() const { return setOptions && profiles2Dvl && linkMatchColors && disposeProfLink; }
};

}  // namespace korvane
