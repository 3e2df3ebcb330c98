// The pages the reference host prints: netpbm files read band by band, or the built-in test page.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace korvane::print {

enum class PixelKind { kGray, kRgb, kCmyk };

// No page is wider or longer than this many pixels: a header that asks for more is refused before
// a row is allocated.
constexpr int kLargestSide = 65536;

// A page image: its size and kind, and a way to read its rows from the top.
class PageImage {
 public:
  virtual ~PageImage() = default;
  int width() const { return width_; }
  int height() const { return height_; }
  PixelKind kind() const { return kind_; }
  int channels() const { return kind_ == PixelKind::kGray ? 1 : kind_ == PixelKind::kRgb ? 3 : 4; }
  // The next row, channels() bytes per pixel as the file holds them (gray 0 black, RGB, CMYK);
  // false when the file ends early.
  virtual bool NextRow(std::vector<uint8_t>& row) = 0;
  // After NextRow answered false: why the page failed (a file cut short names its line), or empty
  // when its source simply ended.
  virtual std::string Failure() { return {}; }

 protected:
  int width_ = 0, height_ = 0;
  PixelKind kind_ = PixelKind::kGray;
};

// Opens a PGM, PPM or PAM (tuple type CMYK) file of 8-bit samples; null with a reason when it cannot.
std::unique_ptr<PageImage> OpenNetpbm(const std::string& path, std::string& error);
// The same from an open stream, which the image then owns; path only names it in errors.
std::unique_ptr<PageImage> ReadNetpbm(std::FILE* file, const std::string& path, std::string& error);
// The built-in test page, RGB at 720 dpi, generated row by row: gray and colour ramps, a hue and
// lightness field, saturated patches, skin and sky tones, fine lines.
std::unique_ptr<PageImage> MakeTestPage();

}  // namespace korvane::print
