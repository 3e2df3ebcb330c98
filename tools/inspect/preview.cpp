/*
 * Loads the raw page images of a preview job as pictures. ReadPreview works out the folder and the
 * wanted pages from the path, checks the index against its own size and page count, and then reads
 * each image at the size its index record gives. A failure stops the reading with a reason in
 * `why`, and the pages loaded before it stay in `pages`.
 */
#include "preview.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>

namespace korvane::inspect {
namespace {

constexpr size_t kIndexHeader = 9;  // version byte, file size, page count
constexpr size_t kPageRecord = 72;  // per page: image bytes, width, height, margins, paper
constexpr size_t kWidthOffset = 8;
constexpr size_t kHeightOffset = 12;
constexpr uint32_t kLargestSide = 65536;

// Gives nothing when the file cannot be opened; an empty file gives an empty vector.
std::optional<std::vector<uint8_t>> ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Reads four bytes, highest first: 00 00 02 D0 is 720. It checks no bounds, so the caller must
// know that at + 3 lies inside.
uint32_t Be32(const std::vector<uint8_t>& bytes, size_t at) {
  return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 |
         bytes[at + 3];
}

// True only for a folder whose index file can be opened; any other path is then tried as a page
// image.
bool IsDirectory(const std::string& path) {
  std::ifstream probe(path + "/PrevInfo.DAT", std::ios::binary);
  return probe.good();
}

// Pads to four digits, so page 12 is 0012.RAW. The buffer also holds the longest 32-bit number,
// ten digits, with its ending.
std::string PageName(uint32_t page) {
  char name[16];
  std::snprintf(name, sizeof name, "%04u.RAW", page);
  return name;
}

}  // namespace

bool ReadPreview(const std::string& path, std::vector<Picture>& pages, std::string& why) {
  // A folder, or one page image in it.
  std::string folder = path;
  // Zero stands for all pages, which is why a page image numbered 0 is refused below.
  uint32_t only = 0;
  if (!IsDirectory(path)) {
    const size_t slash = path.rfind('/');
    folder = slash == std::string::npos ? "." : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    unsigned number = 0;
    char tail = 0;
    // The count that sscanf returns does not tell whether text after the last conversion matched,
    // so the final W is read as a character and compared.
    if (std::sscanf(name.c_str(), "%4u.RA%c", &number, &tail) != 2 || tail != 'W' || number == 0) {
      why = path + " is neither a preview folder (with PrevInfo.DAT) nor a page image such as 0001.RAW";
      return false;
    }
    only = number;
  }
  const std::string indexPath = folder + "/PrevInfo.DAT";
  const auto index = ReadFile(indexPath);
  if (!index) {
    why = "cannot read " + indexPath;
    return false;
  }
  // The size is checked first, so that the version byte and the two numbers after it can be read.
  if (index->size() < kIndexHeader || (*index)[0] != 1) {
    why = indexPath + " is not a preview index";
    return false;
  }
  const uint32_t count = Be32(*index, 5);
  // An index of 3 pages must be 9 + 3 * 72 = 225 bytes long. This also keeps every record read
  // below inside the index.
  if (Be32(*index, 1) != index->size() || index->size() != kIndexHeader + kPageRecord * count) {
    why = indexPath + " does not hold the " + std::to_string(count) + " pages it counts";
    return false;
  }
  if (only > count) {
    why = indexPath + " lists " + std::to_string(count) + " pages, not page " + std::to_string(only);
    return false;
  }
  // Runs once for a single page, otherwise from 1 to count; an index of no pages succeeds and adds
  // nothing.
  for (uint32_t page = only ? only : 1; page <= (only ? only : count); ++page) {
    const size_t record = kIndexHeader + kPageRecord * (page - 1);
    const uint32_t width = Be32(*index, record + kWidthOffset), height = Be32(*index, record + kHeightOffset);
    const std::string imagePath = folder + "/" + PageName(page);
    // Checked before the sides are multiplied and cast to int32_t, so that a damaged record cannot
    // ask for an absurd size.
    if (width == 0 || height == 0 || width > kLargestSide || height > kLargestSide) {
      why = indexPath + " gives page " + std::to_string(page) + " a size of " + std::to_string(width) +
            " x " + std::to_string(height) + " pixels";
      return false;
    }
    auto image = ReadFile(imagePath);
    // Widened first, because the product of two sides can pass 32 bits.
    const size_t bytes = size_t{width} * height * 3;
    if (!image || image->size() < bytes) {
      why = imagePath + (image ? " holds " + std::to_string(image->size()) + " bytes, fewer than its " +
                                     std::to_string(width) + " x " + std::to_string(height) + " pixels need"
                               : " cannot be read");
      return false;
    }
    // A large page keeps whatever its bands wrote past the image: the picture is the image alone.
    image->resize(bytes);
    pages.push_back(Picture{static_cast<int32_t>(width), static_cast<int32_t>(height), std::move(*image)});
  }
  return true;
}

}  // namespace korvane::inspect
