/*
 * Unpacks compressed data blocks and hands the result to the halftone and colour loaders.
 * LoadPacked makes a context for one load; UnpackBlock recognises the block, checks its sizes and
 * has UnpackDecode write into the context's buffer; UnpackInterleaveLut then reorders a planar
 * colour table. The context must outlive the load, because the unpacked bytes lie in its buffer. A
 * block without the signature passes through without a copy.
 */
#include "imaging/unpack.h"

#include <algorithm>
#include <cstring>

#include "imaging/common/handles.h"
#include "imaging/common/result_codes.h"

namespace korvane::imaging {
namespace {

// The bit stream, most significant bit first: bytes enter the low end of a 32-bit accumulator and
// the next bits to use are the highest valid ones. Past the end of the input it reads zeros.
class BitInput {
 public:
  BitInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  void Fill(int bytes) {
    for (int i = 0; i < bytes; ++i) {
      const uint32_t byte = position_ < size_ ? data_[position_] : 0;
      ++position_;
      accumulator_ = accumulator_ << 8 | byte;
      valid_ += 8;
    }
  }
  // Consume does not clear used bits; they stay above valid_ until later bytes push them out, so
  // the mask is what keeps them out of the result.
  uint32_t Peek(int bits) const { return (accumulator_ >> (valid_ - bits)) & ((uint32_t{1} << bits) - 1); }
  void Consume(int bits) { valid_ -= bits; }

  // Refills the way the stream was written: to at least 12 bits before a code...
  void ReadyForCode() {
    // This is the number of missing bits rounded up to whole bytes: 11 valid bits take one byte
    // and give 19, 3 valid bits take two and also give 19.
    if (valid_ < kPackedLookupBits) Fill((19 - valid_) / 8);
  }
  // ...and to at least b bits before b extra bits.
  uint32_t Extra(int bits) {
    if (bits == 0) return 0;
    if (valid_ < bits) Fill((bits - valid_ + 7) / 8);
    const uint32_t value = Peek(bits);
    Consume(bits);
    return value;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
  uint32_t accumulator_ = 0;
  int valid_ = 0;
};

// Class 0 repeats the last value; class k > 0 is 2^(k-1) plus k - 1 extra bits.
uint32_t ReadClassValue(BitInput& bits, int klass, uint32_t& last) {
  if (klass == 0) return last;
  const int b = klass - 1;
  // Class 4 has b = 3, so 8 plus three extra bits covers 8 to 15; class 1 is exactly 1. The stored
  // value is what a later class 0 repeats.
  last = (uint32_t{1} << b) + bits.Extra(b);
  return last;
}

bool HasSignature(ByteSpan block) {
  return block.size() >= 8 && std::memcmp(block.data(), kPackedSignature, sizeof kPackedSignature) == 0;
}

// Releases the old buffer before allocating, so nothing in it survives growth: call it before
// decoding, not during.
int GrowBuffer(UnpackContext& context, int32_t size) {
  if (context.buffer.raw != nullptr && size <= context.buffer.size) return kImgOk;
  if (context.buffer.raw != nullptr) {
    const int released = ImgReleaseBuffer(context.buffer);
    if (released != kImgOk) return released;
  }
  return ImgAllocBuffer(context.buffer, size, 0);
}

// Where the planar grid of a colour table sits and how it is shaped.
struct PlanarGrid {
  size_t offset;
  size_t points;
  size_t channels;
};

bool FindFixedHeaderGrid(ByteReader& in, PlanarGrid& grid) {
  const uint8_t kind = in.U8At(15);
  if (kind != '1' && kind != '2' && kind != '3') return false;
  const size_t s1 = in.U8At(72), s2 = in.U8At(73), s3 = in.U8At(74);
  // A further s1 + s2 + s3 bytes lie between the header and the grid: three axes of 17 give offset
  // 76 + 51 = 127 and 4913 points.
  grid = {76 + s1 + s2 + s3, s1 * s2 * s3, in.U8At(75)};
  return true;
}

bool FindChunkedGrid(ByteReader& in, PlanarGrid& grid) {
  if (in.U8At(15) != '5' || in.U8At(16) != '5') return false;
  for (size_t at = 16; at + 4 <= in.size(); at += 4) {
    if (in.LE32At(at) != 0x74756C63u) continue;  // "clut"
    // The first tag found decides: the word after it is the chunk's offset from the start of the
    // table, and the chunk must open with the same tag, or the search ends in failure.
    const size_t chunk = in.LE32At(at + 4);
    if (!in.Holds(chunk, 10) || in.LE32At(chunk) != 0x74756C63u) return false;
    const size_t channels = in.U8At(chunk + 5);
    const size_t s1 = in.U8At(chunk + 7), s2 = in.U8At(chunk + 8), s3 = in.U8At(chunk + 9);
    grid = {chunk + 10 + channels + s1 + s2 + s3, s1 * s2 * s3, channels};
    return true;
  }
  return false;
}

}  // namespace

int UnpackContextCreate(UnpackContext*& out) {
  out = nullptr;
  ImgBuffer block;
  if (const int r = block.Allocate(sizeof(UnpackContext), false); r != kImgOk) return r;
  out = block.As<UnpackContext>();
  // The context keeps the handle of the memory it lies in, for UnpackContextRelease to give back.
  // Model and window stay unset here, as UnpackDecode prepares both.
  out->ownRaw = block.Detach().raw;
  out->buffer = BufferRecord{};
  out->unpackedSize = 0;
  out->packedFlag = 0;
  return kImgOk;
}

int UnpackContextRelease(UnpackContext* context) {
  if (context == nullptr) return kImgFreeFailed;
  // The buffer goes first because its record lies in the context's own memory.
  const int buffer = ImgReleaseBuffer(context->buffer);
  const int own = ImgReleaseRaw(context->ownRaw);
  return own != kImgOk ? own : buffer;
}

int32_t UnpackDecode(ByteSpan input, uint8_t* output, int32_t outputCapacity, UnpackContext& context) {
  PackedCodeModel& model = context.model;
  // A match may reach back before the first output byte; it then reads zeros, not bytes left by an
  // earlier block.
  std::memset(context.window, 0, sizeof context.window);
  if (input.size() < 4) return 0;
  uint32_t remaining = ByteReader(input).LE32At(0);
  PackedStartModel(model);

  BitInput bits(input.data() + 4, input.size() - 4);
  int32_t written = 0;
  uint32_t p = 0;
  uint32_t lastDistance = 1;
  uint32_t lastLength = 1;
  while (remaining > 0) {
    bits.ReadyForCode();
    const int32_t symbol = model.lookup[bits.Peek(kPackedLookupBits)];
    if (model.lengths[symbol] == 0) return 0;
    // The length is used before the symbol is counted, since counting updates the adaptive model
    // it came from.
    bits.Consume(model.lengths[symbol]);
    PackedCountSymbol(model, symbol);
    // The loop ends by itself once the count is reached, so an end mark read here means that bytes
    // are still owed.
    if (symbol == kPackedEndMark) return 0;
    if (symbol < kPackedEndMark) {
      if (written >= outputCapacity) return 0;
      output[written++] = static_cast<uint8_t>(symbol);
      context.window[p] = static_cast<uint8_t>(symbol);
      p = (p + 1) % kPackedWindow;
      remaining -= 1;
      continue;
    }
    // One symbol carries both classes, distance as quotient and length as remainder. The
    // distance's extra bits come first in the stream, so the two reads cannot be swapped.
    const int c = symbol - kPackedFirstMatch;
    const uint32_t distance = ReadClassValue(bits, c / kPackedLengthClasses, lastDistance);
    const uint32_t length = ReadClassValue(bits, c % kPackedLengthClasses, lastLength);
    const uint32_t copy = std::min(length + 2, remaining);
    // Adding kPackedWindow keeps the unsigned difference from wrapping: p = 0 and distance 1 give
    // kPackedWindow - 1, the slot before p in the ring.
    uint32_t q = (p + kPackedWindow - distance % kPackedWindow) % kPackedWindow;
    // Source and target may overlap, so each byte enters the window before the next is read;
    // distance 1 thus repeats the last byte.
    for (uint32_t i = 0; i < copy; ++i) {
      if (written >= outputCapacity) return 0;
      const uint8_t byte = context.window[q];
      output[written++] = byte;
      context.window[p] = byte;
      p = (p + 1) % kPackedWindow;
      q = (q + 1) % kPackedWindow;
    }
    remaining -= copy;
  }
  return written;
}

int UnpackInterleaveLut(uint8_t* buffer, int32_t length) {
  if (buffer == nullptr || length <= 0) return kImgBadPlanarLut;
  ByteReader in(ByteSpan(buffer, static_cast<size_t>(length)));
  if (in.U8At(0) != 'R' || in.U8At(1) != 'K') return kImgBadPlanarLut;
  PlanarGrid grid{};
  const uint8_t form = in.U8At(14);
  const bool found = form == ' ' || form == '2' ? FindFixedHeaderGrid(in, grid) : FindChunkedGrid(in, grid);
  if (!found || grid.channels == 0) return kImgBadPlanarLut;
  // Four factors of at most 255 give at most 4,228,250,625, which fits even a 32-bit size_t.
  const size_t total = grid.points * grid.channels;
  if (!in.Holds(grid.offset, total)) return kImgBadPlanarLut;

  ImgBuffer work;
  if (const int result = work.Allocate(static_cast<int64_t>(total), false); result != kImgOk) return result;
  uint8_t* data = buffer + grid.offset;
  for (size_t k = 0; k < grid.channels; ++k) {
    const uint8_t* plane = data + k * grid.points;
    // With 2 points and 3 channels, A0 A1 B0 B1 C0 C1 becomes A0 B0 C0 A1 B1 C1. A moved byte can
    // land on one not yet read, hence the separate buffer.
    for (size_t i = 0; i < grid.points; ++i) work.bytes()[i * grid.channels + k] = plane[i];
  }
  std::memcpy(data, work.bytes(), total);
  return work.Release();
}

int UnpackBlock(UnpackContext* context, ByteSpan block, ByteSpan& out) {
  if (context == nullptr || block.data() == nullptr) return kImgBadPackedBlock;
  if (!HasSignature(block) || (block[7] != kPackedPlain && block[7] != kPackedPlanarLut)) {
    // Here out views the caller's bytes, further down the context's buffer; it lasts only as long
    // as what it points into.
    out = block;
    context->packedFlag = 0;
    return kImgOk;
  }
  // A block cut short would otherwise decode its missing tail from zeros, which are valid codes;
  // the stored input length catches it. Every coded symbol takes at least one bit and copies at
  // most 257 bytes, which bounds what a stream of this length can honestly unpack to.
  ByteReader in(block);
  const uint32_t inputLength = in.LE32At(8);
  const uint32_t size = in.LE32At(12);
  // The block size is tested first so that the subtraction below cannot wrap. The coded input
  // includes the 4-byte unpacked size, hence the minimum of 4.
  if (block.size() < kPackedHeaderBytes + 4 || inputLength < 4 ||
      inputLength > block.size() - kPackedHeaderBytes) {
    return kImgBadPackedBlock;
  }
  const size_t available = inputLength;
  // 100 input bytes allow 100 * 8 * 257 = 205,600 bytes. The test precedes GrowBuffer, so an
  // impossible size allocates nothing.
  const uint64_t ceiling = static_cast<uint64_t>(available) * 8 * kPackedMaxCopy;
  if (size == 0 || size > ceiling || size > static_cast<uint64_t>(kImgMaxBlockBytes))
    return kImgBadPackedBlock;
  const int32_t n = static_cast<int32_t>(size);
  if (const int result = GrowBuffer(*context, n); result != kImgOk) return result;
  context->unpackedSize = n;

  auto* output = static_cast<uint8_t*>(context->buffer.pointer);
  const int32_t written = UnpackDecode(block.subspan(kPackedHeaderBytes, available), output, n, *context);
  if (written == 0) return kImgBadPackedBlock;
  if (block[7] == kPackedPlanarLut) {
    if (const int result = UnpackInterleaveLut(output, written); result != kImgOk) return result;
  }
  context->packedFlag = 1;
  out = ByteSpan(output, static_cast<size_t>(written));
  return kImgOk;
}

namespace {

template <typename Handle, typename LoadFn>
int LoadPacked(Handle* handle, ByteSpan block, int32_t* outNext, LoadFn load) {
  UnpackContext* context = nullptr;
  if (const int result = UnpackContextCreate(context); result != kImgOk) return result;
  ByteSpan unpacked;
  if (const int result = UnpackBlock(context, block, unpacked); result != kImgOk) {
    UnpackContextRelease(context);
    return result;
  }
  // The context is released only after load returns, as unpacked may point into its buffer; a load
  // error wins over a release error.
  const int loaded = load(handle, unpacked, outNext);
  const int released = UnpackContextRelease(context);
  return loaded != kImgOk ? loaded : released;
}

}  // namespace

int ImgHalftoneLoadPacked(HalftoneHandle* handle, ByteSpan block, int32_t* outNext) {
  return LoadPacked(handle, block, outNext, &ImgHalftoneLoadBlock);
}

int ImgColourLoadPacked(ColourHandle* handle, ByteSpan block, int32_t* outNext) {
  return LoadPacked(handle, block, outNext, &ImgColourLoadBlock);
}

}  // namespace korvane::imaging
