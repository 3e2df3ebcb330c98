/*
 * Heap blocks go through allocate, lock, unlock and free, and the buffer functions chain these
 * steps, stopping at the first that fails with that step's code. The one state shared between
 * calls is a countdown that can make a chosen allocation fail.
 */
#include "imaging/common/memory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace korvane::imaging {
namespace {

// Allocations left until the injected failure; 0 when none is armed. Only tests set it.
std::atomic<int64_t> gAllocsUntilFailure{0};

// fetch_sub answers the old value: armed with 3, the calls see 3, 2 and 1, the third fails, and
// the 0 left behind disarms the countdown.
bool InjectedFailure() {
  if (gAllocsUntilFailure.load(std::memory_order_relaxed) <= 0) return false;
  return gAllocsUntilFailure.fetch_sub(1, std::memory_order_relaxed) == 1;
}

}  // namespace

void ImgFailNthAllocation(int64_t n) {
  gAllocsUntilFailure.store(n > 0 ? n : 0, std::memory_order_relaxed);
}

bool ImgAllocFailurePending() {
  return gAllocsUntilFailure.load(std::memory_order_relaxed) > 0;
}

RawHandle ImgAlloc(int64_t size, int zeroFill) {
  // The size tests come first, so a refused size does not use up a step of the countdown.
  if (size < 0 || size > kImgMaxBlockBytes || InjectedFailure()) return nullptr;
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
  // The cast loses nothing, since ImgAlloc has refused sizes above 512 MiB.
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
  // Cleared whatever the result, so a second release finds a null handle and answers 0.
  buffer = BufferRecord{};
  return result;
}

void ImgReleaseBufferQuietly(BufferRecord& buffer) {
  static_cast<void>(ImgReleaseBuffer(buffer));
}

}  // namespace korvane::imaging
