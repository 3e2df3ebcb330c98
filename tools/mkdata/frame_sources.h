// Reading the frame's readable sources in data/printer: comment-free lines, comma fields with quotes,
// numbers and sizes, and the media, mode and paper lists that several tables are made from.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data_writer.h"

namespace korvane::mkdata {

inline constexpr int kPageResolutionCap = 720;  // a page is rendered at most at 720 dots per inch
inline constexpr uint8_t kPhotoList = 1;
inline constexpr uint8_t kMatteList = 2;

// Reports a fault in the sources; answers false.
bool Fail(const std::string& why);
std::optional<std::string> ReadText(const std::string& path);
std::string_view Trim(std::string_view text);
// The lines of a source without comments and blank lines.
std::vector<std::string> Lines(const std::string& text);
std::optional<int> Number(std::string_view token);
// Splits at commas outside double quotes; the quotes are removed.
std::vector<std::string> Fields(std::string_view text);
// "360 x 720" -> {360, 720}.
std::optional<std::pair<int, int>> Size(std::string_view text);

struct Mode {
  int number, horizontal, vertical, bits;
};

struct Media {
  int code;
  char letter;
  std::string name;
  uint8_t lists;  // kPhotoList, kMatteList or both
  int roll, sheet;
  std::vector<int> options;
};

struct MediaSource {
  std::vector<Mode> modes;
  std::vector<Media> media;
};

struct Paper {
  std::string keyword, name;
  int width, height;
};

std::optional<MediaSource> ReadMedia(const DataContext& context);
std::optional<std::vector<Paper>> ReadPapers(const DataContext& context);
std::string ModeName(const Mode& mode);
// A string table in the form the module reads: numbered, quoted, doubled quotes inside.
std::string StringTable(const std::vector<std::string>& strings);

}  // namespace korvane::mkdata
