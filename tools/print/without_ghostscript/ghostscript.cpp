// The host on Windows prints rasters only: no interpreter is started there, so a document is named
// as one and refused with that reason.
#include "ghostscript.h"

namespace korvane::print {

bool IsDocument(const std::string& path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = path.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return ext == "ps" || ext == "eps" || ext == "pdf";
}

void CancelGhostscript() {}

std::optional<Ghostscript> Ghostscript::Find(const std::string&) {
  return std::nullopt;
}

bool Ghostscript::ScanPages(const std::string&, std::vector<PageSize>&, std::string& error) const {
  error = "this host prints rasters only";
  return false;
}

std::unique_ptr<PageImage> Ghostscript::Render(const std::string&, const RenderRequest&,
                                               std::string& error) const {
  error = "this host prints rasters only";
  return nullptr;
}

}  // namespace korvane::print
