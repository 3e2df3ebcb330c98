// The host records made at start: the description, the private handle and the parameter block.
#pragma once

#include <cstdint>

#include "korvane/korvane.h"

namespace korvane {

// The 256-entry parameter block shared with the host: -1 for an index outside 0 to 255.
int32_t SetParameter(uint32_t index, int32_t value);
int32_t GetParameter(uint32_t index, int32_t* out);

PrivateHandle* CreatePrivateHandle();
void FreePrivateHandle();
// 0; -1 or -11002 when a model string is missing; -11003 without a device table.
int FillRipDescription(RipDescription* description, int spoolRequest);

}  // namespace korvane
