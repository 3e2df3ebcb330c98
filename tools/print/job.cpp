#include "job.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "colour_match.h"

namespace korvane::print {
namespace {

// What the module's answers mean to someone printing.
std::string Explain(int32_t code, const JobRequest& request) {
  switch (code) {
    case KORVANE_ERR_HALFTONE_START:
      return "the halftone engines could not start; the resources lack imaging data";
    case KORVANE_ERR_WEAVE_START:
      return "the weave engine could not start; the resources lack weave data for this media and mode";
    case KORVANE_ERR_HALFTONE_LINES:
      return "the halftone engine refused a line";
    case KORVANE_ERR_WEAVE_LINES:
      return "the weave engine refused a line";
    default:
      if (code < -3000 && code > -3300) {
        return request.outputIsPipe ? "the output pipe was closed before the job was written"
                                    : "the printer port failed";
      }
      return "the module failed";
  }
}

std::string WithCode(const std::string& why, int32_t code) {
  return why + " (code " + std::to_string(code) + ")";
}

// The job from myPPAjobstart to myPPAjobend. Cancelling must reach the module while it is busy, so
// a watcher calls myPPAstatus from the side; the guard ends the job and stops the watcher on every
// way out, an exception's included.
class JobGuard {
 public:
  JobGuard(Host& host, const JobRequest& request, const std::atomic<bool>& interrupted) : host_(host) {
    PPAJobInfo job{0, request.spool == 2 ? KORVANE_SPOOL_ONLY : 0, request.preview};
    host_.exports().jobStart(&job);
    try {
      watcher_ = std::make_unique<CancelWatcher>(host_.exports(), interrupted);
    } catch (...) {
      host_.exports().jobEnd(host_.handle());
      throw;
    }
  }
  ~JobGuard() { End(); }
  JobGuard(const JobGuard&) = delete;
  JobGuard& operator=(const JobGuard&) = delete;

  // Ends the job once; the module's answer to its end. A cancel still reaches the job's end.
  int32_t End() {
    if (!ended_) {
      ended_ = true;
      answer_ = host_.exports().jobEnd(host_.handle());
      watcher_->Stop();
    }
    return answer_;
  }

 private:
  Host& host_;
  std::unique_ptr<CancelWatcher> watcher_;
  bool ended_ = false;
  int32_t answer_ = 0;
};

struct Progress {
  bool terminal = ::isatty(2) != 0;
  void Show(const Exports& ex, int page, bool cancelled) {
    if (!terminal) return;
    StatusRecord status{};
    // Every status call stores its cancel value: a cancelled run keeps saying so.
    ex.status(&status, cancelled ? 1 : 0, nullptr);
    std::fprintf(stderr, "\rpage %d: %3d%%", page, status.progress);
  }
  void Done() {
    if (terminal) std::fprintf(stderr, "\n");
  }
};

// The job's settings, as external commands, and whether it may spool.
void SendJobCommands(Host& host, const JobRequest& request) {
  RipDescription& d = host.interface().description;
  for (const std::string& text : request.commands) {
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    d.externalCommand(&host.engine(), buffer.data(), static_cast<int32_t>(text.size()), nullptr, nullptr,
                      host.handle());
  }
  host.engine().spoolRequest = request.spool != 0 ? 1 : 0;
}

// The module's colour models: 0 gray, 2 RGB, 3 CMYK.
int ColourModel(PixelKind kind) {
  return kind == PixelKind::kGray ? 0 : kind == PixelKind::kRgb ? 2 : 3;
}

// Inquires and then sets the page's device; empty, or why the printer refuses it.
std::string NegotiatePage(Host& host, const JobRequest& request, const PageSource& source, int colorModel) {
  static const char* const kModels[] = {"DeviceGray", "", "DeviceRGB", "DeviceCMYK"};
  const auto size = source.size();
  for (int mode = 0; mode < 2; ++mode) {
    PageDevice device;
    device.Pair("PageSize", size ? size->width : request.paperW, size ? size->height : request.paperH);
    device.Pair("HWResolution", std::min(request.modeH, 720.0f), std::min(request.modeV, 720.0f));
    device.Name("ProcessColorModel", kModels[colorModel]);
    if (!request.mediaType.empty()) device.Name("MediaType", request.mediaType);
    device.Integer("NumCopies", request.copies);
    device.Bool("OutputPage", true);
    PageDeviceEntry* list = device.List();
    host.interface().description.setPageDevice(&host.engine(), list, mode, 0, host.handle());
    for (PageDeviceEntry* e = list; mode == 0 && e; e = e->next) {
      if (e->accepted == 0) return std::string("the printer does not accept the ") + e->key + " of this job";
    }
  }
  const EngineRecord& engine = host.engine();
  if (engine.pixelWidth <= 0 || engine.pixelHeight <= 0 || engine.byteWidth <= 0) {
    return "the page has no printable area";
  }
  return {};
}

// Band rows in the module's polarity: gray 0 is paper and 255 black; RGB pixels are blue, green, red
// and an unused byte; CMYK pixels black, yellow, magenta, cyan.
template <size_t Channels>
void FillPixels(const uint8_t* p, size_t channels, int colorModel, uint8_t* out, int n) {
  // A constant step lets the compiler take several pixels at a time; 0 stands for any other.
  const size_t step = Channels != 0 ? Channels : channels;
  if (colorModel == 0) {
    for (int x = 0; x < n; ++x, p += step) out[x] = static_cast<uint8_t>(255 - p[0]);
  } else if (colorModel == 2) {
    // Three bytes reversed are a little-endian word's low three, byte-swapped and moved down; the
    // last pixel would read a byte past its row, so it goes byte by byte.
    int x = 0;
    if constexpr (std::endian::native == std::endian::little) {
      for (; x + 1 < n; ++x, p += step, out += 4) {
        uint32_t word;
        std::memcpy(&word, p, sizeof word);
        word = __builtin_bswap32(word) >> 8;
        std::memcpy(out, &word, sizeof word);
      }
    }
    for (; x < n; ++x, p += step, out += 4) {
      out[0] = p[2];
      out[1] = p[1];
      out[2] = p[0];
      out[3] = 0;
    }
  } else {
    for (int x = 0; x < n; ++x, p += step, out += 4) {
      out[0] = p[3];
      out[1] = p[2];
      out[2] = p[1];
      out[3] = p[0];
    }
  }
}

// The pixels of one image row; answers how many it filled.
int FillBandRow(const PageImage& image, const std::vector<uint8_t>& row, int colorModel, uint8_t* out,
                int32_t pixelWidth) {
  const int n = std::min(image.width(), pixelWidth);
  const auto channels = static_cast<size_t>(image.channels());
  switch (channels) {
    case 1:
      FillPixels<1>(row.data(), channels, colorModel, out, n);
      break;
    case 3:
      FillPixels<3>(row.data(), channels, colorModel, out, n);
      break;
    case 4:
      FillPixels<4>(row.data(), channels, colorModel, out, n);
      break;
    default:
      FillPixels<0>(row.data(), channels, colorModel, out, n);
  }
  return std::max(n, 0);
}

// Paper from pixel `from` to the end of the line, the padding included; an RGB pixel's unused byte
// is 0.
void FillPaper(uint8_t* line, int32_t from, int32_t width, int32_t stride, int colorModel) {
  const int32_t bytesPerPixel = colorModel == 0 ? 1 : 4;
  const int64_t start = std::min<int64_t>(int64_t{from} * bytesPerPixel, stride);
  std::fill(line + start, line + stride, colorModel == 2 ? 255 : 0);
  if (colorModel == 2) {
    for (int32_t x = from; x < width; ++x) line[4 * x + 3] = 0;
  }
}

struct BandsSent {
  int32_t answer = 0;  // the module's first failure, or 0
  bool imageEnded = false;
};

// The page top to bottom in bands of the module's height; what the image does not cover is paper.
BandsSent SendBands(Host& host, const JobRequest& request, PageImage& image, int colorModel, int page,
                    Progress& progress, const std::atomic<bool>& interrupted) {
  const EngineRecord& engine = host.engine();
  const int32_t width = engine.pixelWidth, height = engine.pixelHeight, stride = engine.byteWidth;
  const int32_t bandHeight = request.bandHeight > 0  ? request.bandHeight
                             : engine.bandHeight > 0 ? engine.bandHeight
                                                     : 64;
  // Paper is 255 in an RGB band and 0 in gray and CMYK bands.
  std::vector<uint8_t> band(static_cast<size_t>(stride) * static_cast<size_t>(bandHeight));
  std::vector<uint8_t> row;
  BandsSent sent;
  for (int32_t first = 0; first < height && sent.answer == 0; first += bandHeight) {
    const int32_t lines = std::min(bandHeight, height - first);
    // Each line is written whole: the image's pixels, then paper to its end.
    for (int32_t l = 0; l < lines; ++l) {
      uint8_t* line = band.data() + static_cast<size_t>(l) * static_cast<size_t>(stride);
      int32_t filled = 0;
      if (!sent.imageEnded && first + l < image.height()) {
        if (image.NextRow(row)) {
          filled = FillBandRow(image, row, colorModel, line, width);
        } else {
          sent.imageEnded = true;
        }
      }
      FillPaper(line, filled, width, stride, colorModel);
    }
    // A page whose source failed sends nothing more: the job ends with the printer's abort.
    if (sent.imageEnded && !image.Failure().empty()) break;
    RipBandRecord record{};
    record.data = band.data();
    record.size = lines * stride;
    record.firstLine = first;
    record.lineCount = lines;
    record.copies = request.copies;
    // A gray page is one separation, named so that a preview takes its bytes as gray.
    if (colorModel == 0) {
      record.colourName = const_cast<char*>("Gray");
      record.lastSeparation = 1;
    }
    sent.answer = host.interface().description.renderMain(&host.engine(), &record, nullptr, host.handle());
    progress.Show(host.exports(), page, interrupted);
  }
  return sent;
}

// One page: its device, its pixels and its bands. Empty, or why it did not print.
std::string PrintPage(Host& host, const JobRequest& request, PageSource& source, int page, Progress& progress,
                      const std::atomic<bool>& interrupted, int32_t& answer) {
  // Matched colours come back as the medium's inks.
  const PixelKind kind =
      request.match && source.kind() != PixelKind::kGray ? PixelKind::kCmyk : source.kind();
  const int colorModel = ColourModel(kind);
  if (std::string refused = NegotiatePage(host, request, source, colorModel); !refused.empty())
    return refused;
  const JobTrailerRecord* trailer = host.handle() ? host.handle()->trailer : nullptr;
  const std::string snippet = request.trailer && trailer && trailer->text ? trailer->text : "";
  std::string error;
  auto image = source.Open(host.engine(), snippet, error);
  if (image && request.match) image = MatchColours(std::move(image), host.engine(), host.handle(), error);
  if (!image) return error;
  if (const std::string notice = source.Notice(); !notice.empty()) {
    std::fprintf(stderr, "korvane-print: %s.\n", notice.c_str());
  }
  const BandsSent sent = SendBands(host, request, *image, colorModel, page, progress, interrupted);
  answer = sent.answer;
  if (sent.imageEnded) {
    if (std::string why = image->Failure(); !why.empty()) return why;
    std::fprintf(stderr, "korvane-print: page %d ends early; the rest is paper.\n", page);
  }
  return {};
}

}  // namespace

CancelWatcher::CancelWatcher(const Exports& exports, const std::atomic<bool>& interrupted) {
  thread_ = std::thread([this, &exports, &interrupted] {
    while (!done_) {
      if (interrupted) {
        exports.status(nullptr, 1, nullptr);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
}

void CancelWatcher::Stop() {
  done_ = true;
  if (thread_.joinable()) thread_.join();
}

std::string PrintJob(Host& host, const JobRequest& request, std::vector<std::unique_ptr<PageSource>>& pages,
                     const std::atomic<bool>& interrupted) {
  JobGuard job(host, request, interrupted);
  SendJobCommands(host, request);
  Progress progress;
  int32_t answer = 0;
  std::string failure;
  for (size_t index = 0; index < pages.size() && answer == 0 && failure.empty() && !interrupted; ++index) {
    failure =
        PrintPage(host, request, *pages[index], static_cast<int>(index) + 1, progress, interrupted, answer);
  }
  const int32_t end = job.End();
  progress.Done();
  if (interrupted) return "the job was cancelled";
  if (!failure.empty()) return failure;
  if (answer != 0) return WithCode(Explain(answer, request), answer);
  if (end != 0) return "the job did not reach the printer: " + WithCode(Explain(end, request), end);
  return {};
}

}  // namespace korvane::print
