#include "image.h"

#include <cctype>
#include <cstring>

namespace korvane::print {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

class NetpbmImage final : public PageImage {
 public:
  NetpbmImage(std::FILE* file, int width, int height, PixelKind kind) : file_(file) {
    width_ = width;
    height_ = height;
    kind_ = kind;
  }
  bool NextRow(std::vector<uint8_t>& row) override {
    row.resize(static_cast<size_t>(width_) * static_cast<size_t>(channels()));
    return std::fread(row.data(), 1, row.size(), file_.get()) == row.size();
  }

 private:
  std::unique_ptr<std::FILE, FileCloser> file_;
};

// Header tokens of a netpbm file: whitespace and comments between them.
bool NextToken(std::FILE* f, std::string& token) {
  token.clear();
  int c = std::fgetc(f);
  for (;;) {
    while (c != EOF && std::isspace(c)) c = std::fgetc(f);
    if (c != '#') break;
    while (c != EOF && c != '\n') c = std::fgetc(f);
  }
  while (c != EOF && !std::isspace(c)) {
    token.push_back(static_cast<char>(c));
    c = std::fgetc(f);
  }
  return !token.empty();
}

bool ToInt(const std::string& text, int& out) {
  if (text.empty() || text.size() > 9) return false;
  out = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  return true;
}

}  // namespace

std::unique_ptr<PageImage> OpenNetpbm(const std::string& path, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    error = "cannot open " + path;
    return nullptr;
  }
  return ReadNetpbm(file, path, error);
}

std::unique_ptr<PageImage> ReadNetpbm(std::FILE* stream, const std::string& path, std::string& error) {
  std::unique_ptr<std::FILE, FileCloser> file(stream);
  std::string magic, token;
  NextToken(file.get(), magic);
  int width = 0, height = 0, maxval = 0;
  PixelKind kind = PixelKind::kGray;
  if (magic == "P5" || magic == "P6") {
    std::string w, h, m;
    if (!NextToken(file.get(), w) || !NextToken(file.get(), h) || !NextToken(file.get(), m) ||
        !ToInt(w, width) || !ToInt(h, height) || !ToInt(m, maxval)) {
      error = path + " has a broken header";
      return nullptr;
    }
    kind = magic == "P5" ? PixelKind::kGray : PixelKind::kRgb;
  } else if (magic == "P7") {
    int depth = 0;
    std::string tuple;
    while (NextToken(file.get(), token) && token != "ENDHDR") {
      std::string value;
      if (!NextToken(file.get(), value)) break;
      if (token == "WIDTH") ToInt(value, width);
      if (token == "HEIGHT") ToInt(value, height);
      if (token == "DEPTH") ToInt(value, depth);
      if (token == "MAXVAL") ToInt(value, maxval);
      if (token == "TUPLTYPE") tuple = value;
    }
    if (token != "ENDHDR" || tuple != "CMYK" || depth != 4) {
      error = path + " is not a PAM file of tuple type CMYK";
      return nullptr;
    }
    kind = PixelKind::kCmyk;
  } else {
    error = path + " is not a PGM, PPM or PAM file";
    return nullptr;
  }
  if (maxval != 255) {
    error = path + " must have 8-bit samples (maxval 255)";
    return nullptr;
  }
  if (width <= 0 || height <= 0) {
    error = path + " has no pixels";
    return nullptr;
  }
  return std::make_unique<NetpbmImage>(file.release(), width, height, kind);
}

}  // namespace korvane::print
