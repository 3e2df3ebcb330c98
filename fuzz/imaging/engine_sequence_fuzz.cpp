// A whole job's engine set-up as the halftone stage runs it: the colour engine from block 0 until it
// wants no more, its result into the halftone engine (kind 0, 1 or 2 as the page chooses), that
// engine's blocks, then a few line pairs. The blocks come from the input, packed or not, so that
// the default data folder itself seeds the search.
//
// Input: eight header bytes (page layout and document type, mode, media, line width, line content)
// followed by records of a 16-bit block number, a 32-bit length and that many bytes of the block.
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "imaging/common/handles.h"

namespace {

using namespace korvane::imaging;

constexpr int32_t kNoBlock = -1;
// Enough for any sequence of the default data; an engine that asks for more is looping.
constexpr int kMaxLoads = 64;
constexpr int kPlanes = 16;

struct Mode {
  int32_t resolutionX, resolutionY, bits;
};
constexpr Mode kModes[] = {{360, 360, 2},  {360, 360, 2},  {720, 360, 2},  {720, 720, 2},
                           {1440, 720, 2}, {2880, 720, 2}, {720, 1440, 2}, {2880, 1440, 1}};
constexpr int32_t kMediaCodes[] = {101, 102, 103, 201, 202, 301, 0, 999};
constexpr int32_t kDocumentTypes[] = {kDocumentType0, kDocumentType2,     kDocumentType4, kDocumentType5,
                                      kDocumentType6, kDocumentTypeType7, kDocumentType4, kDocumentType4};

using Blocks = std::map<int32_t, std::vector<uint8_t>>;

Blocks ReadBlocks(const uint8_t* data, size_t size) {
  Blocks blocks;
  size_t at = 0;
  while (at + 6 <= size) {
    const int32_t number = data[at] | data[at + 1] << 8;
    const uint32_t length =
        data[at + 2] | data[at + 3] << 8 | data[at + 4] << 16 | uint32_t(data[at + 5]) << 24;
    at += 6;
    const size_t take = length < size - at ? length : size - at;
    blocks[number].assign(data + at, data + at + take);
    at += take;
  }
  return blocks;
}

// Feeds blocks from `first` on until the engine wants none; false when a block is missing or refused.
template <typename Handle, typename Load>
bool LoadSequence(Handle* handle, const Blocks& blocks, int32_t first, Load load) {
  int32_t number = first;
  for (int loads = 0; number != kNoBlock && loads < kMaxLoads; ++loads) {
    const auto it = blocks.find(number);
    if (it == blocks.end()) return false;
    int32_t next = kNoBlock;
    if (load(handle, korvane::ByteSpan(it->second.data(), it->second.size()), &next) != kImgOk) return false;
    number = next;
  }
  return number == kNoBlock;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  const int layout = data[0] % 3;
  const bool packed = data[0] & 0x80;
  const Mode mode = kModes[data[1] % 8];
  const int32_t factor = 1 + data[2] % 3;
  const int32_t pixels = 1 + data[5] % 48;
  const Blocks blocks = ReadBlocks(data + 8, size - 8);

  EngineCreateRecord create{};
  create.modeNumber = data[1] % 8;
  create.mediaCode = kMediaCodes[data[4] % 8];
  create.documentType = layout == 1 ? kDocumentTypes[data[0] >> 2 & 7] : kDocumentType4;
  create.brightness = static_cast<int8_t>(data[3]) % 51;
  create.densityOffset[0] = static_cast<int8_t>(data[6]) % 51;
  BandRecord band{};
  band.screenMode = 1;
  band.modeNumber = create.modeNumber;
  band.pixelLayout = layout == 0 ? kLayoutGray : layout == 1 ? kLayoutXrgb4 : kLayoutCmyk4;
  band.inkSystem = layout == 0 ? (data[3] & 0x80 ? kInkFourPlaneDither : kInkOneBlack) : kInkEightInks;
  band.resolutionX = mode.resolutionX;
  band.resolutionY = mode.resolutionY;
  band.outBit = data[2] & 0x80 ? 1 : mode.bits;
  band.replicationCode = factor - 1;
  band.pixelCount = factor * pixels;
  band.extendedParam = 1;

  ColourHandle* colour = nullptr;
  int32_t first = 0;
  if (ImgColourCreate(&create, &band, 0, &first, &colour) != kImgOk) return 0;
  const auto colourLoad = packed ? ImgColourLoadPacked : ImgColourLoadBlock;
  if (LoadSequence(colour, blocks, 0, colourLoad)) {
    ColourResult* result = ImgColourGetInfo(colour);
    ImgColourSetAxisScale(result, 1.0f, 1.0f, 1.0f, 1.0f);
    const ColourList list{result, nullptr};
    HalftoneHandle* halftone = nullptr;
    first = kNoBlock;
    if (ImgHalftoneCreate(&band, &list, 0, &first, &halftone) == kImgOk) {
      const auto halftoneLoad = packed ? ImgHalftoneLoadPacked : ImgHalftoneLoadBlock;
      if (LoadSequence(halftone, blocks, first, halftoneLoad)) {
        const size_t bytesPerPixel = layout == 0 ? 1 : 4;
        std::vector<uint8_t> input(2 * bytesPerPixel * size_t(band.pixelCount));
        for (size_t i = 0; i < input.size(); ++i) input[i] = static_cast<uint8_t>(data[7] + i * data[6]);
        const int32_t bytesPerPlaneRow = (band.pixelCount * 2 + 7) / 8 + 8;
        std::vector<uint8_t> output(2 * kPlanes * size_t(bytesPerPlaneRow));
        const uint8_t* lines[2] = {input.data(), input.data() + input.size() / 2};
        uint8_t* rows[2] = {output.data(), output.data() + output.size() / 2};
        for (int32_t y = 0; y < 6; y += 2) {
          if (ImgHalftoneProcessLines(halftone, lines, rows, bytesPerPlaneRow, 0, band.pixelCount, 0, 2, y, 0,
                                      0) != kImgOk)
            break;
        }
      }
      ImgHalftoneDestroy(halftone);
    }
  }
  ImgColourDestroy(colour);
  return 0;
}
