// The weave data files from the input, then a short page of lines and its flush. The first eight
// bytes choose the open: resolutions, kind, flags, memory and page height; then come records of a
// 16-bit file number, a 16-bit length and that many bytes of the file.
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/file.h"
#include "weave/weave.h"

namespace {

using namespace korvane::weave;

class FuzzEnvironment : public WeaveEnvironment {
 public:
  std::map<int, std::vector<uint8_t>> files;
  uint64_t memory = 1 << 20;
  void Write(std::span<const uint8_t>) override {}
  std::optional<std::vector<uint8_t>> ReadDataFile(int number) override {
    auto it = files.find(number);
    if (it == files.end()) return std::nullopt;
    return it->second;
  }
  uint64_t TotalMemory() override { return memory; }
  std::string TempFolder() override { return korvane::platform::TempFolder(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  constexpr int32_t kResolutions[][2] = {{180, 180},  {360, 360},  {720, 360},  {720, 720},
                                         {1440, 720}, {2880, 720}, {720, 1440}, {2880, 1440}};
  FuzzEnvironment env;
  env.memory = data[4] & 1 ? 16 * 1024 : 1 << 24;
  size_t at = 8;
  while (at + 4 <= size) {
    const int number = data[at] | data[at + 1] << 8;
    const size_t length = data[at + 2] | data[at + 3] << 8;
    at += 4;
    const size_t take = length < size - at ? length : size - at;
    env.files[number].assign(data + at, data + at + take);
    at += take;
  }
  WeavePageWindow window{1 + data[5] * 4, -1, nullptr};
  WeavePageDescriptor page{1, &window};
  WeaveOpenArgs args;
  args.kind = data[1] % 10;
  args.horizontalResolution = kResolutions[data[0] % 8][0];
  args.verticalResolution = kResolutions[data[0] % 8][1];
  args.flags = static_cast<uint32_t>(data[2] | data[3] << 8);
  args.bytesPerLine = 1 + data[6] % 32;
  args.pageLines = 1 + data[7] * 4;
  args.sink.environment = &env;
  args.page = &page;
  WeaveContext* context = nullptr;
  if (!WeaveOpen(&context, args)) return 0;
  // One of the options, with a value from the header bytes.
  WeaveSetOption(context, data[4] >> 1 & 3, static_cast<int16_t>(data[6] | data[5] << 8) * (data[4] >> 3));
  std::vector<uint8_t> line(static_cast<size_t>(args.bytesPerLine), 0);
  for (int y = 0; y < args.pageLines; ++y) {
    for (size_t i = 0; i < line.size(); ++i)
      line[i] = static_cast<uint8_t>((y * 31 + i * 7) & (y % 5 ? 0xFF : 0));
    RasterLineDesc desc;
    desc.bytesPerLine = args.bytesPerLine;
    desc.firstLine = y;
    desc.lineCount = 1;
    for (int p = 0; p < kWeaveMaxPlanes; ++p) desc.planes[p] = line.data();
    const LineSource source{1, &desc};
    if (!WeaveWriteLines(context, &source, false, true, false)) break;
  }
  WeaveWriteLines(context, nullptr, true, true, false);
  WeaveClose(context);
  return 0;
}
