/*
 * Turns the default imaging data into values a test can compare. Text files of the source tree
 * become print modes, media codes and the ink model, and block files of the build folder become
 * byte vectors, as stored or unpacked. Both kinds of input go through one file reader. Checks here
 * are non-fatal, so after a failure the caller still gets whatever was read, possibly nothing.
 */
#include "imgdata_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "imaging/unpack.h"

namespace korvane::imgdata_test {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A '#' marks a comment only in the first column; an indented one is kept as data.
std::vector<std::string> SourceLines(const char* relative) {
  std::istringstream in(ReadFile(std::string(KORVANE_SOURCE_DIR) + "/data/" + relative));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  }
  return lines;
}

}  // namespace

std::vector<PrintMode> PrintModes() {
  std::vector<PrintMode> modes;
  for (const std::string& line : SourceLines("printer/media.txt")) {
    PrintMode m{};
    // Lines of another kind stop at the literal text and convert fewer than four fields, so only
    // complete mode lines are kept.
    if (std::sscanf(line.c_str(), "mode %d: %d x %d, %d", &m.number, &m.horizontal, &m.vertical, &m.bits) ==
        4) {
      modes.push_back(m);
    }
  }
  EXPECT_EQ(modes.size(), 7u);
  return modes;
}

std::vector<int> MediaCodes() {
  std::vector<int> codes;
  for (const std::string& line : SourceLines("printer/media.txt")) {
    int code = 0;
    if (std::sscanf(line.c_str(), "media %d:", &code) == 1) codes.push_back(code);
  }
  EXPECT_FALSE(codes.empty());
  return codes;
}

std::vector<uint8_t> ReadBlock(bool matte, Page page, int number) {
  char name[16];
  std::snprintf(name, sizeof name, "%c%07d.bin", matte ? 'M' : 'K', number);
  // Gray and CMYK pages share a folder: photo block 1000 is VpTh/K0001000.bin for both.
  const std::string folder = page == Page::kRgb ? "VpTh2/" : "VpTh/";
  const std::string bytes = ReadFile(std::string(KORVANE_BINARY_DIR) + "/resources/printer/" + folder + name);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::vector<uint8_t> ReadUnpacked(bool matte, Page page, int number) {
  const std::vector<uint8_t> block = ReadBlock(matte, page, number);
  imaging::UnpackContext* context = nullptr;
  EXPECT_EQ(imaging::UnpackContextCreate(context), 0);
  ByteSpan out;
  EXPECT_EQ(imaging::UnpackBlock(context, block, out), 0);
  // Copied before the context is released, so the result does not depend on the context's memory.
  std::vector<uint8_t> copy(out.begin(), out.end());
  EXPECT_EQ(imaging::UnpackContextRelease(context), 0);
  return copy;
}

InkModelFile ReadInkModelFile() {
  InkModelFile model;
  int ink = 0;
  for (const std::string& line : SourceLines("imaging/inks.txt")) {
    std::istringstream in(line);
    std::string key;
    in >> key;
    if (key == "ink") {
      std::string name;
      int code = 0;
      in >> name >> code;
      // Inks fill the rows in file order; the code is read only to step past it. A file value of
      // 51 becomes 0.2.
      for (double& c : model.pass[static_cast<size_t>(ink)]) {
        in >> c;
        c /= 255;
      }
      ++ink;
    } else if (key == "matte-black") {
      for (double& c : model.matteBlack) {
        in >> c;
        c /= 255;
      }
    } else if (key == "dot-cover") {
      in >> model.dotCover[0] >> model.dotCover[1] >> model.dotCover[2];
    } else if (key == "ink-limit") {
      in >> model.inkLimit;
    }
  }
  EXPECT_EQ(ink, 8);
  return model;
}

}  // namespace korvane::imgdata_test
