// Packed data blocks: the module's own LZ77 coder with adaptive Huffman codes.
//
// A packed block is
//   0   7  signature 7A CF 86 5C 7D 90 3C
//   7   1  B9: plain content; BA: a colour table stored planar, interleaved after unpacking
//   8   4  L: the coded input length, counted from offset 12
//   12  4  N: the unpacked size (read again by the decoder as its first four input bytes)
//   16     the bit stream
// Any block that does not begin with the signature is used unchanged.
#pragma once

#include <cstdint>

#include "base/byte_reader.h"
#include "imaging/common/memory.h"
#include "imaging/packed_codes.h"

namespace korvane::imaging {

inline constexpr uint8_t kPackedSignature[7] = {0x7A, 0xCF, 0x86, 0x5C, 0x7D, 0x90, 0x3C};
inline constexpr uint8_t kPackedPlain = 0xB9;
inline constexpr uint8_t kPackedPlanarLut = 0xBA;
inline constexpr int kPackedHeaderBytes = 12;

struct UnpackContext {
  PackedCodeModel model;
  uint8_t window[kPackedWindow];  // the last output bytes, ring-indexed
  RawHandle ownRaw;
  BufferRecord buffer;  // grows only; holds the unpacked block
  int32_t unpackedSize;
  uint8_t packedFlag;  // 1 when the last block was packed
};

// Allocates a context (257, 258) with an empty output buffer.
int UnpackContextCreate(UnpackContext*& out);
// Releases the buffer, then the context: the context's failure, else the buffer's, else 0; a null
// context answers 260.
int UnpackContextRelease(UnpackContext* context);

// 0 with out set to the block to load: the block itself, or its unpacked copy in the context's
// buffer. -200 for a null context or a stream that does not decode, -300 for a planar table that
// matches neither table layout, 257 to 260 for memory.
int UnpackBlock(UnpackContext* context, ByteSpan block, ByteSpan& out);

// Decodes input (whose first four bytes are the output count) into output: the number of bytes
// written, or 0 on failure. Input bytes past the end read as 0.
int32_t UnpackDecode(ByteSpan input, uint8_t* output, int32_t outputCapacity, UnpackContext& context);

// Turns the planar grid of an unpacked colour table into interleaved order, in place: 0, -300 for
// a table that matches neither layout, 257 to 260 for memory.
int UnpackInterleaveLut(uint8_t* buffer, int32_t length);

}  // namespace korvane::imaging
