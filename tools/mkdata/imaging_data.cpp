// The imaging data blocks: "VpTh\" for gray and CMYK pages, "VpTh2\" for RGB pages, once under the
// photo black name and once under the matte black name of string table 5000. Block numbers:
//   0          selection table: which blocks serve a screen, media, mode and resolution
//   100        the gray halftone's block list (its matrices by resolution ratio)
//   601-604    gray halftone matrices: equal resolutions, twice, four times as fine across, twice down
//   701-704    colour halftone matrices: equal, twice as fine down, twice and four times across
//   801, 802   colour dot sizes of the 2-bit and the 1-bit modes
//   811, 812   gray dot sizes of the 2-bit and the 1-bit modes
//   1000       colour table: CMYK in "VpTh\", RGB in "VpTh2\"
//   2000       gray table
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "base/byte_writer.h"
#include "frame_sources.h"
#include "imaging_blocks.h"
#include "pack_encoder.h"
#include "platform/file.h"

namespace korvane::mkdata::imgdata {
namespace {

constexpr int kBlockList = 100;
constexpr int kGrayMatrixBase = 600;
constexpr int kColourMatrixBase = 700;
constexpr int kColourDots2 = 801, kColourDots1 = 802, kGrayDots2 = 811, kGrayDots1 = 812;
constexpr int kColourTable = 1000, kGrayTable = 2000;
constexpr size_t kPackFrom = 1024;  // smaller blocks are not worth packing
constexpr int kScreenSide = 128;
constexpr uint16_t kListEnd = 0xFFFF;

// The document types of the table's list, by name: CMYK pages match index 4, gray pages the
// default line (index 0), RGB pages 0, 4, 5 and 6 by the job's rendering intent.
constexpr int kCmykDocument = 4;
constexpr int kRgbDocuments[] = {0, 4, 5, 6};
constexpr int kGrayDocument = 0;

bool DataFault(const std::string& why) {
  std::fprintf(stderr, "korvane-mkdata: imaging data: %s\n", why.c_str());
  return false;
}

// String `number` of a string-table source ("4,"K0000000.bin"").
std::optional<std::string> TableString(const std::string& text, int number) {
  for (const std::string& line : Lines(text)) {
    const std::vector<std::string> fields = Fields(line);
    if (fields.size() == 2 && Number(fields[0]) == number) return fields[1];
  }
  return std::nullopt;
}

// The block number written over the digits before the four-character extension.
std::string BlockName(std::string name, int number) {
  if (number == 0) return name;
  const std::string digits = std::to_string(number);
  name.replace(name.size() - 4 - digits.size(), digits.size(), digits);
  return name;
}

struct Folder {
  std::map<int, Block> blocks;
};

std::string SelectionTable(const MediaSource& media, bool rgb) {
  int lowest = media.media.front().code;
  int highest = lowest;
  for (const Media& m : media.media) {
    lowest = std::min(lowest, m.code);
    highest = std::max(highest, m.code);
  }
  std::string text = "//510\n// Blocks of the default imaging data for ";
  text += rgb ? "RGB pages\n" : "gray and CMYK pages\n";
  text += "lut c1 c2 cg corr cSMB-ID mSMB-ID ht screen media h v doc mode OUT_BIT\n";
  auto row = [&](int lut, const Media& m, const Mode& mode, int document) {
    const bool oneBit = mode.bits == 1;
    char line[160];
    std::snprintf(line, sizeof line, "%d -1 -1 -1 0 %d %d %d ED M%d %d %d D%d %d %d 0 0 0 0 0 0 0 0 0 0 0\n",
                  lut, oneBit ? kColourDots1 : kColourDots2, oneBit ? kGrayDots1 : kGrayDots2, kBlockList,
                  m.code, mode.horizontal, mode.vertical, document, mode.number, mode.bits);
    text += line;
  };
  for (const Media& m : media.media) {
    for (const Mode& mode : media.modes) {
      if (rgb) {
        for (const int document : kRgbDocuments) row(kColourTable, m, mode, document);
      } else {
        row(kColourTable, m, mode, kCmykDocument);
        row(kGrayTable, m, mode, kGrayDocument);
      }
    }
  }
  // The media list counts from its first code; codes the printer lacks hold a placeholder.
  text += "//\nNone ED\n" + std::to_string(lowest);
  std::map<int, bool> known;
  for (const Media& m : media.media) known[m.code] = true;
  for (int code = lowest; code <= highest; ++code)
    text += known.count(code) ? " M" + std::to_string(code) : " -";
  text += "\nD0 D1 D2 D3 D4 D5 D6\nD0\n0\n";
  return text;
}

Block BlockList() {
  ByteWriter out;
  // Entry 0 would name the four-plane dither's grid, which these pages never use.
  for (int entry = 0; entry <= 4; ++entry)
    out.LE16(static_cast<uint16_t>(kGrayMatrixBase + (entry == 0 ? 1 : entry)));
  out.LE16(kListEnd);
  return out.Take();
}

struct Screens {
  std::map<int, Block> gray, colour;
};

Screens MakeScreens() {
  // Block 1 to 4 of each kind and the pitch across relative to the pitch down it serves.
  struct Shape {
    int gray, colour;
    double across;
  };
  static constexpr Shape kShapes[] = {{1, 1, 1.0}, {4, 4, 2.0}, {2, 2, 0.5}, {3, 3, 0.25}};
  Screens screens;
  for (const Shape& s : kShapes) {
    const std::vector<int32_t> flat = BlueNoiseRanks(kScreenSide, kScreenSide, {s.across}, 0);
    screens.gray[kGrayMatrixBase + s.gray] = GrayMatrixBlock(flat, kScreenSide, kScreenSide);
    // The colour halftone moves each horizontal repeat of its matrix two rows down.
    const std::vector<int32_t> shifted = BlueNoiseRanks(kScreenSide, kScreenSide, {s.across}, 2);
    screens.colour[kColourMatrixBase + s.colour] = ColourMatrixBlock(shifted, kScreenSide, kScreenSide);
  }
  return screens;
}

bool WriteFolder(const DataContext& context, const std::string& folder, const std::string& name,
                 const std::map<int, Block>& blocks) {
  for (const auto& [number, content] : blocks) {
    // The selection table stays readable text.
    const bool pack = number != 0 && content.size() >= kPackFrom;
    const Block bytes = pack ? imaging::PackBlock(content) : content;
    if (!WriteResource(context.printer, folder + BlockName(name, number), bytes)) {
      return DataFault("cannot write " + folder + BlockName(name, number));
    }
  }
  return true;
}

Block Text(const std::string& text) {
  return Block(text.begin(), text.end());
}

bool WriteImagingData(const DataContext& context) {
  const auto model = ReadInkModel(context);
  const auto media = ReadMedia(context);
  const auto strings = ReadText(platform::JoinPath(context.source, "strings/STR05000.txt"));
  if (!model || !media || media->media.empty()) return false;
  if (!strings) return DataFault("data/strings/STR05000.txt is missing");
  const auto photoName = TableString(*strings, 4);
  const auto matteName = TableString(*strings, 9);
  if (!photoName || !matteName || photoName->size() < 8 || matteName->size() < 8) {
    return DataFault("string table 5000 names no imaging blocks in strings 4 and 9");
  }

  const Screens screens = MakeScreens();
  const Block colourDots2 = DotSizeBlock(TwoBitDotSizes(*model), *model);
  const Block colourDots1 = DotSizeBlock(OneBitDotSizes(*model), *model);
  const std::string cmykSelection = SelectionTable(*media, false);
  const std::string rgbSelection = SelectionTable(*media, true);

  for (const bool matte : {false, true}) {
    InkSolver solver;
    if (!solver.Build(*model, matte)) return false;
    Folder pages;  // "VpTh\": gray and CMYK pages
    pages.blocks[0] = Text(cmykSelection);
    pages.blocks[kBlockList] = BlockList();
    for (const auto& [number, block] : screens.gray) pages.blocks[number] = block;
    for (const auto& [number, block] : screens.colour) pages.blocks[number] = block;
    pages.blocks[kColourDots2] = pages.blocks[kGrayDots2] = colourDots2;
    pages.blocks[kColourDots1] = pages.blocks[kGrayDots1] = colourDots1;
    pages.blocks[kColourTable] = CmykTable(solver);
    pages.blocks[kGrayTable] = GrayTable(solver);

    Folder rgb;  // "VpTh2\": RGB pages
    rgb.blocks[0] = Text(rgbSelection);
    rgb.blocks[kBlockList] = BlockList();  // asked for first, though the colour halftone reads none
    for (const auto& [number, block] : screens.colour) rgb.blocks[number] = block;
    rgb.blocks[kColourDots2] = colourDots2;
    rgb.blocks[kColourDots1] = colourDots1;
    rgb.blocks[kColourTable] = RgbTable(solver);

    const std::string& name = matte ? *matteName : *photoName;
    if (!WriteFolder(context, "VpTh\\", name, pages.blocks) ||
        !WriteFolder(context, "VpTh2\\", name, rgb.blocks)) {
      return false;
    }
  }
  return true;
}

const RegisterWriter kImagingData("imaging-data", &WriteImagingData);

}  // namespace

Block DotSizeBlock(const DotSizes& sizes, const InkModel& model) {
  constexpr int kSampleBits = 16;
  constexpr int kShift = 4;  // four fraction bits: 4080 is a full dot
  const size_t weights = 36 + size_t{3} * kDotPoints * kSampleBits / 8;
  ByteWriter out;
  out.LE32(static_cast<uint32_t>(weights + 6));
  out.LE32(0xDCF769FB);  // the curve block tag
  out.LE32(3);           // one curve shared by every ink
  out.LE32(0);
  out.LE16(3);  // small, medium, large
  out.LE16(kDotPoints);
  out.LE16(kSampleBits);
  out.LE16(kShift);
  out.LE16(0);  // amounts, not cumulative and not rescaled
  out.Fill(0, 6);
  for (const auto& level : sizes) {
    for (const int32_t amount : level) out.LE16(static_cast<uint16_t>(amount));
  }
  out.Fill(0, weights - out.bytes().size());
  // The ink of one dot of each size, in hundredths of a large dot, for the printer calibration.
  for (const double cover : model.dotCover) out.LE16(static_cast<uint16_t>(std::lround(cover * 100)));
  return out.Take();
}

}  // namespace korvane::mkdata::imgdata
