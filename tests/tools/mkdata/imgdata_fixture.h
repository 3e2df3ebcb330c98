// The default imaging data as the module fetches it: block files of the resource folder, the
// print modes and media of the media source, and the ink model the tables were computed from.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace korvane::imgdata_test {

enum class Page { kGray, kCmyk, kRgb };

struct PrintMode {
  int number, horizontal, vertical, bits;
};

std::vector<PrintMode> PrintModes();
std::vector<int> MediaCodes();

// Block `number` of the photo or matte black data, for a page of the given kind.
std::vector<uint8_t> ReadBlock(bool matte, Page page, int number);
// The same block unpacked when it is packed.
std::vector<uint8_t> ReadUnpacked(bool matte, Page page, int number);

// The ink model: what a full cover of each ink lets through (table channel order), the cover of
// a small, medium and large dot, and the ink limit.
struct InkModelFile {
  std::array<std::array<double, 3>, 8> pass{};
  std::array<double, 3> matteBlack{};
  std::array<double, 3> dotCover{};
  int inkLimit = 0;
};
InkModelFile ReadInkModelFile();

}  // namespace korvane::imgdata_test
