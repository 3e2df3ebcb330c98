// Placeholder of the imaging core's table resampling until it lands: the colour halftone engine
// then refuses its first load step as unusable data. Delete this file when the resampling is added.
#include "imaging/halftone1/kind1_engine.h"

#include "imaging/common/result_codes.h"

namespace korvane::imaging {

int LutRegridRgb(ColourInfoRecord&, uint8_t*) {
  return kImgBadData;
}
int LutRegridCmyk(ColourInfoRecord&, uint8_t*) {
  return kImgBadData;
}

}  // namespace korvane::imaging
