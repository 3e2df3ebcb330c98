/*
 * Writes a picture to disk through libpng. WritePng owns the file and the libpng structures, and
 * WriteImage makes the calls that may jump out on an error, so the structures are released in one
 * place whether it succeeds or not.
 */
#include "png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>

namespace korvane::inspect {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// libpng reports its failures by a long jump back into this frame, so it holds nothing that a
// destructor would have to release; false when libpng gave up.
bool WriteImage(png_structp png, png_infop info, std::FILE* file, const Picture& picture) {
  // Has to come before the libpng calls below: when one of them fails, control returns here with a
  // non-zero value.
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height),
               8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const uint8_t* row = picture.rgb.data();
  const size_t stride = static_cast<size_t>(picture.width) * 3;
  // Rows lie one after another without padding, three bytes a pixel.
  for (int32_t y = 0; y < picture.height; ++y, row += stride) png_write_row(png, row);
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

bool WritePng(const std::string& path, const Picture& picture, std::string& why) {
  if (picture.width <= 0 || picture.height <= 0) {
    why = "the picture is empty";
    return false;
  }
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    why = "cannot open " + path;
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    // Also reached when only the info structure failed, and then `png` still has to be released.
    png_destroy_write_struct(&png, nullptr);
    why = "out of memory";
    return false;
  }
  const bool written = WriteImage(png, info, file.get(), picture);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may fail to reach the disk only now, and FileCloser drops the result of fclose,
  // so the flush has to be checked here.
  if (!written || std::fflush(file.get()) != 0) {
    why = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace korvane::inspect
