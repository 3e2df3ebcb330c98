/*
 * Answers every call with kImgUnsupported; the argument is ignored, so null works.
 */
#include "imaging/common/engines.h"

namespace korvane::imaging {

int HtNotImplemented(void*) {
  return kImgUnsupported;
}

}  // namespace korvane::imaging
