// Any three blocks as kind 0's block-id list, dither matrix and dot-level table (or grid, matrix
// and levels for the ordered dither), then a line pair through whatever loaded. The first bytes pick
// the method, bits and resolutions; the rest is split in three.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/common/engines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace korvane::imaging;
  if (size < 4) return 0;
  constexpr int32_t kResolutions[][2] = {{360, 360},  {720, 720},   {1440, 720},
                                         {2880, 720}, {2880, 1440}, {720, 1440}};
  const bool dither = data[0] & 1;
  BandRecord band{};
  band.screenMode = 1;
  band.pixelLayout = dither ? kLayoutXrgb4 : kLayoutGray;
  band.inkSystem = dither ? kInkFourPlaneDither : kInkOneBlack;
  band.outBit = dither ? 2 : 1 + (data[0] >> 1 & 1);
  band.resolutionX = kResolutions[data[1] % 6][0];
  band.resolutionY = kResolutions[data[1] % 6][1];
  band.replicationCode = data[0] >> 2 & 1;
  band.pixelCount = 37;
  std::vector<uint8_t> grid(2 * 2 * 2 * 4, 0x40);
  ColourInfoRecord info{};
  info.channels = dither ? 4 : 1;
  info.channelCodes[0] = 0;
  for (int a = 0; a < 3; ++a) {
    info.gridCounts[a] = 2;
    info.axisPoints[a][1] = 255;
  }
  info.gridCounts[3] = 1;
  info.gridData = grid.data();
  info.smbId = 5;
  const EngineInfoList engines{&info, nullptr};
  void* context = nullptr;
  int32_t next = 0;
  if (Ht0Create(&band, &engines, 0, &next, &context) != kImgOk) return 0;
  const uint8_t* rest = data + 4;
  const size_t length = size - 4;
  const size_t a = size_t(data[2]) * length / 256;
  const size_t b = a + size_t(data[3]) * (length - a) / 256;
  const korvane::ByteSpan blocks[4] = {
      {rest, a}, {rest + a, b - a}, {rest + b, length - b}, {rest + b, length - b}};
  for (const korvane::ByteSpan block : blocks) {
    if (Ht0LoadBlock(context, block, &next) != kImgOk || next < 0) break;
  }
  std::vector<uint8_t> input(2 * 4 * 40, 0x80), output(2 * 4 * 16);
  const uint8_t* lines[2] = {input.data(), input.data() + 4 * 40};
  uint8_t* rows[2] = {output.data(), output.data() + 4 * 16};
  Ht0ProcessLines(context, lines, rows, 16, data[0] >> 4 & 3, 37, 0, 2, 3, 0, 0);
  Ht0Destroy(context);
  return 0;
}
