// A printer in software: reads a whole job, framing and raster, as the printer would, and keeps the
// dots that each ink leaves on each page.
//
// It knows the stream only from the printer's side and shares nothing with the module that writes
// it, so a fault in the writer shows up here as misplaced or doubled dots instead of hiding.
//
//   const korvane::inspect::Job job = korvane::inspect::ReadJob(bytes);
//   if (job.error) ... job.error->offset, job.error->message
//   job.pages[0].inks[kBlack].Get(x, y)   // 0 none; 2 bits: 1 small, 2 medium, 3 large; 1 bit: 1
//
// Coordinates are printer dots: x in units of the horizontal resolution from the left end of the
// carriage's travel, y in raster lines from where the paper stood when the page began.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dot_plane.h"

namespace korvane::inspect {

enum Ink : int {
  kBlack,
  kCyan,
  kMagenta,
  kYellow,
  kLightCyan,
  kLightMagenta,
  kLightBlack,
  kLightLightBlack,
};
inline constexpr int kInkCount = 8;

// "black", "cyan", ..., "light light black".
const char* InkName(int ink);

// Dot counts of one ink, by dot code (index 1 to 3; index 0 unused).
struct DotCounts {
  std::array<int64_t, 4> by_code{};
  int64_t total() const { return by_code[1] + by_code[2] + by_code[3]; }
};

// A dot that a second stroke of the same ink landed on.
struct DoubleStrike {
  int ink = 0;
  int32_t x = 0;
  int32_t y = 0;
  size_t offset = 0;  // the raster row that struck it again
};

// One sweep of the head: the raster blocks sent for one head position, each ink at most once.
struct Pass {
  size_t offset = 0;    // the pass's first raster header
  int32_t y = 0;        // line under nozzle row 0
  int32_t x = 0;        // left end of the first block
  int32_t pitch = 0;    // lines between nozzle rows
  int32_t rows = 0;     // nozzle rows of the largest block
  int32_t spacing = 0;  // columns between the dots of one row
  uint32_t inks = 0;    // bit per ink that printed
  int64_t dots = 0;     // dots struck
};

struct Page {
  int32_t horizontal_resolution = 0;  // dots per inch, from the units command
  int32_t vertical_resolution = 0;
  int bits_per_pixel = 0;  // of the raster blocks; 0 when the page has none
  // From the page commands, in page units (1 / page_resolution inch); 0 when not sent.
  int32_t page_resolution = 0;
  int32_t paper_width = 0;
  int32_t paper_length = 0;
  int32_t page_length = 0;
  int32_t top_margin = 0;
  int32_t bottom_margin = 0;
  bool form_feed = false;  // false: the job ended (or was reset) with the page still open
  size_t offset = 0;       // first command of the page

  std::array<DotPlane, kInkCount> inks;
  std::array<DotCounts, kInkCount> dots;
  std::array<int64_t, kInkCount> struck_twice{};
  std::vector<DoubleStrike> first_double_strikes;  // the first few, to find them
  std::vector<Pass> passes;

  // Extent of the dots struck: one past the rightmost column and the lowest line of any ink.
  int32_t Width() const;
  int32_t Height() const;
  int64_t StruckTwice() const;
};

// A command sent in remote mode: its two letters and its parameter bytes.
struct RemoteCommand {
  size_t offset = 0;
  std::string name;
  std::vector<uint8_t> parameters;
};

struct Error {
  size_t offset = 0;  // where the refused command begins
  std::string message;
};

struct Job {
  std::vector<Page> pages;
  std::vector<RemoteCommand> remote;
  std::optional<Error> error;  // the command that stopped the reading; pages so far are kept
};

struct Options {
  // Assumed until a units command comes, for raster streams without the page framing.
  int32_t horizontal_resolution = 0;
  int32_t vertical_resolution = 0;
  // The old raster header says nothing of the bits per pixel; the printer takes them from here.
  int old_header_bits = 1;
  // A staggered head: the nozzles of ink k sit this many lines below those of black, so every
  // row of that ink lands that much lower.
  std::array<int32_t, kInkCount> line_offsets{};
};

// Reads the whole stream. Unknown or cut-off commands, backward feeds and raster that cannot be
// placed stop the reading with an Error; dots struck twice are counted, not refused.
Job ReadJob(std::span<const uint8_t> bytes, const Options& options = {});

// A picture of a page as the inks would look on white paper, 8-bit RGB, rows top down.
struct Picture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> rgb;
};

struct PictureOptions {
  // Pixels per inch of the picture; 0 chooses one that keeps the longer side within max_side.
  int32_t dpi = 0;
  int32_t max_side = 1600;
  // A region drawn dot for dot (one pixel per dot, zoom pixels wide), in place of the whole page.
  bool crop = false;
  int32_t crop_x = 0, crop_y = 0, crop_width = 0, crop_height = 0;
  int32_t zoom = 1;
};

Picture DrawPage(const Page& page, const PictureOptions& options = {});

// The paper colour of an ink at full coverage, RGB.
std::array<uint8_t, 3> InkColour(int ink);

}  // namespace korvane::inspect
