// One weave data file, loaded for the time a set-up reader needs it.
//
// The files are tables of little-endian signed 16-bit words. A reader proves that a table's counts
// fit the file before it reads a row, so a damaged file is refused rather than read past its end.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/byte_reader.h"
#include "weave/context.h"

namespace korvane::weave {

// The weave data files by number.
enum PrecFileId : int32_t {
  kFileWeaveRecords = 1,
  kFileFeedLists = 101,
  kFileMaskLists = 102,
  kFileThinning1Bit = 103,
  kFileThinning2Bit = 104,
  kFileBottomRecords = 105,
  kFileWeaveRecordsModeFlag = 106,
  kFileColourOffsets = 107,
  kFileParams = 1001,
  kFileCommandStyle = 1014,
  kFileKeyRemap = 1015,
  kFileBottomRemap = 1016,
  kFileModeTableGray = 1101,
  kFileModeTableFour = 1102,
  kFileModeTableSix = 1103,
  kFileModeTableStyle1 = 1104,
  kFileModeTableStyle1Gray = 1105,
  kFileModeExtension = 1106,
  kFileModeBlocks = 1107,
};

class DataFile {
 public:
  // Loads the file through the sink's environment and hangs it on the sink's holder.
  DataFile(SinkBlock& sink, int32_t number) : sink_(sink) {
    if (sink.environment != nullptr) bytes_ = sink.environment->ReadDataFile(number);
    if (bytes_) sink_.loadedFile = &*bytes_;
  }
  ~DataFile() { sink_.loadedFile = nullptr; }
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;

  bool Loaded() const { return bytes_.has_value(); }
  int64_t Words() const { return bytes_ ? static_cast<int64_t>(bytes_->size() / 2) : 0; }
  // True when words [first, first + count) lie inside the file.
  bool Holds(int64_t first, int64_t count) const {
    return first >= 0 && count >= 0 && first + count <= Words();
  }
  int16_t Word(int64_t index) const {
    if (!Holds(index, 1)) return 0;
    return static_cast<int16_t>((*bytes_)[2 * index] | (*bytes_)[2 * index + 1] << 8);
  }
  // Byte b of the file (the thinning tables are read by byte offset).
  const std::vector<uint8_t>& Bytes() const { return *bytes_; }

 private:
  SinkBlock& sink_;
  std::optional<std::vector<uint8_t>> bytes_;
};

}  // namespace korvane::weave
