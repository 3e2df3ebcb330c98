#include "image.h"

#include <sys/stat.h>

#include <cctype>
#include <cstring>

namespace korvane::print {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// No valid header token is longer: a magic number, a PAM keyword or tuple type, a nine-digit number.
constexpr size_t kLongestToken = 32;
// Comments included, a header is short; a stream that never ends its header is not a netpbm file.
constexpr long kLongestHeader = 1 << 16;

class NetpbmImage final : public PageImage {
 public:
  NetpbmImage(std::FILE* file, std::string path, int width, int height, PixelKind kind)
      : file_(file), path_(std::move(path)) {
    width_ = width;
    height_ = height;
    kind_ = kind;
  }
  bool NextRow(std::vector<uint8_t>& row) override {
    row.resize(static_cast<size_t>(width_) * static_cast<size_t>(channels()));
    if (std::fread(row.data(), 1, row.size(), file_.get()) != row.size()) {
      ended_ = true;
      return false;
    }
    ++rows_;
    return true;
  }
  std::string Failure() override {
    if (!ended_) return {};
    return path_ + " ends at line " + std::to_string(rows_ + 1) + " of its " + std::to_string(height_);
  }

 private:
  std::unique_ptr<std::FILE, FileCloser> file_;
  std::string path_;
  int rows_ = 0;
  bool ended_ = false;
};

// Header tokens of a netpbm file: whitespace and comments between them. A token longer than any
// valid one, or a header that never ends, reads as no token.
class HeaderReader {
 public:
  explicit HeaderReader(std::FILE* f) : file_(f) {}
  bool Next(std::string& token) {
    token.clear();
    int c = Get();
    for (;;) {
      while (c != EOF && std::isspace(c)) c = Get();
      if (c != '#') break;
      while (c != EOF && c != '\n') c = Get();
    }
    while (c != EOF && !std::isspace(c)) {
      if (token.size() == kLongestToken) return false;
      token.push_back(static_cast<char>(c));
      c = Get();
    }
    return !token.empty();
  }

 private:
  int Get() { return ++read_ > kLongestHeader ? EOF : std::fgetc(file_); }
  std::FILE* file_;
  long read_ = 0;
};

bool ToInt(const std::string& text, int& out) {
  if (text.empty() || text.size() > 9) return false;
  out = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  return true;
}

// What a magic number we do not read stands for, so that the refusal names the file's real kind.
std::string OtherKind(const std::string& magic) {
  if (magic == "P1") return "a plain-text PBM bitmap (P1)";
  if (magic == "P2") return "a plain-text PGM (P2)";
  if (magic == "P3") return "a plain-text PPM (P3)";
  if (magic == "P4") return "a PBM bitmap (P4)";
  return "";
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
  HeaderReader header(file.get());
  std::string magic, token;
  header.Next(magic);
  int width = 0, height = 0, maxval = 0;
  PixelKind kind = PixelKind::kGray;
  if (magic == "P5" || magic == "P6") {
    std::string w, h, m;
    if (!header.Next(w) || !header.Next(h) || !header.Next(m) || !ToInt(w, width) || !ToInt(h, height) ||
        !ToInt(m, maxval)) {
      error = path + " has a broken header";
      return nullptr;
    }
    kind = magic == "P5" ? PixelKind::kGray : PixelKind::kRgb;
  } else if (magic == "P7") {
    int depth = 0;
    std::string tuple;
    bool readable = true;
    while ((readable = header.Next(token)) && token != "ENDHDR") {
      std::string value;
      if (!(readable = header.Next(value))) break;
      bool number = true;
      if (token == "WIDTH") number = ToInt(value, width);
      if (token == "HEIGHT") number = ToInt(value, height);
      if (token == "DEPTH") number = ToInt(value, depth);
      if (token == "MAXVAL") number = ToInt(value, maxval);
      if (token == "TUPLTYPE") tuple = value;
      if (!number) {
        error = path + " has a broken header";
        return nullptr;
      }
    }
    if (!readable) {
      error = path + " has a broken header";
      return nullptr;
    }
    if (tuple != "CMYK" || depth != 4) {
      error = path + " is a PAM file of tuple type " + (tuple.empty() ? "(none)" : tuple) +
              "; only tuple type CMYK of depth 4 is printed";
      return nullptr;
    }
    kind = PixelKind::kCmyk;
  } else if (const std::string other = OtherKind(magic); !other.empty()) {
    error = path + " is " + other + "; pages are read as binary PGM (P5), PPM (P6) or PAM (P7), " +
            "which pnmtopnm turns it into";
    return nullptr;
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
  if (width > kLargestSide || height > kLargestSide) {
    error = path + " asks for " + std::to_string(width) + " x " + std::to_string(height) +
            " pixels, more than a page holds (at most " + std::to_string(kLargestSide) + " on a side)";
    return nullptr;
  }
  // A file states its length: one that holds fewer pixels than its header asks for is refused
  // before anything of it is printed. A pipe can only be found short at its end.
  struct stat st {};
  const long start = std::ftell(file.get());
  if (::fstat(::fileno(file.get()), &st) == 0 && S_ISREG(st.st_mode) && start >= 0) {
    const int64_t rowBytes = int64_t{width} * (kind == PixelKind::kGray  ? 1
                                               : kind == PixelKind::kRgb ? 3
                                                                         : 4);
    const int64_t held = (static_cast<int64_t>(st.st_size) - start) / rowBytes;
    if (held < height) {
      error = path + " ends at line " + std::to_string(held + 1) + " of its " + std::to_string(height);
      return nullptr;
    }
  }
  return std::make_unique<NetpbmImage>(file.release(), path, width, height, kind);
}

}  // namespace korvane::print
