// Colour matching for the host through the job's ICC profile links.
#pragma once

#include "frame/backend.h"

namespace korvane {

class CBackEnd_LogoSync : public CBackEnd {
 public:
  CBackEnd_LogoSync();
  ~CBackEnd_LogoSync() override;

  // Rebuilds both links for these ids: 0, -5102 without an output profile, or the engine's code.
  int SetupProfiles(int cmykId, int rgbId, int mediaId);
  void DisposeLinks();
  // Converts the request's colours in place: 0, or -1 when nothing could be done.
  int MatchColors(ColourMatchRequest* request, PrivateHandle* privateHandle);
};

}  // namespace korvane
