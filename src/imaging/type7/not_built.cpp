// Placeholder entry points of colour type 7 and halftone kind 2 until those engines land: every
// call answers kImgUnsupported, so a job that asks for them fails at its start. Delete this file
// when the engines' own entry points are added.
#include "imaging/common/engines.h"

namespace korvane::imaging {

int Ht2Create(const BandRecord*, const EngineInfoList*, int32_t, int32_t*, void**) {
  return kImgUnsupported;
}
int Ht2LoadBlock(void*, ByteSpan, int32_t* outNext) {
  if (outNext != nullptr) *outNext = kNoMoreBlocks;
  return kImgUnsupported;
}
int Ht2ProcessLines(void*, const uint8_t* const*, uint8_t* const*, int32_t, int32_t, int32_t, int32_t,
                    int32_t, int32_t, int32_t, int32_t) {
  return kImgUnsupported;
}
int Ht2Destroy(void*) {
  return kImgUnsupported;
}

int Clr7Create(const EngineCreateRecord*, const BandRecord*, int32_t, int32_t* outFirstBlock, void**) {
  if (outFirstBlock != nullptr) *outFirstBlock = kNoMoreBlocks;
  return kImgUnsupported;
}
int Clr7LoadBlock(void*, ByteSpan, int32_t* outNext) {
  if (outNext != nullptr) *outNext = kNoMoreBlocks;
  return kImgUnsupported;
}
const void* Clr7GetInfo(void*) {
  return nullptr;
}
int Clr7Destroy(void*) {
  return kImgUnsupported;
}

}  // namespace korvane::imaging
