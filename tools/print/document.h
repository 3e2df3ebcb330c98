// The pages of a job: raster files, one page each, and PostScript or PDF documents, one page for
// every page they hold. A document page is rendered only once the module has answered its geometry.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ghostscript.h"
#include "image.h"
#include "korvane/korvane.h"

namespace korvane::print {

class PageSource {
 public:
  virtual ~PageSource() = default;
  virtual PixelKind kind() const = 0;
  // The page's own size when the document gives one.
  virtual std::optional<PageSize> size() const { return std::nullopt; }
  // The page's pixels on the module's geometry, with the trailer snippet drawn when one is given.
  virtual std::unique_ptr<PageImage> Open(const EngineRecord& engine, const std::string& trailer,
                                          std::string& error) = 0;
  // After Open: what the user should know of the page's placement (a picture cut at the edge), or
  // empty.
  virtual std::string Notice() const { return {}; }
};

// How a raster is sized: its resolution in each axis, or scaled to the printable area keeping its
// shape. Either way it is placed at the top left of the printable area.
struct RasterPlacement {
  int dpiX = 720, dpiY = 720;
  bool fit = false;
};

struct DocumentOptions {
  PixelKind kind = PixelKind::kRgb;       // how documents are rendered
  std::string trailerFont = "Helvetica";  // stands in for the snippet's font
  RasterPlacement placement;              // how raster pages are sized
  std::string temp;                       // the interpreter's temporary folder: the job's own
};

// Adds the pages of each input, named by full paths; false with the reason when an input cannot be
// read.
bool OpenInputs(const std::vector<std::string>& inputs, const DocumentOptions& options,
                std::vector<std::unique_ptr<PageSource>>& pages, std::string& error);
// A page already open, such as the built-in test page; name names it in messages.
std::unique_ptr<PageSource> RasterPage(std::unique_ptr<PageImage> image, std::string name,
                                       const RasterPlacement& placement);

// The snippet with its font replaced by an installed one: the CJK font it names is rarely there.
std::string MapTrailerFont(const std::string& snippet, const std::string& font);

}  // namespace korvane::print
