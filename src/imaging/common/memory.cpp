#include "imaging/common/memory.h"

#include <cstdlib>
#include <cstring>

namespace korvane::imaging {

RawHandle ImgAlloc(int64_t size, int zeroFill) {
  if (size < 0 || size > kImgMaxBlockBytes) return nullptr;
  // A zero-byte request still gets a distinct block, so that a null handle always means failure.
  const size_t bytes = size == 0 ? 1 : static_cast<size_t>(size);
  return zeroFill ? std::calloc(bytes, 1) : std::malloc(bytes);
}

void* ImgLock(RawHandle raw) {
  return raw;
}

int ImgUnlock(RawHandle) {
  return 0;
}

int ImgFree(RawHandle raw) {
  std::free(raw);
  return 0;
}

int ImgAllocBuffer(BufferRecord& buffer, int64_t size, int zeroFill) {
  RawHandle raw = ImgAlloc(size, zeroFill);
  buffer.raw = raw;
  if (raw == nullptr) return kImgAllocFailed;
  void* pointer = ImgLock(raw);
  buffer.pointer = pointer;
  if (pointer == nullptr) {
    ImgFree(raw);
    buffer.raw = nullptr;
    return kImgLockFailed;
  }
  buffer.size = static_cast<int32_t>(size);
  return kImgOk;
}

int ImgReleaseRaw(RawHandle raw) {
  if (raw == nullptr) return kImgOk;
  if (ImgUnlock(raw) != 0) return kImgUnlockFailed;
  if (ImgFree(raw) != 0) return kImgFreeFailed;
  return kImgOk;
}

int ImgReleaseBuffer(BufferRecord& buffer) {
  const int result = ImgReleaseRaw(buffer.raw);
  buffer = BufferRecord{};
  return result;
}

void ImgReleaseBufferQuietly(BufferRecord& buffer) {
  static_cast<void>(ImgReleaseBuffer(buffer));
}

}  // namespace korvane::imaging
