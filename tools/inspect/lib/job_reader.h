// The printer's reading of a command stream: one command at a time, front to back, with the state
// that the commands leave behind (resolution, head position, colour, the open page).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "inspect.h"

namespace korvane::inspect {

class JobReader {
 public:
  JobReader(std::span<const uint8_t> bytes, const Options& options);
  Job Read();

 private:
  // Every step answers false once the reading has stopped at an error.
  bool Command();
  bool Escape(size_t at);
  bool Parenthesised(size_t at);
  bool PageCommand(size_t at, uint8_t letter, std::span<const uint8_t> body);
  bool RasterCommand(size_t at, uint8_t letter, std::span<const uint8_t> body);
  bool RemoteMode(size_t at);
  bool RemoteSetting(size_t at);

  // Raster blocks (raster.cpp).
  bool NewHeader(size_t at);
  bool OldHeader(size_t at);
  bool Block(size_t at, int ink, int compression, int bits, int32_t row_bytes, int32_t rows, int32_t pitch,
             int32_t spacing);
  bool ReadRow(std::vector<uint8_t>& row, int compression);
  bool StrikeRow(size_t at, const std::vector<uint8_t>& row, int ink, int bits, int64_t line, int64_t left,
                 int32_t spacing);

  bool Feed(size_t at, int64_t lines);
  bool MoveTo(size_t at, int64_t column);
  bool ScaleFrom1440(size_t at, int64_t amount, int64_t& dots);

  void OpenPage(size_t at);
  void ClosePage(bool form_feed);
  void ResetGraphics();

  bool Has(size_t count) const { return count <= bytes_.size() - pos_; }
  uint8_t U8(size_t at) const { return bytes_[at]; }
  uint16_t LE16(size_t at) const { return static_cast<uint16_t>(bytes_[at] | bytes_[at + 1] << 8); }
  uint32_t LE32(size_t at) const {
    return static_cast<uint32_t>(LE16(at)) | static_cast<uint32_t>(LE16(at + 2)) << 16;
  }
  bool Fail(size_t at, std::string message);
  bool CutOff(size_t at, const char* what);

  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
  Options options_;
  Job job_;
  std::optional<Page> page_;

  // Graphics state. Resolutions in dots per inch; steps of the raster commands on 1/14400 inch.
  int32_t horizontal_resolution_ = 0;
  int32_t vertical_resolution_ = 0;
  int32_t vertical_step_ = 0;
  int32_t horizontal_step_ = 0;
  int64_t x_ = 0;      // carriage position in dots, reset by a carriage return
  int64_t shift_ = 0;  // the dot shift, which a carriage return leaves alone
  int64_t y_ = 0;      // paper position in lines since the page began
  int colour_ = kBlack;
  bool pass_open_ = false;
};

}  // namespace korvane::inspect
