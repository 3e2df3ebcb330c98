// Colour matching and the settings dialogs arrive with their own work. Until then the colour object
// holds no links and matches nothing, and no dialog is shown.
#include "frame/logosync.h"
#include "frame/module.h"

namespace korvane {

CBackEnd_LogoSync::CBackEnd_LogoSync() = default;
CBackEnd_LogoSync::~CBackEnd_LogoSync() = default;
int CBackEnd_LogoSync::SetupProfiles(int, int, int) {
  return KORVANE_ERR_NO_PROFILE;
}
void CBackEnd_LogoSync::DisposeLinks() {}
int CBackEnd_LogoSync::MatchColors(ColourMatchRequest*, PrivateHandle*) {
  return -1;
}

}  // namespace korvane

extern "C" {

KORVANE_EXPORT int32_t CSOCAAdjust(ColourMatchRequest* request, PrivateHandle*) {
  if (!request) return 0;
  if (request->requestKind == 0) return request->count > 0 ? request->count : 0;
  if (request->requestKind == 2) return 2;
  return 0;
}

KORVANE_EXPORT int32_t CallPrinterSetting(PrinterSettingSelections*, UIGroup*) {
  return -1;
}
KORVANE_EXPORT int32_t CallPaperConfiguration(int32_t, PaperConfigValues*) {
  return -1;
}
KORVANE_EXPORT int32_t CallInitPrinterOptionInfo(UIGroup*) {
  return korvane::Module().settings ? 0 : -1;
}

}  // extern "C"
