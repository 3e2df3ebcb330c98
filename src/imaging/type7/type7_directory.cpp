// What the halftone stage hands over about the printer's inks: a gain, the status bytes with one
// ID per ink, or the ID strings that colour type 7 corrects its own table by.
#include <algorithm>
#include <cstring>

#include "imaging/type7/type7_context.h"

namespace korvane::imaging {
namespace {

// Looks up the printer's ink data in the resource directory and decides whether the load needs
// further blocks. Clr7ReadDirectory checks the gain first, then takes the status bytes if present,
// and turns to the ID strings only without them. Only the ID strings, once Clr7ReadIdStrings has
// accepted them, ask for another block.
constexpr int32_t kMinGain = 128;
constexpr int32_t kMaxGain = 8192;
constexpr uint8_t kEntryEnd = 0xFE;
constexpr uint8_t kListEnd = 0xFF;
constexpr int32_t kMaxEntries = 5;
constexpr int32_t kMaxEntryChars = 20;

const ByteSpan* FindSpan(int32_t id, const ResourceDirectory* directory) {
  return static_cast<const ByteSpan*>(ResDirFind(id, directory));
}

}  // namespace

// Parses entries of "CW:", a key character and up to 16 values below 0x80, each closed by 0xFE,
// with 0xFF after the last. The entry count is set only on success, while values may already be
// partly written on failure.
int Clr7ReadIdStrings(ByteSpan list, IdStringResult& result) {
  result.valuesPerEntry = kClr7UnsetValue;
  result.key = kClr7UnsetValue;
  size_t at = 0;
  for (int32_t entry = 0;; ++entry) {
    if (entry >= kMaxEntries) return kImgUnsupported;
    const size_t begin = at;
    while (at < list.size() && list[at] != kEntryEnd) ++at;
    if (at >= list.size()) return kImgUnsupported;  // no end byte
    const size_t length = at - begin;
    const uint8_t* e = list.data() + begin;
    if (length < 4 || length > kMaxEntryChars || e[0] != 'C' || e[1] != 'W' || e[2] != ':')
      return kImgUnsupported;
    // Four bytes are prefix and key, so a length of 6 leaves 2 values. Every entry must repeat the
    // first one's key and count.
    const int32_t values = static_cast<int32_t>(length) - 4;
    if (entry == 0) {
      result.key = e[3];
      result.valuesPerEntry = values;
    } else if (result.key != e[3] || result.valuesPerEntry != values) {
      return kImgUnsupported;
    }
    for (int32_t i = 0; i < values; ++i) {
      if (e[4 + i] >= 0x80) return kImgUnsupported;
      result.values[entry][i] = e[4 + i];
    }
    ++at;  // the entry's end byte
    if (at < list.size() && list[at] == kListEnd) {
      result.entryCount = entry + 1;
      return kImgOk;
    }
  }
}

// The defaults are set before any lookup, so a missing directory still leaves a neutral gain and
// ends the chain.
int Clr7ReadDirectory(Type7ColourContext& c, int32_t& nextBlock) {
  InkIdRecord& ids = c.info.inkIds;
  ids.flag = 0;
  c.gain = 1024;
  nextBlock = kNoMoreBlocks;
  if (c.resources == nullptr) return kImgOk;
  if (const auto* gain = static_cast<const int32_t*>(ResDirFind(kResGain, c.resources)); gain != nullptr) {
    c.gain = *gain;
    // In 1/1024 units this allows factors from 1/8 to 8.
    if (c.gain < kMinGain || c.gain > kMaxGain) return kImgUnsupported;
  }
  if (const ByteSpan* status = FindSpan(kResStatusBytes, c.resources); status != nullptr) {
    ByteReader in(*status);
    const int32_t claimed = in.U8At(1);
    if (claimed > kInkIdValues) return kImgBadData;
    // The count byte is one more than the number of IDs: 5 means four IDs, at offsets 3 to 6.
    const int32_t n = claimed - 1;
    if (n > 0 && !in.Holds(3, static_cast<size_t>(n))) return kImgBadData;  // fewer bytes than claimed
    ids.valueCount = n;
    for (int32_t i = 0; i < n; ++i) {
      ids.values[i] = in.U8At(3 + static_cast<size_t>(i));
      if (ids.values[i] != 0) ids.flag = 1;
    }
    ids.inkSystem = c.band.inkSystem;
    std::memcpy(ids.inkSetName, c.inkSetName, kNameChars);
    std::memcpy(ids.microName, c.microName, kNameChars);
    return kImgOk;
  }
  if (const ByteSpan* strings = FindSpan(kResIdStrings, c.resources); strings != nullptr) {
    if (const int code = Clr7ReadIdStrings(*strings, c.idStrings); code != 0) return code;
    nextBlock = kClr7BlockIcData;
  }
  return kImgOk;
}

}  // namespace korvane::imaging
