// korvane-inspect FILE [--png OUT] [--json]: reads a print job as the printer would, lists its
// pages, passes and dots, and draws each page as it would come out.
// korvane-inspect --preview FOLDER --png OUT: draws the page images of a preview job.
//
// The answer is 0 for a job that prints cleanly, 1 when the printer refused a command or struck a
// dot twice, 2 when the file cannot be read or the picture cannot be written.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "inspect.h"
#include "png_writer.h"
#include "preview.h"
#include "report.h"

namespace {

using namespace korvane::inspect;

// OUT for the first page, OUT with -2, -3 ... before the extension for the others.
std::string PagePath(const std::string& path, size_t page) {
  if (page == 0) return path;
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  const std::string suffix = "-" + std::to_string(page + 1);
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + suffix;
  return path.substr(0, dot) + suffix + path.substr(dot);
}

// A preview job's pages as PNG files, one per page.
int DrawPreview(const std::string& folder, const std::string& png) {
  if (png.empty()) {
    std::fprintf(stderr, "korvane-inspect: --preview needs --png, the picture to write\n");
    return 2;
  }
  std::vector<Picture> pages;
  std::string why;
  if (!ReadPreview(folder, pages, why)) {
    std::fprintf(stderr, "korvane-inspect: %s\n", why.c_str());
    return 2;
  }
  for (size_t i = 0; i < pages.size(); ++i) {
    const std::string path = PagePath(png, i);
    if (!WritePng(path, pages[i], why)) {
      std::fprintf(stderr, "korvane-inspect: %s: %s\n", path.c_str(), why.c_str());
      return 2;
    }
    std::printf("%s: %d x %d pixels\n", path.c_str(), pages[i].width, pages[i].height);
  }
  return 0;
}

int Inspect(int argc, char** argv) {
  CLI::App app{
      "Reads a print job as the printer would: pages, passes, dots per ink and size, and a picture."};
  std::string input, png;
  bool json = false, list_passes = false;
  std::vector<int32_t> crop;
  PictureOptions picture_options;
  Options options;
  std::string preview;
  app.add_option("FILE", input, "the printer command stream");
  app.add_option(
      "--preview", preview,
      "a preview job's folder (or one page image in it, 0001.RAW): its pages into the PNG of --png");
  app.add_option("--png", png, "draw the pages into this PNG file (further pages get -2, -3, ...)");
  app.add_flag("--json", json, "report in JSON instead of text");
  app.add_flag("--passes", list_passes, "list every pass in the text report");
  app.add_option("--dpi", picture_options.dpi, "pixels per inch of the picture (default: fit 1600 pixels)");
  app.add_option("--crop", crop, "draw only the region X Y WIDTH HEIGHT, one pixel per dot")->expected(4);
  app.add_option("--zoom", picture_options.zoom, "with --crop, pixels per dot")->check(CLI::Range(1, 64));
  app.add_option("--resolution", options.horizontal_resolution,
                 "horizontal dots per inch assumed until the job sends its units");
  app.add_option("--vertical-resolution", options.vertical_resolution,
                 "vertical lines per inch assumed until the job sends its units");
  std::vector<int32_t> offsets;
  app.add_option("--line-offsets", offsets,
                 "a staggered head: lines that each ink's nozzles sit below black's")
      ->expected(1, kInkCount);
  CLI11_PARSE(app, argc, argv);
  for (size_t ink = 0; ink < offsets.size(); ++ink) options.line_offsets[ink] = offsets[ink];
  if (crop.size() == 4) {
    picture_options.crop = true;
    picture_options.crop_x = crop[0];
    picture_options.crop_y = crop[1];
    picture_options.crop_width = crop[2];
    picture_options.crop_height = crop[3];
  }

  if (!preview.empty()) return DrawPreview(preview, png);
  if (input.empty()) {
    std::fprintf(stderr, "korvane-inspect: name the job file, or a preview folder with --preview\n");
    return 2;
  }
  std::ifstream file(input, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "korvane-inspect: cannot read %s\n", input.c_str());
    return 2;
  }
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const Job job = ReadJob(bytes, options);

  if (json) {
    WriteJson(stdout, job);
  } else {
    WriteText(stdout, input, job, list_passes);
  }
  if (!png.empty()) {
    for (size_t i = 0; i < job.pages.size(); ++i) {
      std::string why;
      const std::string path = PagePath(png, i);
      if (!WritePng(path, DrawPage(job.pages[i], picture_options), why)) {
        std::fprintf(stderr, "korvane-inspect: %s: %s\n", path.c_str(), why.c_str());
        return 2;
      }
    }
  }
  bool clean = !job.error;
  for (const Page& page : job.pages) clean = clean && page.StruckTwice() == 0;
  return clean ? 0 : 1;
}

}  // namespace

// Whatever goes wrong ends in a message and the answer for an unreadable file, never in an abort.
int main(int argc, char** argv) {
  try {
    return Inspect(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "korvane-inspect: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "korvane-inspect: unexpected failure\n");
  }
  return 2;
}
