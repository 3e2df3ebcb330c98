// PostScript and PDF pages rendered by Ghostscript, a child process started without a shell and
// read through a pipe. It runs with -dSAFER and only its generic raster devices, and its temporary
// folder is the job's own, empty at the start: -dSAFER still lets a document delete and create
// files in the temporary folder, so that folder must hold nothing but the document's own.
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
  // The program on the search path; nothing when it is not installed. temp: the folder the
  // interpreter gets as its temporary folder (TMPDIR, TEMP and TMP).
  static std::optional<Ghostscript> Find(const std::string& temp);
  // The size of every page of the document, in order; false with the interpreter's complaint.
  bool ScanPages(const std::string& document, std::vector<PageSize>& pages, std::string& error) const;
  // One page of the document as a raster of the request's kind, streamed from the child.
  std::unique_ptr<PageImage> Render(const std::string& document, const RenderRequest& request,
                                    std::string& error) const;

 private:
  Ghostscript(std::string program, std::string temp) : program_(std::move(program)), temp_(std::move(temp)) {}
  std::string program_, temp_;
};

// Ends the interpreter that runs now, and any that starts later; safe in a signal handler.
void CancelGhostscript();

// True when the file begins as PostScript ("%!") or PDF ("%PDF") does.
bool IsDocument(const std::string& path);

}  // namespace korvane::print
