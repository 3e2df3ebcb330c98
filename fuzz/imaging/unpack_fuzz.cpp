// Any block through the unpacker: it is used unchanged, unpacked or refused, never overrun.
#include <cstddef>
#include <cstdint>

#include "imaging/unpack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace korvane::imaging;
  UnpackContext* context = nullptr;
  if (UnpackContextCreate(context) != kImgOk) return 0;
  korvane::ByteSpan out;
  UnpackBlock(context, korvane::ByteSpan(data, size), out);
  UnpackContextRelease(context);
  return 0;
}
