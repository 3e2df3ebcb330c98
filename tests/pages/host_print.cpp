/*
 * Runs one-page jobs through the loaded module and hands the test whatever reached its port. Print
 * starts the module if needed, settles the page description held in host_, and then SendBands
 * draws the raster from that description and passes it to renderMain band by band. A page with
 * separations repeats the band pass for each of them inside one job. The started module is kept
 * between jobs until End or the destructor.
 */
#include "host_print.h"

#include <algorithm>

#include "platform/file.h"

namespace korvane::testing {

// folder_ is declared before module_, so it is built first and destroyed last; a folder that could
// not be made passes an empty path.
HostPrinter::HostPrinter()
    : module_(folder_.ok() ? folder_.path() : "", KORVANE_REAL_MODULE_PATH, KORVANE_BINARY_DIR "/resources") {
  // Without a reply file there is no printer to ask for status.
  env_.Unset("KORVANE_STATUS_REPLY");
}

HostPrinter::~HostPrinter() {
  End();
}

bool HostPrinter::SetStatusReply(const Bytes& reply) {
  const std::string path = module_.folder() + "/status-reply";
  // The file is written before the variable names it, so a failed write leaves the earlier setting
  // in force.
  if (!platform::WriteFileAtomically(path, reply)) return false;
  env_.Set("KORVANE_STATUS_REPLY", path);
  return true;
}

bool HostPrinter::Start() {
  if (!module_.ok() || started_) return started_;
  const int32_t answer = module_.Start(host_);
  started_ = answer == 0;
  if (!started_) error_ = "the module does not start: " + std::to_string(answer);
  return started_;
}

void HostPrinter::End() {
  if (started_) module_.end();
  // Clearing the flag keeps the destructor from ending the module a second time and lets Start run
  // again.
  started_ = false;
}

HostResult HostPrinter::Print(const HostPage& page) {
  HostResult result;
  if (!Start()) {
    result.answer = -1;
    return result;
  }
  platform::RemoveFile(module_.port());  // the port appends
  PPAJobInfo info{0, 0, 0};
  module_.jobStart(&info);
  EngineRecord& engine = host_.description.engine;
  for (int mode = 0; mode < 2; ++mode) {
    test_support::EntryList list;
    list.Pair("PageSize", page.width, page.height);
    const auto dpi = static_cast<float>(page.resolution);
    list.Pair("HWResolution", dpi, dpi);
    list.Name("ProcessColorModel", page.colourModel);
    const std::string r = std::to_string(page.resolution);
    // The medium carries the resolution: 720 gives the medium's name followed by "_720x720".
    list.Name("MediaType", module_.medium() + "_" + r + "x" + r);
    list.Bool("OutputPage", true);
    if (page.entries) page.entries(list);
    host_.description.setPageDevice(&engine, list.Head(), mode, 0, host_.privateHandle);
  }
  // Copied before any band is sent, so the result shows the description as the negotiation left
  // it.
  result.engine = engine;
  if (page.separations.empty()) {
    result.answer = SendBands(page, page.image, nullptr, false);
  } else {
    for (size_t i = 0; i < page.separations.size() && result.answer == 0; ++i) {
      const HostSeparation& s = page.separations[i];
      result.answer = SendBands(page, s.image, s.name.c_str(), i + 1 == page.separations.size());
      auto sent = platform::ReadWholeFile(module_.port());
      // Each entry holds the port's whole content so far, not just this separation's share; an
      // unreadable port counts as empty.
      result.afterSeparation.push_back(sent ? *sent : Bytes{});
    }
  }
  // The job is ended even after a refused band, but the earlier answer is the one kept.
  const int32_t end = module_.jobEnd(host_.privateHandle);
  if (result.answer == 0) result.answer = end;
  if (auto bytes = platform::ReadWholeFile(module_.port())) result.port = std::move(*bytes);
  result.job = inspect::ReadJob(result.port);
  return result;
}

// The raster from top to bottom in bands. Each raster pixel takes the image pixel under it, or the
// one at the other end of its line when the page is mirrored, and its inverse when the page is a
// negative; the row padding past the pixel width is paper.
int32_t HostPrinter::SendBands(const HostPage& page, const HostImage& image, const char* name, bool last) {
  EngineRecord& engine = host_.description.engine;
  const int32_t width = engine.pixelWidth, height = engine.pixelHeight, stride = engine.byteWidth;
  const int32_t bandHeight = page.bandHeight > 0     ? page.bandHeight
                             : engine.bandHeight > 0 ? engine.bandHeight
                                                     : 64;
  if (width <= 0 || height <= 0 || stride <= 0) return -1;
  // Gray pixels are one byte, 0 paper; RGB pixels blue, green, red and an unused byte, 255 paper.
  // The host draws no CMYK image: such a page is paper, 0.
  const int model = engine.colorModel;
  const bool mirrored = engine.mirrored != 0, negative = engine.invert != 0;
  Bytes band(static_cast<size_t>(stride) * static_cast<size_t>(bandHeight));
  std::string colourName = name ? name : "";
  for (int32_t first = 0; first < height; first += bandHeight) {
    const int32_t lines = std::min(bandHeight, height - first);
    // The buffer serves every band, so it is reset to paper first; the row padding is not written
    // again and stays so, even in a negative.
    std::fill(band.begin(), band.end(), model == 2 ? uint8_t{255} : uint8_t{0});
    for (int32_t l = 0; l < lines; ++l) {
      uint8_t* row = band.data() + static_cast<size_t>(l) * static_cast<size_t>(stride);
      const int32_t y = first + l;
      for (int32_t x = 0; x < width; ++x) {
        // At width 1301, a mirrored x of 0 reads image column 1300; a narrower image has nothing
        // there, which gives paper.
        const int32_t from = mirrored ? width - 1 - x : x;
        const uint8_t* p = from < image.width && y < image.height ? image.At(from, y) : nullptr;
        if (model == 2) {
          for (int c = 0; c < 3; ++c) {
            const uint8_t v = p && image.channels == 3 ? p[c] : 255;
            // Red (c = 0) lands in byte 2 and blue (c = 2) in byte 0.
            row[4 * x + 2 - c] = negative ? static_cast<uint8_t>(255 - v) : v;
          }
          row[4 * x + 3] = 0;
        } else if (model == 0) {
          const uint8_t v = p ? p[0] : 0;
          row[x] = negative ? static_cast<uint8_t>(255 - v) : v;
        } else if (negative) {
          for (int c = 0; c < 4; ++c) row[4 * x + c] = 255;
        }
      }
    }
    RipBandRecord record{};
    record.data = band.data();
    // The last band may be short: 130 lines in bands of 64 go as 64, 64 and 2.
    record.size = lines * stride;
    record.firstLine = first;
    record.lineCount = lines;
    record.copies = 1;
    record.colourName = name ? colourName.data() : nullptr;
    // Set on every band of the last separation, not only its final one.
    record.lastSeparation = last ? 1 : 0;
    if (int32_t r = host_.description.renderMain(&engine, &record, nullptr, host_.privateHandle); r != 0)
      return r;
  }
  return 0;
}

// The two coordinates are found separately: dots at (5, 2) and (3, 7) give {3, 2}, where there may
// be no dot.
Origin FirstDot(const inspect::Page& page, int ink) {
  const inspect::DotPlane& plane = page.inks[static_cast<size_t>(ink)];
  Origin o{-1, -1};
  for (int32_t y = 0; y < plane.height(); ++y) {
    for (int32_t x = 0; x < plane.width(); ++x) {
      if (plane.Get(x, y) == 0) continue;
      if (o.y < 0) o.y = y;
      if (o.x < 0 || x < o.x) o.x = x;
      break;
    }
  }
  return o;
}

}  // namespace korvane::testing
