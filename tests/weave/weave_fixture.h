// Test fixtures for the weave engine: weave data files written in the test, an environment that
// captures the command stream, and a small printer model that reads the stream back into dots.
//
// The printer model is written from the command layouts, not from the engine: feeds are relative,
// row r of a pass lies r nozzle pitches below the head position, a plane's nozzles sit its colour
// offset lower, the absolute position already includes the sub-pass column, dot i of a row lands at
// x + i * n for n horizontal passes, and the carriage return puts x back to 0.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "weave/weave.h"

namespace korvane::weave::test {

using DataFiles = std::map<int, std::vector<uint8_t>>;

// One print mode of the test data: resolutions, bits per pixel and the weave it uses.
struct TestMode {
  int h = 360;
  int v = 360;
  int bits = 1;
  int subPasses = 1;  // 0: band printing
  int horizontalPasses = 1;
};

struct DataOptions {
  std::vector<TestMode> modes;
  bool bottomEdge = false;       // edge bits 3 in the weave records instead of 1
  bool staggered = false;        // colour line offsets from file 107, row 0
  bool blankSkip = false;        // the weave records ask to skip blank bands
  bool modeTableStyle1 = false;  // the same modes through files 1104 to 1107
  int bandMode = -1;             // the band-mode parameter of every mode row
};

// The weave data files for these modes; band printing uses weave key 0, the others keys 1, 2, ...
DataFiles MakeWeaveData(const DataOptions& options);
std::vector<uint8_t> Words(std::initializer_list<int> words);
std::vector<uint8_t> Words(const std::vector<int>& words);

class TestEnvironment : public WeaveEnvironment {
 public:
  explicit TestEnvironment(DataFiles files) : files_(std::move(files)) {}
  void Write(std::span<const uint8_t> bytes) override {
    out.insert(out.end(), bytes.begin(), bytes.end());
    commands.emplace_back(bytes.begin(), bytes.end());
  }
  std::optional<std::vector<uint8_t>> ReadDataFile(int number) override {
    auto it = files_.find(number);
    if (it == files_.end()) return std::nullopt;
    return it->second;
  }
  uint64_t TotalMemory() override { return memory; }
  std::string TempFolder() override;

  DataFiles& files() { return files_; }
  std::vector<uint8_t> out;
  std::vector<std::vector<uint8_t>> commands;  // the same bytes, one command (or row of data) each
  uint64_t memory = uint64_t{1} << 32;

 private:
  DataFiles files_;
};

// A page of random dots: [plane][line] rows of packed codes.
struct Page {
  int planes = 1;
  int bits = 1;
  int bytesPerLine = 0;
  int lines = 0;
  std::vector<std::vector<std::vector<uint8_t>>> data;
  int Pixel(int plane, int line, int x) const;
};

Page RandomPage(int planes, int bits, int bytesPerLine, int lines, uint32_t seed, double density,
                std::vector<std::pair<int, int>> blankStretches = {});

struct PrintedDots {
  bool ok = true;
  std::string problem;
  int pages = 0;
  // (plane, line, x) -> code; struck twice is a problem.
  std::map<std::tuple<int, int, int>, int> dots;
  std::vector<std::pair<int, int>> bandModes;  // (plane 0 only, parameter) of each band-mode command
};

struct PrinterSetup {
  int v = 360;
  int h = 360;
  int bits = 1;
  std::vector<int> colourOffsets;  // lines, by stored plane
  int topOffset = 0;               // where line 0 lies below the start of the page
};

// Reads the raster commands back; one map per page (a form feed or the end of the stream ends one).
std::vector<PrintedDots> ReadStream(const std::vector<uint8_t>& stream, const PrinterSetup& setup);

// Compares what a page should print with what the printer printed: each dot once, nothing more.
std::string CompareDots(const Page& page, const PrintedDots& printed, const std::vector<int>& sourceOfStored);

}  // namespace korvane::weave::test
