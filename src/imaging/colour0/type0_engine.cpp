// Colour type 0 (being built): answers kImgUnsupported until its loaders land.
#include "imaging/common/engines.h"

namespace korvane::imaging {

int Clr0Create(const EngineCreateRecord*, const BandRecord*, int32_t, int32_t* outFirstBlock, void**) {
  if (outFirstBlock != nullptr) *outFirstBlock = 0;
  return kImgUnsupported;
}
int Clr0LoadBlock(void*, ByteSpan, int32_t* outNext) {
  if (outNext != nullptr) *outNext = kNoMoreBlocks;
  return kImgUnsupported;
}
ColourInfoRecord* Clr0GetInfo(void*) {
  return nullptr;
}
int Clr0SetAxisScale(ColourInfoRecord* info, float scale1, float scale2, float scale3, float scale4) {
  if (info != nullptr) {
    info->axisScales[0] = scale1;
    info->axisScales[1] = scale2;
    info->axisScales[2] = scale3;
    info->axisScales[3] = scale4;
  }
  return kImgOk;
}
int Clr0Destroy(void*) {
  return kImgOk;
}

}  // namespace korvane::imaging
