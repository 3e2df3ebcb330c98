// Placeholder ink-ID correction until it lands: no correction is made, and the colour table stays
// as it was made. Delete this file when the real one is added.
#include "imaging/colour0/id_correction.h"

#include "imaging/common/result_codes.h"

namespace korvane::imaging {

int IdCorrCreate(Type0ColourContext*, const void*, const BandRecord*, int32_t* outFirstBlock,
                 IdCorrection** outCorrection) {
  if (outFirstBlock != nullptr) *outFirstBlock = kNoMoreBlocks;
  if (outCorrection != nullptr) *outCorrection = nullptr;
  return kImgOk;
}
int IdCorrLoadBlock(IdCorrection*, ByteSpan, int32_t* outNext) {
  if (outNext != nullptr) *outNext = kNoMoreBlocks;
  return kImgUnsupported;
}
int IdCorrDestroy(IdCorrection*) {
  return kImgOk;
}

}  // namespace korvane::imaging
