/*
 * Turns a job's inputs into page sources and opens each page on the geometry the module answered.
 * OpenInputs makes one Raster for a picture file and one DocumentPage for each page Ghostscript's
 * scan finds, in input order. Opening a Raster hands its image to Resample and leaves the source
 * empty, while opening a DocumentPage starts a new rendering of the whole medium and wraps it in
 * Printable, which cuts the margins row by row. Document pages share one Ghostscript object
 * through a shared pointer, so it outlives OpenInputs.
 */
#include "document.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "resample.h"

namespace korvane::print {
namespace {

// Rounds to the nearest whole number, halves upwards, and never below 1, so an extreme shape still
// keeps one pixel: 7 over 2 gives (7 + 1) / 2 = 4, and 1 over 10 gives 1. The denominator must be
// positive.
int64_t RoundedRatio(int64_t numerator, int64_t denominator) {
  return std::max<int64_t>(1, (numerator + denominator / 2) / denominator);
}

std::string Inches(int64_t pixels, int64_t dpi) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(pixels) / static_cast<double>(dpi));
  return text;
}

class Raster final : public PageSource {
 public:
  // image_ must stay declared before kind_, because members are initialised in that order and
  // kind_ is read through image_. The copy in kind_ lets kind() answer after Open has given the
  // image away.
  Raster(std::unique_ptr<PageImage> image, std::string name, const RasterPlacement& placement)
      : image_(std::move(image)), kind_(image_->kind()), name_(std::move(name)), placement_(placement) {}
  PixelKind kind() const override { return kind_; }
  std::unique_ptr<PageImage> Open(const EngineRecord& e, const std::string&, std::string& error) override {
    // The image is a stream that Open moves into Resample, so a second call finds it null.
    if (!image_) {
      error = "a raster page can be printed only once";
      return nullptr;
    }
    const int64_t pageX = std::llround(e.resolutionX), pageY = std::llround(e.resolutionY);
    const int64_t width = image_->width(), height = image_->height();
    // Each scale is output over input: page dpi over picture dpi, so 720 over 360 doubles that
    // axis. The axes are separate because the page's two resolutions may differ.
    AxisScale x{pageX, placement_.dpiX}, y{pageY, placement_.dpiY};
    if (placement_.fit) {
      // The picture's shape is its size in inches, width / dpiX by height / dpiY. Fill the area's
      // width and keep that shape; where it then runs past the bottom, fill the height instead.
      const int64_t areaW = e.pixelWidth, areaH = e.pixelHeight;
      int64_t outW = areaW;
      // The page resolutions turn the shape in inches into page pixels. A 600 x 300 picture at 300
      // dpi is 2 x 1 inches; on an 11520 x 7560 area at 1440 x 720 dpi it gets outH = 11520 * 300
      // * 300 * 720 / (600 * 300 * 1440) = 2880, so it prints 8 x 4 inches.
      int64_t outH = RoundedRatio(areaW * height * placement_.dpiX * pageY, width * placement_.dpiY * pageX);
      if (outH > areaH) {
        outH = areaH;
        // The inverse of the ratio above. The cap at areaW matters because rounding could
        // otherwise give a width just past the area.
        outW = std::min(
            areaW, RoundedRatio(areaH * width * placement_.dpiY * pageX, height * placement_.dpiX * pageY));
      }
      x = AxisScale{outW, width};
      y = AxisScale{outH, height};
    }
    const int64_t placedW = x.Size(width), placedH = y.Size(height);
    if (placedW > e.pixelWidth || placedH > e.pixelHeight) {
      const char* edges = placedW > e.pixelWidth && placedH > e.pixelHeight ? "right and bottom edges are"
                          : placedW > e.pixelWidth                          ? "right edge is"
                                                                            : "bottom edge is";
      // Only the message is made here; the scales stay as they are. Sizes are given in inches,
      // each axis divided by its own page resolution.
      notice_ = name_ + " is " + Inches(placedW, pageX) + " x " + Inches(placedH, pageY) + " inches at " +
                std::to_string(placement_.dpiX) + " x " + std::to_string(placement_.dpiY) +
                " dpi, larger than the printable area of " + Inches(e.pixelWidth, pageX) + " x " +
                Inches(e.pixelHeight, pageY) + " inches: its " + edges + " cut (--fit scales it to the area)";
    }
    return Resample(std::move(image_), x, y);
  }
  std::string Notice() const override { return notice_; }

 private:
  std::unique_ptr<PageImage> image_;
  PixelKind kind_;
  std::string name_;
  RasterPlacement placement_;
  std::string notice_;
};

// The printable part of a rendered medium: the module's margins cut from the top and the left, the
// page's pixel size kept. What lies beyond the medium is paper.
class Printable final : public PageImage {
 public:
  // A negative margin counts as 0, so the cut never starts before the medium's first row or
  // column.
  Printable(std::unique_ptr<PageImage> medium, const EngineRecord& e)
      : medium_(std::move(medium)), left_(std::max(0, e.marginLeft)), top_(std::max(0, e.marginTop)) {
    width_ = e.pixelWidth;
    height_ = e.pixelHeight;
    kind_ = medium_->kind();
  }
  bool NextRow(std::vector<uint8_t>& row) override {
    const size_t n = static_cast<size_t>(channels());
    // In CMYK 0 is no ink; in gray and RGB 255 is white.
    const uint8_t paper = kind_ == PixelKind::kCmyk ? 0 : 255;
    // The counters persist between calls, so the top margin is read and dropped on the first row
    // only. A medium that ends within the margin gives false.
    for (; skipped_ < top_; ++skipped_, ++read_) {
      if (read_ >= medium_->height() || !medium_->NextRow(line_)) return false;
    }
    row.assign(static_cast<size_t>(width_) * n, paper);
    // Below the medium the rows are blank paper and still succeed: with 100 medium rows, a top
    // margin of 10 and a page 95 high, 90 rows are copied and 5 are paper. The result stays true
    // after that, so a reader must stop at height().
    if (read_ >= medium_->height()) return true;
    if (!medium_->NextRow(line_)) return false;
    ++read_;
    // Whatever the medium does not cover keeps the paper value set above: a medium 1000 wide with
    // a left margin of 40 fills 960 pixels of a page 980 wide, and the last 20 stay blank.
    const int available = std::max(0, medium_->width() - left_);
    const size_t count = static_cast<size_t>(std::min(width_, available)) * n;
    std::copy_n(line_.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(left_) * n), count,
                row.begin());
    return true;
  }

  // A rendering that broke off is known only to the wrapped image, which asks the interpreter for
  // its exit status.
  std::string Failure() override { return medium_->Failure(); }

 private:
  std::unique_ptr<PageImage> medium_;
  int left_, top_;
  int skipped_ = 0, read_ = 0;
  std::vector<uint8_t> line_;
};

class DocumentPage final : public PageSource {
 public:
  DocumentPage(std::shared_ptr<const Ghostscript> gs, std::string path, int page, PageSize size,
               const DocumentOptions& options)
      : gs_(std::move(gs)), path_(std::move(path)), page_(page), size_(size), options_(options) {}
  PixelKind kind() const override { return options_.kind; }
  std::optional<PageSize> size() const override { return size_; }
  std::unique_ptr<PageImage> Open(const EngineRecord& e, const std::string& trailer,
                                  std::string& error) override {
    // The device size comes from the module's record, not from size_, which only tells callers
    // what the document asked for.
    RenderRequest request;
    request.page = page_;
    request.kind = options_.kind;
    request.mediaWidth = e.mediaWidth;
    request.mediaHeight = e.mediaHeight;
    request.resolutionX = e.resolutionX;
    request.resolutionY = e.resolutionY;
    // With no trailer endPage stays empty, and Render then installs no EndPage procedure.
    if (!trailer.empty()) request.endPage = MapTrailerFont(trailer, options_.trailerFont);
    auto medium = gs_->Render(path_, request, error);
    if (!medium) return nullptr;
    return std::make_unique<Printable>(std::move(medium), e);
  }

 private:
  std::shared_ptr<const Ghostscript> gs_;
  std::string path_;
  int page_;
  PageSize size_;
  DocumentOptions options_;
};

// The host works in a folder of its own, so a document is named by its full path.
std::string FullPath(const std::string& path) {
  // Relative names must be resolved before PrivateFolder::Enter changes the current folder. If the
  // folder cannot be read, the path is returned as given.
  if (!path.empty() && path[0] == '/') return path;
  char buffer[4096];
  return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) + "/" + path : path;
}

}  // namespace

std::string MapTrailerFont(const std::string& snippet, const std::string& font) {
  std::string out = snippet;
  // The name between the last slash and " findfont" is replaced: with Helvetica, "/Abc findfont"
  // becomes "/Helvetica findfont". The search position then moves to the shifted " findfont", so
  // the next search starts beyond it whatever the two names' lengths.
  for (size_t at = out.find(" findfont"); at != std::string::npos; at = out.find(" findfont", at + 1)) {
    const size_t slash = out.rfind('/', at);
    if (slash == std::string::npos) break;
    out.replace(slash + 1, at - slash - 1, font);
    at = slash + 1 + font.size();
  }
  return out;
}

std::unique_ptr<PageSource> RasterPage(std::unique_ptr<PageImage> image, std::string name,
                                       const RasterPlacement& placement) {
  return std::make_unique<Raster>(std::move(image), std::move(name), placement);
}

// On failure, pages added from earlier inputs stay in the list.
bool OpenInputs(const std::vector<std::string>& inputs, const DocumentOptions& options,
                std::vector<std::unique_ptr<PageSource>>& pages, std::string& error) {
  std::shared_ptr<const Ghostscript> gs;
  for (const std::string& input : inputs) {
    if (!IsDocument(input)) {
      auto image = OpenNetpbm(input, error);
      if (!image) return false;
      pages.push_back(RasterPage(std::move(image), input, options.placement));
      continue;
    }
    // The interpreter is looked up once, at the first document, so a job of pictures alone runs
    // without Ghostscript.
    if (!gs) {
      auto found = Ghostscript::Find(options.temp);
      if (!found) {
        error = input +
                " is PostScript or PDF, which needs Ghostscript (gs, Debian package ghostscript); "
                "it is not installed";
        return false;
      }
      gs = std::make_shared<const Ghostscript>(*found);
    }
    std::vector<PageSize> sizes;
    const std::string path = FullPath(input);
    if (!gs->ScanPages(path, sizes, error)) return false;
    for (size_t i = 0; i < sizes.size(); ++i) {
      // Ghostscript counts pages from 1, so sizes[0] belongs to page 1.
      pages.push_back(std::make_unique<DocumentPage>(gs, path, static_cast<int>(i) + 1, sizes[i], options));
    }
  }
  return true;
}

}  // namespace korvane::print
