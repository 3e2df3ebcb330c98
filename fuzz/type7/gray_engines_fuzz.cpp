// Colour type 7 and halftone kind 2 through their two handles: every block of both load chains,
// then a few runs. No default data carries this pair, so the target builds a well-formed job of its
// own and the input bends it: a header that picks the job, then edits of the blocks. An empty input
// is the plain dithered job, so the search starts on the good path and walks off it.
//
// Input: header bytes (read as 0 past the end)
//   0  bit 0 outBit 1, bits 1-2 resolutions, bit 3 screen mode 1, bits 4-5 chain (plain, ID
//      strings, status bytes), bits 6-7 replication 0, 1, 3, 7
//   1  pixels of a run (1 to 64), 2 the ink ID the printer reports, 3 gray of the first pixel,
//   4-12 the nine tone sliders (signed; index 2 has 1 added)
// then edits of four bytes: the block (its number among the eight built below), an operation and
// the offset's high bits, the offset's low bits, a value. The operations set a byte, add to a byte,
// cut the block short, or set a 16-bit word.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "../../tests/imaging/type7/gray_blocks.h"
#include "base/byte_reader.h"
#include "imaging/common/handles.h"
#include "imaging/type7/type7_records.h"

namespace {

using namespace korvane::imaging;
using namespace korvane::imaging::test;

constexpr int32_t kNoBlock = -1;
constexpr int kMaxLoads = 16;
constexpr int32_t kLineWidth = 64;
constexpr int32_t kHeaderBytes = 13;

enum BlockIndex {
  kSelection,
  kProfile,
  kIcData,
  kCurve,
  kCorrection,
  kMatrix,
  kCombination,
  kWeights,
  kBlocks
};

struct Resolutions {
  int32_t x, y;
};
constexpr Resolutions kResolutions[] = {{720, 720}, {1440, 720}, {2880, 720}, {720, 1440}};
constexpr int32_t kReplication[] = {0, 1, 3, 7};
constexpr int32_t ToneSliderRecord::*kSliders[] = {
    &ToneSliderRecord::balanceA,  &ToneSliderRecord::balanceB, &ToneSliderRecord::power,
    &ToneSliderRecord::midtone,   &ToneSliderRecord::contrast, &ToneSliderRecord::shadow,
    &ToneSliderRecord::highlight, &ToneSliderRecord::floor,    &ToneSliderRecord::fixedScale};

std::vector<uint8_t> TextBytes(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

std::vector<uint8_t> IdValues(uint8_t id, bool status) {
  if (status) {
    std::vector<uint8_t> s = {0, 25, 0};
    s.insert(s.end(), 24, id);
    return s;
  }
  return IdStrings(id);
}

void Edit(std::vector<uint8_t> (&blocks)[kBlocks], const uint8_t* edit) {
  std::vector<uint8_t>& block = blocks[edit[0] % kBlocks];
  if (block.empty()) return;
  const size_t at = (size_t(edit[1] & 0x3F) << 8 | edit[2]) % block.size();
  switch (edit[1] >> 6) {
    case 0:
      block[at] = edit[3];
      break;
    case 1:
      block[at] = static_cast<uint8_t>(block[at] + edit[3]);
      break;
    case 2:
      block.resize(at);
      break;
    default:
      block[at] = edit[3];
      if (at + 1 < block.size()) block[at + 1] = edit[3];
      break;
  }
}

// The block the engine asks for, from the job's eight.
const std::vector<uint8_t>* Find(const std::vector<uint8_t> (&blocks)[kBlocks], int32_t number,
                                 bool halftone) {
  if (number == 0) return &blocks[kSelection];
  if (number == kCmmId) return &blocks[kProfile];
  if (number == 990) return &blocks[kIcData];
  if (number == kSmbId) return &blocks[kCurve];
  if (number == kInkId) return halftone ? &blocks[kWeights] : &blocks[kCorrection];
  if (number >= 701 && number <= 704) return &blocks[kMatrix];
  if (number == 991) return &blocks[kCombination];
  return nullptr;
}

template <typename Handle, typename Load>
bool LoadSequence(Handle* handle, const std::vector<uint8_t> (&blocks)[kBlocks], int32_t first, bool halftone,
                  Load load) {
  int32_t number = first;
  for (int loads = 0; number != kNoBlock && loads < kMaxLoads; ++loads) {
    const std::vector<uint8_t>* block = Find(blocks, number, halftone);
    if (block == nullptr) return false;
    int32_t next = kNoBlock;
    if (load(handle, korvane::ByteSpan(block->data(), block->size()), &next) != kImgOk) return false;
    number = next;
  }
  return number == kNoBlock;
}

uint16_t Ramp(int32_t row, int32_t column) {
  return static_cast<uint16_t>(row * 200 + column * 700);
}
LevelTriple Curve(int32_t k) {
  return {8 * k, 6 * k, 4 * k};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  korvane::ByteReader header(korvane::ByteSpan(data, size));
  uint8_t h[kHeaderBytes];
  for (uint8_t& b : h) b = header.U8();
  const Resolutions resolutions = kResolutions[h[0] >> 1 & 3];
  const int32_t outBit = h[0] & 1 ? 1 : 2;
  const int32_t chain = h[0] >> 4 & 3;
  const int32_t pixels = 1 + h[1] % kLineWidth;

  std::vector<uint8_t> blocks[kBlocks] = {TextBytes(SelectionText(3, outBit, resolutions.x, resolutions.y)),
                                          Profile(Ramp).data,
                                          TextBytes(IcData()),
                                          SharedCurve(Curve).data,
                                          CorrectionTable().data,
                                          Matrix().data,
                                          Combination().data,
                                          WeightLines().data};
  for (size_t at = kHeaderBytes; at + 4 <= size; at += 4) Edit(blocks, data + at);

  const std::vector<uint8_t> ids = IdValues(h[2], chain == 2);
  const korvane::ByteSpan idSpan(ids.data(), ids.size());
  ResourceDirectory directory{};
  directory.count = 1;
  directory.entries[0] = {chain == 2 ? kResStatusBytes : kResIdStrings, &idSpan};
  ToneSliderRecord sliders{};
  for (int i = 0; i < 9; ++i) sliders.*kSliders[i] = static_cast<int8_t>(h[4 + i]) + (i == 2 ? 1 : 0);

  EngineCreateRecord create{};
  create.documentType = kDocumentTypeType7;
  create.toneSliders = &sliders;
  create.resources = chain == 0 ? nullptr : &directory;
  BandRecord band{};
  band.screenMode = h[0] & 8 ? 1 : 3;
  band.pixelLayout = kLayoutXrgb4;
  band.inkSystem = kInkEightInks;
  band.resolutionX = resolutions.x;
  band.resolutionY = resolutions.y;
  band.outBit = outBit;
  band.replicationCode = kReplication[h[0] >> 6];
  band.pixelCount = kLineWidth;
  band.pageLength = 100;

  ColourHandle* colour = nullptr;
  int32_t first = kNoBlock;
  if (ImgColourCreate(&create, &band, 0, &first, &colour) != kImgOk) return 0;
  if (LoadSequence(colour, blocks, first, false, ImgColourLoadBlock)) {
    ColourResult* result = ImgColourGetInfo(colour);
    const ColourList list{result, nullptr};
    HalftoneHandle* halftone = nullptr;
    first = kNoBlock;
    if (ImgHalftoneCreate(&band, &list, 0, &first, &halftone) == kImgOk) {
      if (LoadSequence(halftone, blocks, first, true, ImgHalftoneLoadBlock)) {
        std::vector<uint8_t> input(2 * 4 * size_t(kLineWidth));
        for (size_t i = 0; i < input.size(); ++i) input[i] = static_cast<uint8_t>(h[3] + i * 7);
        const int32_t bytesPerPlaneRow = kLineWidth / 4 + 8;
        std::vector<uint8_t> output(2 * 8 * size_t(bytesPerPlaneRow));
        const uint8_t* lines[2] = {input.data(), input.data() + input.size() / 2};
        uint8_t* rows[2] = {output.data(), output.data() + output.size() / 2};
        // A whole line pair, then the rest of the line in runs of the input's length.
        ImgHalftoneProcessLines(halftone, lines, rows, bytesPerPlaneRow, 0, kLineWidth, 0, 2, 0, 0, 0);
        for (int32_t x = 0; x < kLineWidth; x += pixels) {
          const int32_t count = x + pixels <= kLineWidth ? pixels : kLineWidth - x;
          const uint8_t* at[2] = {lines[0] + 4 * x, lines[1] + 4 * x};
          uint8_t* out[2] = {rows[0] + x * outBit / 8, rows[1] + x * outBit / 8};
          ImgHalftoneProcessLines(halftone, at, out, bytesPerPlaneRow, x * outBit % 8, count, x, 1 + (x & 1),
                                  2, 0, 0);
        }
      }
      ImgHalftoneDestroy(halftone);
    }
  }
  ImgColourDestroy(colour);
  return 0;
}
