// The host's colour-adjust entry: it decides whether a request is the module's to match, sets the
// job's links up at its first request and applies the two rules of the printer's own: pure white
// of an RGB object printed as solid black when asked, and no yellow exactly as deep as the black.
#include <cstdint>

#include "frame/logosync.h"
#include "frame/module.h"
#include "frame/printer_settings.h"

namespace korvane {
namespace {

constexpr int32_t kMatchRequest = 3;
constexpr int32_t kCountRequest = 0;
constexpr int32_t kIgnoredRequest = 2;
constexpr int32_t kModuleMatches = 255;

// The answer of the last set-up this export ran, and what it left for each link.
int gSetupResult = 0;
LinkSetupResults gLinkResults;

// A failed set-up is the answer only for the requests that need what failed: a damaged RGB
// profile must not stop the CMYK colours of the same job.
int SetupResultFor(const ColourMatchRequest& r) {
  if (CBackEnd_LogoSync::UsesCmykLink(r.colourType)) return gLinkResults.cmyk;
  if (CBackEnd_LogoSync::UsesRgbLink(r.colourType)) return gLinkResults.rgb;
  return gSetupResult;
}

template <typename T>
bool WhiteToBlackOf(ColourMatchRequest& r) {
  T* c[4];
  if (r.interleaved != 0) {
    T* colour = static_cast<T*>(r.data);
    if (!colour) return false;
    for (int i = 0; i < 4; ++i) c[i] = colour + i;
  } else {
    void* planes[4] = {r.data, r.plane1, r.plane2, r.plane3};
    for (int i = 0; i < 4; ++i) {
      if (!planes[i]) return false;
      c[i] = static_cast<T*>(planes[i]);
    }
  }
  if (*c[0] != 255 || *c[1] != 255 || *c[2] != 255) return false;
  *c[0] = *c[1] = *c[2] = 0;
  *c[3] = 255;
  return true;
}

template <typename T>
void NudgeYellowOf(ColourMatchRequest& r) {
  const size_t n = static_cast<size_t>(r.count);
  if (r.interleaved != 0) {
    T* colours = static_cast<T*>(r.data);
    if (!colours) return;
    for (size_t i = 0; i < n; ++i) {
      T* colour = colours + 4 * i;
      if (colour[2] == colour[3] && colour[2] != 0) colour[2] = static_cast<T>(colour[2] - 1);
    }
    return;
  }
  T* yellow = static_cast<T*>(r.plane2);
  const T* black = static_cast<const T*>(r.plane3);
  if (!yellow || !black) return;
  for (size_t i = 0; i < n; ++i) {
    if (yellow[i] == black[i] && yellow[i] != 0) yellow[i] = static_cast<T>(yellow[i] - 1);
  }
}

// The fourth component of a single CMYK colour: its byte 3 interleaved, the first byte of plane 3
// planar, whatever the component size.
int FourthByte(const ColourMatchRequest& r) {
  const void* at = r.interleaved != 0 ? r.data : r.plane3;
  if (!at) return -1;
  return static_cast<const uint8_t*>(at)[r.interleaved != 0 ? 3 : 0];
}

}  // namespace

// A single white RGB colour becomes solid black: 1 when it did.
int WhiteToBlack(ColourMatchRequest& r) {
  if ((r.colourType != 1 && r.colourType != 5) || r.count != 1) return 0;
  if (r.bits == 8) return WhiteToBlackOf<uint8_t>(r) ? 1 : 0;
  if (r.bits == 16) return WhiteToBlackOf<uint16_t>(r) ? 1 : 0;
  return 0;
}

// Yellow as deep as a black beside it prints as a visible band; one step less does not.
ColourMatchRequest& NudgeYellow(ColourMatchRequest& r) {
  if (r.requestKind != kMatchRequest || r.noNudge != 0 || r.count <= 0) return r;
  if (r.bits == 8) NudgeYellowOf<uint8_t>(r);
  if (r.bits == 16) NudgeYellowOf<uint16_t>(r);
  return r;
}

}  // namespace korvane

using namespace korvane;

extern "C" KORVANE_EXPORT int32_t CSOCAAdjust(ColourMatchRequest* request, PrivateHandle* privateHandle) {
  if (!request) return -1;
  ColourMatchRequest& r = *request;
  if (r.requestKind == kCountRequest) return r.count > 0 ? r.count : 0;
  if (r.requestKind == kIgnoredRequest) return 2;
  // A single CMYK colour of no black or full black is the host's to print as it stands.
  if (r.count == 1 && r.colourType == 0) {
    const int fourth = FourthByte(r);
    if (fourth == 0 || fourth == 255) return 0;
  }
  if (r.matchingSwitch != kModuleMatches) return 0;

  ModuleObjects& module = Module();
  PrivateHandle* handle = privateHandle ? privateHandle : module.privateHandle;
  if (!handle || !handle->getParameter || !handle->setParameter || !module.logoSync) return -1;
  int32_t setupDone = 0;
  handle->getParameter(kColourSetupDone, &setupDone);
  if (setupDone == 0) {
    handle->setParameter(kColourSetupDone, 1);
    const uint32_t ids = static_cast<uint32_t>(r.profileIds);
    gSetupResult = module.logoSync->SetupProfiles(
        static_cast<int>(ids & 0xFF), static_cast<int>(ids >> 8 & 0xFF), static_cast<int>(ids >> 16));
    gLinkResults = module.logoSync->linkResults();
  }
  CPrinterSettings settings;
  if ((settings.GetJobParam(kColourOption) & 0xFF) != 0 && WhiteToBlack(r) == 1) return 1;
  if (const int setup = SetupResultFor(r); setup != 0) return setup;
  const int matched = module.logoSync->MatchColors(&r, handle);
  NudgeYellow(r);
  return matched;
}
