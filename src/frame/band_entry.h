// The band entry and the steps at the edges of a page and a job.
#pragma once

#include "korvane/korvane.h"

namespace korvane {

int StartRipPage(EngineRecord* engine, RipBandRecord* band, PrivateHandle* privateHandle);
int EndRipPage(EngineRecord* engine, RipBandRecord* band, PrivateHandle* privateHandle);
int EndRipJob(PrivateHandle* privateHandle);

}  // namespace korvane
