#include "imaging/type7/type7_context.h"

namespace korvane::imaging {

int Clr7ReadIcData(ByteSpan, Type7ColourContext&) {
  return kImgBadData;
}
int Clr7CorrectInkIds(Type7ColourContext&, ByteSpan) {
  return kImgBadData;
}

}  // namespace korvane::imaging
