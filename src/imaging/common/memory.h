// The imaging engines' memory interface.
//
// Every byte an engine holds (handles, contexts, tables, unpack buffers) is taken in the style of
// moveable memory: allocate a raw handle, lock it for a pointer, unlock, free. Here a raw handle is
// the heap block itself and locking cannot fail, but engines still walk all four steps and map each
// failure to its own code (257 to 260), so that a moveable-memory heap could be put behind this
// interface without touching them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "imaging/common/result_codes.h"

namespace korvane::imaging {

// Opaque to the engines: they keep it only to unlock and free the block.
using RawHandle = void*;

// No single engine block is ever this large; a request above it is refused as if the heap were
// exhausted, so that sizes read from a damaged block cannot ask for absurd amounts of memory.
inline constexpr int64_t kImgMaxBlockBytes = int64_t{512} << 20;

// A handle to size bytes (zero-filled when zeroFill is non-zero), or null.
RawHandle ImgAlloc(int64_t size, int zeroFill);
// The usable address of a block; null for a null handle.
void* ImgLock(RawHandle raw);
// Always 0: nothing stays locked in this system.
int ImgUnlock(RawHandle raw);
// Frees a block from ImgAlloc; 0.
int ImgFree(RawHandle raw);

// Failure injection for the tests' allocation sweeps: the n-th ImgAlloc from now answers null as
// an exhausted heap would (n = 0 arms nothing). ImgAllocFailurePending tells whether that
// allocation is still to come, i.e. whether the run made fewer than n. One relaxed atomic
// decrement per allocation when armed, one load when not.
void ImgFailNthAllocation(int64_t n);
bool ImgAllocFailurePending();

// One locked allocation with its size and raw handle. A record whose raw handle is null holds
// nothing; an empty record is all zero.
struct BufferRecord {
  int32_t size;
  void* pointer;
  RawHandle raw;
};

// ImgAlloc then ImgLock into buffer: 0; 257 when the allocation fails (pointer and size are left
// as they were); 258 when the lock fails (the handle is freed again and the raw field cleared).
int ImgAllocBuffer(BufferRecord& buffer, int64_t size, int zeroFill);

// Unlock, then free when the unlock answered 0; clears the record. 0, 259 or 260; an empty record
// answers 0.
int ImgReleaseBuffer(BufferRecord& buffer);
// The same for clean-up paths after another failure: answers are ignored.
void ImgReleaseBufferQuietly(BufferRecord& buffer);

// Unlock and free one raw handle: 0, 259 (then not freed) or 260. A null handle answers 0.
int ImgReleaseRaw(RawHandle raw);

// Owns one BufferRecord: the block goes back to the heap when the owner goes, unless Release() has
// already handed back its code. For work areas that live inside one call.
class ImgBuffer {
 public:
  ImgBuffer() = default;
  ImgBuffer(const ImgBuffer&) = delete;
  ImgBuffer& operator=(const ImgBuffer&) = delete;
  ImgBuffer(ImgBuffer&& other) noexcept : record_(std::exchange(other.record_, BufferRecord{})) {}
  ImgBuffer& operator=(ImgBuffer&& other) noexcept {
    if (this != &other) {
      ImgReleaseBufferQuietly(record_);
      record_ = std::exchange(other.record_, BufferRecord{});
    }
    return *this;
  }
  ~ImgBuffer() { ImgReleaseBufferQuietly(record_); }

  // 0, 257 or 258; a block already held is released first.
  int Allocate(int64_t size, bool zeroFill) {
    ImgReleaseBufferQuietly(record_);
    return ImgAllocBuffer(record_, size, zeroFill ? 1 : 0);
  }
  // 0, 259 or 260; the owner is empty afterwards.
  int Release() { return ImgReleaseBuffer(record_); }
  // Gives up ownership: the caller now keeps the record (for example in an engine context).
  BufferRecord Detach() { return std::exchange(record_, BufferRecord{}); }

  bool empty() const { return record_.raw == nullptr; }
  int32_t size() const { return record_.size; }
  uint8_t* bytes() const { return static_cast<uint8_t*>(record_.pointer); }
  template <typename T>
  T* As() const {
    return static_cast<T*>(record_.pointer);
  }
  const BufferRecord& record() const { return record_; }

 private:
  BufferRecord record_{};
};

}  // namespace korvane::imaging
