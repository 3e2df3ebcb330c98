// Raster blocks: a header names the ink, the compression and the shape of the block, and one row
// of data follows for every nozzle row. Nozzle row j prints line y + j * pitch; dot i of a row lands
// in column x + i * spacing, the spacing being the horizontal passes that share the line.
#include <algorithm>

#include "inks.h"
#include "job_reader.h"

namespace korvane::inspect {
namespace {

constexpr int kMaxRecordedDoubleStrikes = 16;

// The distance that a step of `step` / `base` inch covers at `resolution`, when it is whole.
bool WholeDistance(int32_t step, int32_t base, int32_t resolution, int32_t& out) {
  const int64_t scaled = static_cast<int64_t>(step) * resolution;
  if (scaled % base != 0 || scaled == 0) return false;
  out = static_cast<int32_t>(scaled / base);
  return true;
}

}  // namespace

// ESC i colour compression bits bytes-per-row(16) rows(16), on the raster resolution's steps.
bool JobReader::NewHeader(size_t at) {
  if (!Has(9)) return CutOff(at, "raster header");
  OpenPage(at);
  const int ink = InkOfHeaderCode(U8(at + 2));
  const int compression = U8(at + 3);
  const int bits = U8(at + 4);
  const int32_t row_bytes = LE16(at + 5);
  const int32_t rows = LE16(at + 7);
  pos_ += 9;
  if (ink < 0) return Fail(at, "raster header of unknown colour " + std::to_string(U8(at + 2)));
  if (compression > 1) return Fail(at, "raster header of unknown compression");
  if (bits != 1 && bits != 2) return Fail(at, "raster header of " + std::to_string(bits) + " bits per dot");
  if (vertical_step_ == 0) return Fail(at, "raster header before the raster resolution");
  if (vertical_resolution_ <= 0) return Fail(at, "raster header before the units command");
  int32_t pitch, spacing;
  if (!WholeDistance(vertical_step_, 14400, vertical_resolution_, pitch)) {
    return Fail(at, "nozzle pitch is not a whole number of lines");
  }
  if (!WholeDistance(horizontal_step_, 14400, horizontal_resolution_, spacing)) {
    return Fail(at, "dot spacing is not a whole number of columns");
  }
  return Block(at, ink, compression, bits, row_bytes, rows, pitch, spacing);
}

// ESC . compression vertical-density horizontal-density rows dots(16), densities on 1/3600 inch,
// in the colour of the last colour command.
bool JobReader::OldHeader(size_t at) {
  if (!Has(8)) return CutOff(at, "raster header");
  OpenPage(at);
  const int compression = U8(at + 2);
  const int32_t vertical = U8(at + 3);
  const int32_t horizontal = U8(at + 4);
  const int32_t rows = U8(at + 5);
  const int32_t dots = LE16(at + 6);
  pos_ += 8;
  if (compression > 1) return Fail(at, "raster header of unknown compression");
  if (vertical_resolution_ <= 0) return Fail(at, "raster header before the units command");
  int32_t pitch, spacing;
  if (!WholeDistance(vertical, 3600, vertical_resolution_, pitch)) {
    return Fail(at, "nozzle pitch is not a whole number of lines");
  }
  if (!WholeDistance(horizontal, 3600, horizontal_resolution_, spacing)) {
    return Fail(at, "dot spacing is not a whole number of columns");
  }
  const int bits = options_.old_header_bits;
  if (bits != 1 && bits != 2) return Fail(at, "old raster header without a bit depth");
  const int32_t row_bytes = (dots * bits + 7) / 8;
  return Block(at, colour_, compression, bits, row_bytes, rows, pitch, spacing);
}

bool JobReader::Block(size_t at, int ink, int compression, int bits, int32_t row_bytes, int32_t rows,
                      int32_t pitch, int32_t spacing) {
  Page& page = *page_;
  if (page.bits_per_pixel == 0) {
    page.bits_per_pixel = bits;
    page.horizontal_resolution = horizontal_resolution_;
    page.vertical_resolution = vertical_resolution_;
  } else if (page.bits_per_pixel != bits) {
    return Fail(at, "raster of " + std::to_string(bits) + " bits on a page of " +
                        std::to_string(page.bits_per_pixel));
  }
  const int64_t left = x_ + shift_;
  // A head prints each ink once per sweep: the same ink again, or a new head position, is a new pass.
  const uint32_t ink_bit = 1u << ink;
  if (!pass_open_ || page.passes.back().y != y_ || (page.passes.back().inks & ink_bit) != 0) {
    Pass pass;
    pass.offset = at;
    pass.y = static_cast<int32_t>(std::min<int64_t>(y_, INT32_MAX));
    pass.x = static_cast<int32_t>(std::min<int64_t>(left, INT32_MAX));
    pass.pitch = pitch;
    pass.spacing = spacing;
    page.passes.push_back(pass);
    pass_open_ = true;
  }
  Pass& pass = page.passes.back();
  pass.inks |= ink_bit;
  pass.rows = std::max(pass.rows, rows);

  std::vector<uint8_t> row;
  for (int32_t j = 0; j < rows; ++j) {
    const size_t row_at = pos_;
    row.assign(static_cast<size_t>(row_bytes), 0);
    if (!ReadRow(row, compression)) return false;
    const int64_t line =
        y_ + static_cast<int64_t>(j) * pitch + options_.line_offsets[static_cast<size_t>(ink)];
    if (!StrikeRow(row_at, row, ink, bits, line, left, spacing)) return false;
  }
  // The carriage ends past the block, so a block without a carriage return or a new position
  // continues where the last one ended.
  x_ += static_cast<int64_t>(row_bytes) * (8 / bits) * spacing;
  return true;
}

// One row: its bytes as they stand, or run-length coded (a count byte n below 128 for n + 1 bytes
// as they stand, above 128 for one byte repeated 257 - n times) until the row is full.
bool JobReader::ReadRow(std::vector<uint8_t>& row, int compression) {
  const size_t at = pos_;
  if (compression == 0) {
    if (!Has(row.size())) return CutOff(at, "raster row");
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_), row.size(), row.begin());
    pos_ += row.size();
    return true;
  }
  size_t filled = 0;
  while (filled < row.size()) {
    if (!Has(1)) return CutOff(at, "raster row");
    const uint8_t count = U8(pos_);
    if (count == 128) return Fail(pos_, "run-length count 128 in a raster row");
    if (count < 128) {
      const size_t n = count + 1u;
      if (!Has(1 + n)) return CutOff(at, "raster row");
      if (n > row.size() - filled) return Fail(pos_, "run-length data past the end of the row");
      std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_ + 1), n,
                  row.begin() + static_cast<std::ptrdiff_t>(filled));
      pos_ += 1 + n;
      filled += n;
    } else {
      const size_t n = 257u - count;
      if (!Has(2)) return CutOff(at, "raster row");
      if (n > row.size() - filled) return Fail(pos_, "run-length data past the end of the row");
      std::fill_n(row.begin() + static_cast<std::ptrdiff_t>(filled), n, U8(pos_ + 1));
      pos_ += 2;
      filled += n;
    }
  }
  return true;
}

bool JobReader::StrikeRow(size_t at, const std::vector<uint8_t>& row, int ink, int bits, int64_t line,
                          int64_t left, int32_t spacing) {
  Page& page = *page_;
  const int per_byte = 8 / bits;
  const int mask = (1 << bits) - 1;
  for (size_t k = 0; k < row.size(); ++k) {
    const uint8_t byte = row[k];
    if (byte == 0) continue;
    for (int p = 0; p < per_byte; ++p) {
      const int code = byte >> (8 - bits * (p + 1)) & mask;
      if (code == 0) continue;
      const int64_t column = left + (static_cast<int64_t>(k) * per_byte + p) * spacing;
      if (line < 0) return Fail(at, "dot above the top of the page");
      if (line >= DotPlane::kMaxLines)
        return Fail(at, "dot below line " + std::to_string(DotPlane::kMaxLines));
      if (column >= DotPlane::kMaxColumns) {
        return Fail(at, "dot right of column " + std::to_string(DotPlane::kMaxColumns));
      }
      const int32_t x = static_cast<int32_t>(column), y = static_cast<int32_t>(line);
      ++page.dots[static_cast<size_t>(ink)].by_code[static_cast<size_t>(code)];
      ++page.passes.back().dots;
      if (page.inks[static_cast<size_t>(ink)].Strike(x, y, code) != 0) {
        ++page.struck_twice[static_cast<size_t>(ink)];
        if (page.first_double_strikes.size() < kMaxRecordedDoubleStrikes) {
          page.first_double_strikes.push_back({ink, x, y, at});
        }
      }
    }
  }
  return true;
}

}  // namespace korvane::inspect
