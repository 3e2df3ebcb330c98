/*
 * Runs print jobs through the loaded module and collects what arrives in its port file. The
 * constructor starts the module once, and each Print then goes through job start, page settings,
 * bands and job end in that order. The engine record inside host_ ties the steps together: Print
 * sets the spool request there and passes the record to setPageDevice, and RenderPage afterwards
 * reads the page size, line stride and band height from it.
 */
#include "module_job.h"

#include <algorithm>

#include "platform/file.h"

namespace korvane::testing {
using test_support::EntryList;

// The module is given the private folder's path, so folder_ has to be declared before module_. A
// failure is only recorded, and Print does not look at it, so callers check ok() first.
ModuleJobs::ModuleJobs()
    : module_(folder_.ok() ? folder_.path() : "", KORVANE_REAL_MODULE_PATH, KORVANE_BINARY_DIR "/resources") {
  if (!module_.ok()) {
    error_ = module_.error();
    return;
  }
  status = module_.status;
  const int32_t answer = module_.Start(host_);
  started_ = answer == 0;
  if (!started_) error_ = "the module does not start: " + std::to_string(answer);
}

ModuleJobs::~ModuleJobs() {
  if (started_) module_.end();
}

JobResult ModuleJobs::Print(const JobSpec& job) {
  JobResult result;
  platform::RemoveFile(module_.port());  // the port appends
  // Both spool kinds raise spoolRequest below, but only kind 2 also sets the flag here.
  PPAJobInfo info{0, job.spool == 2 ? KORVANE_SPOOL_ONLY : 0, 0};
  module_.jobStart(&info);
  EngineRecord& engine = host_.description.engine;
  engine.spoolRequest = job.spool != 0 ? 1 : 0;
  // The settings are built afresh and sent twice, with mode 0 and then mode 1.
  for (int mode = 0; mode < 2; ++mode) {
    EntryList list;
    list.Pair("PageSize", static_cast<float>(job.width), static_cast<float>(job.height));
    const auto dpi = static_cast<float>(job.resolution);
    list.Pair("HWResolution", dpi, dpi);
    list.Name("ProcessColorModel", job.colours == Colours::kRgb ? "DeviceRGB" : "DeviceGray");
    const std::string r = std::to_string(job.resolution);
    list.Name("MediaType", module_.medium() + "_" + r + "x" + r);
    list.Integer("NumCopies", job.copies);
    list.Bool("OutputPage", true);
    host_.description.setPageDevice(&engine, list.Head(), mode, 0, host_.privateHandle);
  }
  result.answer = RenderPage(job);
  // The job is ended even when a band was refused, but the earlier answer wins: -1 from the page
  // stays -1 whatever jobEnd returns.
  const int32_t end = module_.jobEnd(host_.privateHandle);
  if (result.answer == 0) result.answer = end;
  // Read after the job end, so bytes sent while ending are included. If the file cannot be read,
  // port stays empty.
  if (auto bytes = platform::ReadWholeFile(module_.port())) result.port = std::move(*bytes);
  return result;
}

// A diagonal ramp, so that every inked line differs and every level of the screen is reached.
int32_t ModuleJobs::RenderPage(const JobSpec& job) {
  EngineRecord& engine = host_.description.engine;
  const int32_t width = engine.pixelWidth, height = engine.pixelHeight, stride = engine.byteWidth;
  const int32_t bandHeight = engine.bandHeight > 0 ? engine.bandHeight : 64;
  if (width <= 0 || height <= 0 || stride <= 0) return -1;
  const int32_t inked = job.inkedLines > 0 ? std::min(job.inkedLines, height) : height;
  const bool gray = job.colours == Colours::kGray;
  // Paper is zero in gray, full in RGB.
  const uint8_t paper = job.colours == Colours::kRgb ? 255 : 0;
  Bytes band(static_cast<size_t>(stride) * static_cast<size_t>(bandHeight));
  for (int32_t first = 0; first < height; first += bandHeight) {
    // The last band may be shorter: 150 lines in bands of 64 go out as 64, 64 and 22.
    const int32_t lines = std::min(bandHeight, height - first);
    std::fill(band.begin(), band.end(), paper);
    for (int32_t l = 0; l < lines && first + l < inked; ++l) {
      uint8_t* row = band.data() + static_cast<size_t>(l) * static_cast<size_t>(stride);
      for (int32_t x = 0; x < width; ++x) {
        // The line number counts from the top of the page, so the picture does not depend on the
        // band height. The level wraps at 256: x plus line = 86 gives 258, stored as 2.
        const auto level = static_cast<uint8_t>((x + first + l) * 3);
        if (gray) {
          row[x] = level;
        } else {
          // Blue, green, red and an unused byte.
          row[4 * x] = level;
          row[4 * x + 1] = static_cast<uint8_t>(255 - level);
          row[4 * x + 2] = static_cast<uint8_t>(level / 2 + 64);
        }
      }
    }
    RipBandRecord record{};
    record.data = band.data();
    // Covers only the lines of this band, though the buffer always has room for a full one.
    record.size = lines * stride;
    record.firstLine = first;
    record.lineCount = lines;
    record.copies = job.copies;
    if (gray) {
      record.colourName = const_cast<char*>("Gray");
      record.lastSeparation = 1;
    }
    if (int32_t r = host_.description.renderMain(&engine, &record, nullptr, host_.privateHandle); r != 0)
      return r;
  }
  return 0;
}

std::vector<std::string> ModuleJobs::Leftovers() const {
  std::vector<std::string> left;
  for (const std::string& name : platform::ListDirectory(module_.folder())) {
    if (name.rfind("registry", 0) != 0 && name != "port.prn") left.push_back(name);
  }
  return left;
}

}  // namespace korvane::testing
