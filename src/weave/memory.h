// The engine's memory: moveable blocks, locked for as long as they are in use.
//
// A WeaveBlock owns its bytes from allocation to release; it is the lock as well, since the engine
// keeps every block locked for the whole time it holds it. Allocation never throws: a block that
// cannot be had is simply empty, and the caller reports error 4.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <span>

namespace korvane::weave {

enum WeaveAllocFlag : uint32_t {
  kAllocPool = 1,      // ask the pool first; there is none, so this only passes on
  kAllocMoveable = 2,  // moveable global memory, locked while held
  kAllocZero = 4,
};

// Failure injection for the tests' allocation sweeps: the n-th allocation from now (block or
// record) comes back empty as if memory were exhausted; n = 0 arms nothing. Only tests set it.
inline std::atomic<int64_t> gWeaveAllocsUntilFailure{0};

inline void WeaveFailNthAllocation(int64_t n) {
  gWeaveAllocsUntilFailure.store(n > 0 ? n : 0, std::memory_order_relaxed);
}
inline bool WeaveAllocFailurePending() {
  return gWeaveAllocsUntilFailure.load(std::memory_order_relaxed) > 0;
}
inline bool WeaveInjectedFailure() {
  if (gWeaveAllocsUntilFailure.load(std::memory_order_relaxed) <= 0) return false;
  return gWeaveAllocsUntilFailure.fetch_sub(1, std::memory_order_relaxed) == 1;
}

class WeaveBlock {
 public:
  WeaveBlock() = default;
  WeaveBlock(WeaveBlock&&) noexcept = default;
  WeaveBlock& operator=(WeaveBlock&&) noexcept = default;

  bool empty() const { return bytes_ == nullptr; }
  size_t size() const { return size_; }
  uint8_t* data() { return bytes_.get(); }
  const uint8_t* data() const { return bytes_.get(); }
  std::span<uint8_t> span() { return {bytes_.get(), size_}; }

  friend WeaveBlock WeaveAlloc(size_t bytes, uint32_t flags);

 private:
  std::unique_ptr<uint8_t[]> bytes_;
  size_t size_ = 0;
};

// Null (empty) when nothing could be had; a pool-only request gets nothing.
inline WeaveBlock WeaveAlloc(size_t bytes, uint32_t flags) {
  WeaveBlock block;
  if ((flags & kAllocMoveable) == 0 || bytes == 0 || WeaveInjectedFailure()) return block;
  block.bytes_.reset(new (std::nothrow) uint8_t[bytes]);
  if (block.bytes_ == nullptr) return block;
  // Moveable global memory comes zeroed whatever the zero-fill flag says.
  std::memset(block.bytes_.get(), 0, bytes);
  block.size_ = bytes;
  return block;
}

inline void WeaveFree(WeaveBlock& block) {
  block = WeaveBlock();
}

// Typed objects that live in such memory: the context and the small records.
template <typename T>
struct WeaveOwned {
  std::unique_ptr<T> object;
  static WeaveOwned Make() {
    if (WeaveInjectedFailure()) return WeaveOwned{};
    return WeaveOwned{std::unique_ptr<T>(new (std::nothrow) T())};
  }
};

}  // namespace korvane::weave
