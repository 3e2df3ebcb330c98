// The packer of data blocks: the inverse of UnpackBlock, for the data generator.
#pragma once

#include <cstdint>
#include <vector>

#include "base/byte_reader.h"
#include "imaging/unpack.h"

namespace korvane::imaging {

// A packed block whose content unpacks to exactly content (which must not be empty). form is
// kPackedPlain, or kPackedPlanarLut for a colour table whose grid content already holds planar.
std::vector<uint8_t> PackBlock(ByteSpan content, uint8_t form = kPackedPlain);

}  // namespace korvane::imaging
