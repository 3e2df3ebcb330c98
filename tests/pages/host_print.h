// A print server inside the test: the built module, started on the default resource folder with a
// registry, a port and a printer of the test's own, prints pages that a test describes pixel by
// pixel. The host renders each page as the module's page description asks, as a print server
// does: turned over side to side when it says mirrored, as a negative when it says inverted, and
// in the separations the test names.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "inspect.h"
#include "korvane/korvane.h"
#include "support/environment.h"
#include "support/loaded_module.h"
#include "support/page_device_list.h"
#include "support/temp_folder.h"

namespace korvane::testing {

using Bytes = std::vector<uint8_t>;

// A page image in the band's own terms, from the raster's top left corner: gray one byte a pixel,
// 0 paper and 255 black; RGB three bytes a pixel (red, green, blue), 255 paper. What the image
// does not cover is paper, and so is every pixel of a CMYK page: the host draws no CMYK image.
struct HostImage {
  int width = 0, height = 0, channels = 1;
  std::vector<uint8_t> samples;
  HostImage() = default;
  HostImage(int w, int h, int c, uint8_t fill) : width(w), height(h), channels(c) {
    samples.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(c), fill);
  }
  uint8_t* At(int x, int y) {
    return samples.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) *
                                static_cast<size_t>(channels);
  }
  const uint8_t* At(int x, int y) const { return const_cast<HostImage*>(this)->At(x, y); }
};

// One separation of a page: its colour name and what it carries.
struct HostSeparation {
  std::string name;
  HostImage image;
};

struct HostPage {
  float width = 72, height = 72;  // points
  int resolution = 720;           // dots per inch both ways; also the media type's mode
  const char* colourModel = "DeviceGray";
  // Entries added to both calls of the negotiation, after the page's own.
  std::function<void(test_support::EntryList&)> entries;
  // A composite page, or, when separations are named, the page sent as those in order.
  HostImage image;
  std::vector<HostSeparation> separations;
  int bandHeight = 0;  // 0: the module's own
};

struct HostResult {
  int32_t answer = 0;                  // the first band or job-end answer that was not 0
  Bytes port;                          // what reached the printer
  std::vector<Bytes> afterSeparation;  // what had reached it when each separation was sent
  EngineRecord engine{};               // the page description after the negotiation
  inspect::Job job;                    // the port's bytes as the printer reads them
  bool printed() const { return answer == 0 && !job.error && job.pages.size() == 1; }
};

class HostPrinter {
 public:
  // Prepares the folder, registry and port and loads the module; ok() tells whether that worked.
  HostPrinter();
  ~HostPrinter();
  HostPrinter(const HostPrinter&) = delete;
  HostPrinter& operator=(const HostPrinter&) = delete;

  bool ok() const { return module_.ok(); }
  const std::string& error() const { return error_.empty() ? module_.error() : error_; }
  const std::string& folder() const { return module_.folder(); }

  // The printer answers status with this reply from now on (read at the module's start and at
  // every job start).
  bool SetStatusReply(const Bytes& reply);
  // Starts the module; later jobs run on this start until End.
  bool Start();
  void End();
  // One job of one page: job start, negotiation, bands, job end.
  HostResult Print(const HostPage& page);

 private:
  int32_t SendBands(const HostPage& page, const HostImage& image, const char* name, bool last);

  test_support::TempFolder folder_{"korvane-host-print"};
  test_support::ScopedEnvironment env_;
  test_support::LoadedModule module_;
  PPAInterface host_{};
  std::string error_;
  bool started_ = false;
};

// The place of a page's first pixel on the printed page, found where the plain page's dots begin.
struct Origin {
  int32_t x = 0, y = 0;
};

// The leftmost column and the top line that hold a dot of this ink; {-1, -1} for none.
Origin FirstDot(const inspect::Page& page, int ink);

}  // namespace korvane::testing
