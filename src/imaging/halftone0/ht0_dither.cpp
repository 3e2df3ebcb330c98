// Method 10: the four-plane ordered dither.
#include "imaging/common/result_codes.h"
#include "imaging/halftone0/ht0_context.h"

namespace korvane::imaging {

int Ht0DitherLoadBlock(Kind0HalftoneContext&, ByteSpan, int32_t& next) {
  next = kNoMoreBlocks;
  return kImgUnsupported;
}

int Ht0DitherLines(Kind0HalftoneContext&, const uint8_t* const*, uint8_t* const*, int32_t, int32_t, int32_t,
                   int32_t, int32_t, int32_t) {
  return kImgUnsupported;
}

}  // namespace korvane::imaging
