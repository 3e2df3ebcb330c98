#include "imaging/type7/kind2_context.h"

namespace korvane::imaging {

int Ht2ReadInkCombination(ByteSpan, InkIdRecord&) {
  return kImgBadData;
}
int Ht2ScatterInkValues(InkIdRecord&) {
  return kImgBadData;
}
int Ht2ReadIcTable(ByteSpan, IcTable&) {
  return kImgBadData;
}
int Ht2RebuildDotTables(Kind2HalftoneContext&) {
  return kImgBadData;
}

}  // namespace korvane::imaging
