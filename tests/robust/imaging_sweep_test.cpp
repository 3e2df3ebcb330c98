// Every allocation of an engine set-up failed in turn: colour engine from block 0, halftone engine,
// a few line pairs, as the halftone stage runs them on the default data. Each run must end with the
// clean run's dots or with an error code; LeakSanitizer sees whatever was not given back, and the
// clean run after the sweep must print the same dots again.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <vector>

#include "imaging/common/handles.h"
#include "imaging/common/memory.h"
#include "platform/file.h"

namespace korvane::imaging {
namespace {

constexpr int32_t kNoBlock = -1;
constexpr int kPlanes = 16;

using Blocks = std::map<int32_t, std::vector<uint8_t>>;

Blocks DefaultBlocks(const char* prefix) {
  Blocks blocks;
  const std::filesystem::path folder = std::filesystem::path(KORVANE_BINARY_DIR) / "resources/printer/VpTh";
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    blocks[std::stoi(name.substr(1, 7))] = platform::ReadWholeFile(entry.path().string()).value();
  }
  return blocks;
}

struct JobRun {
  int code = 0;  // the first failure's code, 0 for a run that printed
  std::vector<uint8_t> dots;
};

template <typename Handle, typename Load>
int LoadSequence(Handle* handle, const Blocks& blocks, int32_t first, Load load) {
  for (int32_t number = first; number != kNoBlock;) {
    const auto it = blocks.find(number);
    if (it == blocks.end()) return kNoBlock;
    int32_t next = kNoBlock;
    if (const int r = load(handle, ByteSpan(it->second.data(), it->second.size()), &next); r != kImgOk)
      return r;
    number = next;
  }
  return kImgOk;
}

// A CMYK page at 720 x 720, two bits a dot: colour type 0, then kind 1.
JobRun RunJob(const Blocks& blocks) {
  JobRun run;
  EngineCreateRecord create{};
  create.modeNumber = 3;
  create.mediaCode = 101;
  create.documentType = kDocumentType4;
  BandRecord band{};
  band.screenMode = 1;
  band.modeNumber = 3;
  band.pixelLayout = kLayoutCmyk4;
  band.inkSystem = kInkEightInks;
  band.resolutionX = band.resolutionY = 720;
  band.outBit = 2;
  band.pixelCount = 24;
  band.extendedParam = 1;
  ColourHandle* colour = nullptr;
  int32_t first = 0;
  run.code = ImgColourCreate(&create, &band, 0, &first, &colour);
  if (run.code != kImgOk) return run;
  run.code = LoadSequence(colour, blocks, 0, ImgColourLoadPacked);
  HalftoneHandle* halftone = nullptr;
  if (run.code == kImgOk) {
    ColourResult* result = ImgColourGetInfo(colour);
    const ColourList list{result, nullptr};
    first = kNoBlock;
    run.code = ImgHalftoneCreate(&band, &list, 0, &first, &halftone);
  }
  if (run.code == kImgOk) run.code = LoadSequence(halftone, blocks, first, ImgHalftoneLoadPacked);
  if (run.code == kImgOk) {
    std::vector<uint8_t> input(2 * 4 * size_t(band.pixelCount));
    for (size_t i = 0; i < input.size(); ++i) input[i] = static_cast<uint8_t>(i * 37);
    const int32_t bytesPerPlaneRow = (band.pixelCount * 2 + 7) / 8;
    std::vector<uint8_t> rowsBytes(2 * kPlanes * size_t(bytesPerPlaneRow));
    const uint8_t* lines[2] = {input.data(), input.data() + input.size() / 2};
    uint8_t* rows[2] = {rowsBytes.data(), rowsBytes.data() + rowsBytes.size() / 2};
    for (int32_t y = 0; y < 6 && run.code == kImgOk; y += 2) {
      run.code =
          ImgHalftoneProcessLines(halftone, lines, rows, bytesPerPlaneRow, 0, band.pixelCount, 0, 2, y, 0, 0);
      run.dots.insert(run.dots.end(), rowsBytes.begin(), rowsBytes.end());
    }
  }
  if (halftone != nullptr) ImgHalftoneDestroy(halftone);
  ImgColourDestroy(colour);
  if (run.code != kImgOk) run.dots.clear();
  return run;
}

TEST(ImagingAllocationSweep, EveryFailureEndsWithAnErrorOrTheSameDots) {
  const Blocks blocks = DefaultBlocks("K");
  ASSERT_FALSE(blocks.empty());
  const JobRun clean = RunJob(blocks);
  ASSERT_EQ(clean.code, kImgOk);
  ASSERT_FALSE(clean.dots.empty());
  int failedRuns = 0;
  int64_t n = 1;
  for (;; ++n) {
    ImgFailNthAllocation(n);
    const JobRun run = RunJob(blocks);
    const bool reached = !ImgAllocFailurePending();
    ImgFailNthAllocation(0);
    if (!reached) break;  // the job made fewer than n allocations: the sweep is through
    if (run.code != kImgOk) {
      ++failedRuns;
    } else {
      EXPECT_EQ(run.dots, clean.dots) << "allocation " << n << " failed, yet the job printed other dots";
    }
  }
  EXPECT_GT(n, 2) << "the job should allocate more than once";
  EXPECT_GT(failedRuns, 0);
  const JobRun after = RunJob(blocks);
  EXPECT_EQ(after.code, kImgOk);
  EXPECT_EQ(after.dots, clean.dots);
}

}  // namespace
}  // namespace korvane::imaging
