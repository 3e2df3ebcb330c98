// Any pair of blocks as the selection table and the main colour table of colour type 0. The first
// input byte picks the page's pixel layout; the rest is split at its second byte.
#include <cstddef>
#include <cstdint>

#include "imaging/common/engines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace korvane::imaging;
  if (size < 2) return 0;
  constexpr int32_t kLayouts[] = {kLayoutGray, kLayoutXrgb4, kLayoutCmyk4};
  EngineCreateRecord create{};
  create.documentType = (data[0] & 4) ? kDocumentType2 : kDocumentType4;
  BandRecord band{};
  band.screenMode = 1;
  band.pixelLayout = kLayouts[data[0] % 3];
  band.inkSystem = band.pixelLayout == kLayoutGray ? kInkOneBlack : kInkEightInks;
  band.resolutionX = band.resolutionY = 720;
  band.outBit = 2;
  const size_t split = 2 + size_t(data[1]) * (size - 2) / 256;
  void* context = nullptr;
  int32_t next = 0;
  if (Clr0Create(&create, &band, 0, &next, &context) != kImgOk) return 0;
  if (Clr0LoadBlock(context, korvane::ByteSpan(data + 2, split - 2), &next) == kImgOk && next > 0) {
    Clr0LoadBlock(context, korvane::ByteSpan(data + split, size - split), &next);
  }
  Clr0Destroy(context);
  return 0;
}
