// The weave stage: one weave engine per print job, fed straight from the driver's band buffers.
#include "frame/stages/backend_ktx.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "frame/host_numbers.h"
#include "frame/module.h"
#include "frame/results.h"
#include "frame/services/resource_folder.h"
#include "frame/vanto_backend.h"
#include "platform/file.h"
#include "platform/system.h"

namespace korvane {
namespace {

constexpr int kColourModelGray = 0;
constexpr int32_t kKindGray = 0;
constexpr int32_t kKindEightInks = 8;
// Weave style 2, run threshold 253 whatever the data says, edges handled, a reset after each
// flush and no form feed of the engine's own: the driver ends the page.
constexpr uint32_t kStageFlags = weave::kWeaveStyle2 | weave::kWeaveThreshold253 | weave::kWeaveEdgeAndReset;

}  // namespace

// What the engine asks of the frame: its command bytes go to the driver's one sink, its data files
// come from the printer's resource folder.
class CBackEnd_KTX::Environment : public weave::WeaveEnvironment {
 public:
  explicit Environment(const CommandSink& sink) : mSink(sink) {}
  void Write(std::span<const uint8_t> bytes) override {
    if (mSink) {
      mSink(bytes);
      return;
    }
    VANTO_BackEnd* pipeline = Module().pipeline.get();
    // The sink never looks at the port's answer; the driver keeps port failures itself.
    if (pipeline != nullptr) pipeline->WriteData(bytes.data(), static_cast<int>(bytes.size()));
  }
  std::optional<std::vector<uint8_t>> ReadDataFile(int number) override {
    const CResourceFolder* folder = Module().resourceFolder.get();
    if (folder == nullptr) return std::nullopt;
    MemBlock file = folder->ReadResourceFile(kResWeaveFile, number);
    if (!file) return std::nullopt;
    return std::vector<uint8_t>(file.data(), file.data() + file.size());
  }
  uint64_t TotalMemory() override { return platform::PhysicalMemoryBytes(); }
  std::string TempFolder() override { return platform::TempFolder(); }

 private:
  const CommandSink& mSink;
};

CBackEnd_KTX::CBackEnd_KTX() = default;

CBackEnd_KTX::CBackEnd_KTX(CommandSink sink) : mSink(std::move(sink)) {}

// The engine owns a spill file; a stage that goes while one is still open gives it back.
CBackEnd_KTX::~CBackEnd_KTX() {
  if (mEngine != nullptr) weave::WeaveClose(mEngine);
}

int CBackEnd_KTX::KTX_Start(uint8_t* const* bandBuffers, PrivateHandle*) {
  CPrinterSettings& settings = Settings();
  MediaInfoEntry media{};
  settings.GetMediaInfo(settings.GetJobParam(kMediaIndex), media);
  PageParams page{};
  settings.GetPageParams(page);
  const int planes = std::clamp(settings.GetPlaneCount(), 0, weave::kWeaveMaxPlanes);

  // The page's sizes are the host's: a line or a page no 32-bit count holds is no page to weave.
  const int64_t lineBytes = (int64_t{media.horizontalFactor} * page.pixelWidth + 7) / 8 * media.bitsPerDot;
  const int64_t pageLines = int64_t{media.verticalFactor} * page.pixelHeight;
  if (lineBytes > INT32_MAX || lineBytes < INT32_MIN || pageLines > INT32_MAX || pageLines < INT32_MIN)
    return -1;
  const auto bytesPerLine = static_cast<int32_t>(lineBytes);
  mLineA = weave::RasterLineDesc();
  mLineB = weave::RasterLineDesc();
  for (weave::RasterLineDesc* line : {&mLineA, &mLineB}) {
    line->start = 0;
    line->bytesPerLine = bytesPerLine;
    line->firstLine = 0;
    line->lineCount = 1;
  }
  for (int i = 0; i < planes && bandBuffers != nullptr; ++i) {
    mLineA.planes[i] = bandBuffers[0] + static_cast<size_t>(i) * bytesPerLine;
    mLineB.planes[i] = bandBuffers[1] + static_cast<size_t>(i) * bytesPerLine;
  }
  const int32_t horizontal = TruncateToInt32(static_cast<float>(media.horizontalFactor) * page.resolutionX);
  const int32_t vertical = TruncateToInt32(static_cast<float>(media.verticalFactor) * page.resolutionY);

  // The odd/even flag: byte 0 of the KTR file when it is 0 or 1, else 1.
  int32_t oddEven = 1;
  if (const CResourceFolder* folder = Module().resourceFolder.get()) {
    MemBlock file = folder->ReadResourceFile(kResOddEven, 0);
    if (file && file.size() > 0 && file.data()[0] <= 1) oddEven = file.data()[0];
  }

  mPageWindow.lines = static_cast<int32_t>(pageLines);
  mPageWindow.maskCode = -1;
  mPageWindow.colourOffsets = nullptr;
  mPageDescriptor.form = 1;
  mPageDescriptor.window = &mPageWindow;

  if (!mEnvironment) mEnvironment = std::make_unique<Environment>(mSink);
  weave::WeaveOpenArgs args;
  args.kind = page.colorModel != kColourModelGray ? kKindEightInks : kKindGray;
  args.horizontalResolution = horizontal;
  args.verticalResolution = vertical;
  args.mediaType = media.weaveMediaType;
  args.flags = kStageFlags | static_cast<uint32_t>(oddEven) |
               (media.bitsPerDot == 2 ? uint32_t{weave::kWeaveTwoBits} : 0u);
  args.leftOffset = 0;
  args.bytesPerLine = bytesPerLine;
  args.pageLines = mPageWindow.lines;
  args.sink.suppressFormFeed = 0;
  args.sink.environment = mEnvironment.get();
  args.page = &mPageDescriptor;
  if (mEngine != nullptr) {
    weave::WeaveClose(mEngine);
    mEngine = nullptr;
  }
  if (!weave::WeaveOpen(&mEngine, args)) {
    mEngine = nullptr;
    return -1;
  }
  return weave::WeaveSetOption(mEngine, weave::kWeaveOptionFlag, 1) ? 0 : -1;
}

int CBackEnd_KTX::WriteLineA(int lineNumber, int, int blank, PrivateHandle*) {
  mLineA.firstLine = lineNumber;
  const weave::LineSource source{1, &mLineA};
  return weave::WeaveWriteLines(mEngine, &source, false, true, blank != 0) ? 0 : kErrWeaveLineA;
}

int CBackEnd_KTX::WriteLineB(int lineNumber, int, int blank, PrivateHandle*) {
  mLineB.firstLine = lineNumber;
  const weave::LineSource source{1, &mLineB};
  return weave::WeaveWriteLines(mEngine, &source, false, true, blank != 0) ? 0 : -1;
}

int CBackEnd_KTX::FlushPage() {
  mLineA.firstLine = std::max(mLineA.firstLine, mLineB.firstLine) + 1;
  const weave::LineSource source{1, &mLineA};
  return weave::WeaveWriteLines(mEngine, &source, true, true, true);
}

int CBackEnd_KTX::KTX_End(PrivateHandle*) {
  if (mEngine == nullptr) return 0;
  weave::WeaveClose(mEngine);
  mEngine = nullptr;
  return 0;
}

}  // namespace korvane
