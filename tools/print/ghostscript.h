// PostScript and PDF pages rendered by Ghostscript, a child process started without a shell and
// read through a pipe. It runs with -dSAFER and only its generic raster devices, so a document
// can neither touch files beyond its own nor reach a printer.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "image.h"

namespace korvane::print {

struct PageSize {
  float width, height;  // points
};

// What one rendering of a page needs: the device the module answered and the trailer to draw.
struct RenderRequest {
  int page = 1;  // from 1
  PixelKind kind = PixelKind::kRgb;
  float mediaWidth = 0, mediaHeight = 0;  // points
  float resolutionX = 0, resolutionY = 0;
  std::string endPage;  // PostScript run at the end of the page before it is put out, or empty
};

class Ghostscript {
 public:
  // The program on the search path; nothing when it is not installed.
  static std::optional<Ghostscript> Find();
  // The size of every page of the document, in order; false with the interpreter's complaint.
  bool ScanPages(const std::string& document, std::vector<PageSize>& pages, std::string& error) const;
  // One page of the document as a raster of the request's kind, streamed from the child.
  std::unique_ptr<PageImage> Render(const std::string& document, const RenderRequest& request,
                                    std::string& error) const;

 private:
  explicit Ghostscript(std::string program) : program_(std::move(program)) {}
  std::string program_;
};

// True when the file begins as PostScript ("%!") or PDF ("%PDF") does.
bool IsDocument(const std::string& path);

}  // namespace korvane::print
