// Placeholder entry points of halftone kind 1 until its engine lands: every call answers
// kImgUnsupported, so a job that needs this kind fails at its start instead of printing blank
// pages. Delete this file when the engine's own entry points are added.
#include "imaging/common/engines.h"

namespace korvane::imaging {

int Ht1Create(const BandRecord*, const EngineInfoList*, int32_t, int32_t*, void**) {
  return kImgUnsupported;
}
int Ht1LoadBlock(void*, ByteSpan, int32_t* outNext) {
  if (outNext != nullptr) *outNext = kNoMoreBlocks;
  return kImgUnsupported;
}
int Ht1ProcessLines(void*, const uint8_t* const*, uint8_t* const*, int32_t, int32_t, int32_t, int32_t,
                    int32_t, int32_t, int32_t, int32_t) {
  return kImgUnsupported;
}
int Ht1Destroy(void*) {
  return kImgUnsupported;
}

}  // namespace korvane::imaging
