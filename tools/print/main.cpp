// korvane-print: the reference host. It does what the print server does with the module, through
// the exports alone: start, page device, bands, job end, status, file sending.
//
//   korvane-print INPUT... -o FILE [--mode HxV] [--media NAME] [--paper NAME|WxH] [--copies N]
//                 [--resources DIR] [options]
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "colour_match.h"
#include "dialogs.h"
#include "document.h"
#include "host.h"
#include "image.h"
#include "platform/file.h"
#include "platform/library.h"
#include "platform/system.h"

namespace korvane::print {
namespace {

std::atomic<bool> gInterrupted{false};
void OnInterrupt(int) {
  gInterrupted = true;
}

struct Paper {
  const char* name;
  float width, height;  // points
};
constexpr Paper kPapers[] = {{"A4", 595, 842},       {"A3", 842, 1191},    {"A2", 1191, 1684},
                             {"A1", 1684, 2384},     {"Letter", 612, 792}, {"Legal", 612, 1008},
                             {"Tabloid", 792, 1224}, {"B4", 729, 1032},    {"B3", 1032, 1460}};
constexpr const char* kModes[] = {"360x360",  "720x360",  "720x720",  "1440x720",
                                  "2880x720", "720x1440", "2880x1440"};

struct Options {
  std::string dialog;
  std::vector<std::string> inputs;
  std::string output;
  std::string mode = "720x720";
  std::string media;
  std::string paper = "A4";
  int copies = 1;
  std::string resources;
  std::string module;
  bool testPage = false;
  int spool = 0;
  int borderless = -1;
  int cutter = -1;
  int trailer = -1;
  std::vector<std::string> commands;
  std::string colour = "rgb";  // how PostScript and PDF pages are rendered
  std::string trailerFont = "Helvetica";
  bool match = false;
  int rgbProfile = 1, cmykProfile = 1, intent = 0;
  int preview = 0;
  bool status = false;
  std::string send;
  int bandHeight = 0;  // 0: the module's own
};

std::string ExecutableFolder() {
  const std::string exe = platform::HostProgramPath();
  const size_t slash = exe.find_last_of("/\\");
  return slash == std::string::npos ? "." : exe.substr(0, slash);
}

// Windows keeps a program's libraries beside it; the other systems in the lib folder of the build.
std::string DefaultModule() {
  std::string beside = platform::JoinPath(ExecutableFolder(), platform::LibraryFileName("chromvale"));
  if (platform::FileExists(beside)) return beside;
  return ExecutableFolder() + "/../lib/" + platform::LibraryFileName("chromvale");
}

// The quoted strings of a string table: the media names the printer knows.
std::vector<std::string> MediaNames(const std::string& resources) {
  std::vector<std::string> names;
  for (const char* root : {"common", "printer"}) {
    auto bytes = platform::ReadWholeFile(platform::JoinPath(resources, root) + "/STR/STR04000.bin");
    if (!bytes) continue;
    std::string text(bytes->begin(), bytes->end());
    for (size_t at = text.find('"'); at != std::string::npos;) {
      const size_t end = text.find('"', at + 1);
      if (end == std::string::npos) break;
      names.push_back(text.substr(at + 1, end - at - 1));
      at = text.find('"', end + 1);
    }
    if (!names.empty()) break;
  }
  return names;
}

// The media part of the media-type names (P101 of P101_720x720), each once, in table order.
std::vector<std::string> MediaKinds(const std::vector<std::string>& names) {
  std::vector<std::string> kinds;
  for (const std::string& n : names) {
    const std::string kind = n.substr(0, n.find('_'));
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(kind);
  }
  return kinds;
}

bool ParseSize(const std::string& text, float& a, float& b) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  char* end = nullptr;
  a = std::strtof(text.c_str(), &end);
  if (end != text.c_str() + x) return false;
  b = std::strtof(text.c_str() + x + 1, &end);
  return *end == '\0' && a > 0 && b > 0;
}

std::string CurrentFolder() {
  char buffer[4096];
  return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string(".");
}

std::string Absolute(const std::string& path) {
  return platform::IsAbsolutePath(path) ? path : platform::JoinPath(CurrentFolder(), path);
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// What the module's answers mean to someone printing.
std::string Explain(int32_t code) {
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
      return code < -3000 && code > -3300 ? "the printer port failed" : "the module failed";
  }
}

int Fail(const std::string& sentence) {
  std::fprintf(stderr, "korvane-print: %s.\n", sentence.c_str());
  return 1;
}

// Band rows in the module's polarity: gray 0 is paper and 255 black; RGB pixels are blue, green, red
// and an unused byte; CMYK pixels black, yellow, magenta, cyan.
void FillBandRow(const PageImage& image, const std::vector<uint8_t>& row, int colorModel, uint8_t* out,
                 int32_t pixelWidth) {
  const int n = std::min(image.width(), pixelWidth);
  for (int x = 0; x < n; ++x) {
    const uint8_t* p = row.data() + static_cast<size_t>(x) * static_cast<size_t>(image.channels());
    if (colorModel == 0) {
      out[x] = static_cast<uint8_t>(255 - p[0]);
    } else if (colorModel == 2) {
      uint8_t* q = out + 4 * x;
      q[0] = p[2];
      q[1] = p[1];
      q[2] = p[0];
      q[3] = 0;
    } else {
      uint8_t* q = out + 4 * x;
      q[0] = p[3];
      q[1] = p[2];
      q[2] = p[1];
      q[3] = p[0];
    }
  }
}

struct Progress {
  bool terminal = ::isatty(2) != 0;
  void Show(const Exports& ex, int page) {
    if (!terminal) return;
    StatusRecord status{};
    // Every status call stores its cancel value: a cancelled run keeps saying so.
    ex.status(&status, gInterrupted ? 1 : 0, nullptr);
    std::fprintf(stderr, "\rpage %d: %3d%%", page, status.progress);
  }
  void Done() {
    if (terminal) std::fprintf(stderr, "\n");
  }
};

int PrintPages(Host& host, const Options& o, const std::string& resources,
               std::vector<std::unique_ptr<PageSource>>& pages) {
  const Exports& ex = host.exports();
  EngineRecord& engine = host.engine();
  RipDescription& d = host.interface().description;
  float modeH = 0, modeV = 0;
  if (!ParseSize(o.mode, modeH, modeV)) return Fail("the mode " + o.mode + " is not of the form HxV");
  float paperW = 0, paperH = 0;
  bool paperFound = false;
  for (const Paper& p : kPapers) {
    if (o.paper == p.name) {
      paperW = p.width;
      paperH = p.height;
      paperFound = true;
    }
  }
  if (!paperFound && !ParseSize(o.paper, paperW, paperH))
    return Fail("the paper " + o.paper + " is not known");

  // The printer names a media in each mode: the media and the mode make up the media type.
  std::string mediaType = o.media;
  if (mediaType.empty()) {
    const auto kinds = MediaKinds(MediaNames(resources));
    if (!kinds.empty()) mediaType = kinds.front();
  }
  if (!mediaType.empty() && mediaType.find('_') == std::string::npos) mediaType += "_" + o.mode;

  PPAJobInfo job{0, o.spool == 2 ? KORVANE_SPOOL_ONLY : 0, o.preview};
  ex.jobStart(&job);
  auto command = [&](const std::string& text) {
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    d.externalCommand(&engine, buffer.data(), static_cast<int32_t>(text.size()), nullptr, nullptr,
                      host.handle());
  };
  auto digit = [](int v) { return static_cast<char>(v < 10 ? '0' + v : 'a' + v - 10); };
  if (o.borderless >= 0) command(std::string("M") + digit(o.borderless));
  if (o.cutter >= 0) command(std::string("G") + digit(o.cutter));
  if (o.trailer >= 0) command(std::string("U") + digit(o.trailer));
  if (o.match) {
    command(std::string("E") + digit(o.rgbProfile));   // job parameter 4: the RGB source profile
    command(std::string("I") + digit(o.cmykProfile));  // 8: the CMYK source profile
    command(std::string("R") + digit(o.intent));       // 17: the RGB link's rendering intent
  }
  for (const std::string& c : o.commands) command(c);
  engine.spoolRequest = o.spool != 0 ? 1 : 0;

  // Cancelling must reach the module while it is busy, so a watcher calls myPPAstatus from the side.
  std::atomic<bool> jobDone{false};
  std::thread watcher([&] {
    while (!jobDone) {
      if (gInterrupted) {
        ex.status(nullptr, 1, nullptr);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  Progress progress;
  int answer = 0;
  for (size_t index = 0; index < pages.size() && answer == 0; ++index) {
    PageSource& source = *pages[index];
    // Matched colours come back as the medium's inks.
    const PixelKind kind = o.match && source.kind() != PixelKind::kGray ? PixelKind::kCmyk : source.kind();
    const int colorModel = kind == PixelKind::kGray ? 0 : kind == PixelKind::kRgb ? 2 : 3;
    const auto size = source.size();
    static const char* const kModels[] = {"DeviceGray", "", "DeviceRGB", "DeviceCMYK"};
    for (int mode = 0; mode < 2; ++mode) {
      PageDevice device;
      device.Pair("PageSize", size ? size->width : paperW, size ? size->height : paperH);
      device.Pair("HWResolution", std::min(modeH, 720.0f), std::min(modeV, 720.0f));
      device.Name("ProcessColorModel", kModels[colorModel]);
      if (!mediaType.empty()) device.Name("MediaType", mediaType);
      device.Integer("NumCopies", o.copies);
      device.Bool("OutputPage", true);
      PageDeviceEntry* list = device.List();
      d.setPageDevice(&engine, list, mode, 0, host.handle());
      for (PageDeviceEntry* e = list; mode == 0 && e; e = e->next) {
        if (e->accepted == 0) {
          ex.jobEnd(host.handle());
          jobDone = true;
          watcher.join();
          return Fail(std::string("the printer does not accept the ") + e->key + " of this job");
        }
      }
    }
    const int32_t width = engine.pixelWidth, height = engine.pixelHeight, stride = engine.byteWidth;
    const int32_t bandHeight = o.bandHeight > 0        ? o.bandHeight
                               : engine.bandHeight > 0 ? engine.bandHeight
                                                       : 64;
    if (width <= 0 || height <= 0 || stride <= 0) {
      ex.jobEnd(host.handle());
      jobDone = true;
      watcher.join();
      return Fail("the page has no printable area");
    }
    const JobTrailerRecord* trailer = host.handle() ? host.handle()->trailer : nullptr;
    const std::string snippet = o.trailer >= 0 && trailer && trailer->text ? trailer->text : "";
    std::string error;
    auto opened = source.Open(engine, snippet, error);
    if (opened && o.match) opened = MatchColours(std::move(opened), engine, host.handle(), error);
    if (!opened) {
      ex.jobEnd(host.handle());
      jobDone = true;
      watcher.join();
      return Fail(error);
    }
    PageImage& image = *opened;
    // Paper is 255 in an RGB band and 0 in gray and CMYK bands.
    const uint8_t paper = colorModel == 2 ? 255 : 0;
    std::vector<uint8_t> band(static_cast<size_t>(stride) * static_cast<size_t>(bandHeight));
    std::vector<uint8_t> row;
    bool imageEnded = false;
    for (int32_t first = 0; first < height && answer == 0; first += bandHeight) {
      const int32_t lines = std::min(bandHeight, height - first);
      std::fill(band.begin(), band.end(), paper);
      if (colorModel == 2) {
        for (int32_t l = 0; l < lines; ++l) {
          uint8_t* line = band.data() + static_cast<size_t>(l) * static_cast<size_t>(stride);
          for (int32_t x = 0; x < width; ++x) line[4 * x + 3] = 0;
        }
      }
      for (int32_t l = 0; l < lines; ++l) {
        if (first + l >= image.height() || imageEnded) break;
        if (!image.NextRow(row)) {
          imageEnded = true;
          break;
        }
        FillBandRow(image, row, colorModel,
                    band.data() + static_cast<size_t>(l) * static_cast<size_t>(stride), width);
      }
      RipBandRecord record{};
      record.data = band.data();
      record.size = lines * stride;
      record.firstLine = first;
      record.lineCount = lines;
      record.copies = o.copies;
      // A gray page is one separation, named so that a preview takes its bytes as gray.
      if (colorModel == 0) {
        record.colourName = const_cast<char*>("Gray");
        record.lastSeparation = 1;
      }
      answer = d.renderMain(&engine, &record, nullptr, host.handle());
      progress.Show(ex, static_cast<int>(index) + 1);
    }
    if (const std::string why = imageEnded ? image.Failure() : std::string(); !why.empty()) {
      ex.jobEnd(host.handle());
      jobDone = true;
      watcher.join();
      return Fail(why);
    }
    if (imageEnded)
      std::fprintf(stderr, "korvane-print: page %zu ends early; the rest is paper.\n", index + 1);
  }
  const int32_t end = ex.jobEnd(host.handle());
  jobDone = true;
  watcher.join();
  progress.Done();
  if (gInterrupted) return Fail("the job was cancelled");
  if (answer != 0) return Fail(Explain(answer) + " (code " + std::to_string(answer) + ")");
  if (end != 0)
    return Fail("the job did not reach the printer: " + Explain(end) + " (code " + std::to_string(end) + ")");
  return 0;
}

int Run(const Options& o) {
  // The run works in its private folder, so every path given is made absolute first.
  const std::string resources =
      Absolute(o.resources.empty() ? ExecutableFolder() + "/../resources" : o.resources);
  const std::string module = Absolute(o.module.empty() ? DefaultModule() : o.module);
  std::vector<std::unique_ptr<PageSource>> pages;
  std::string error;
  DocumentOptions documents;
  documents.kind = o.colour == "gray"   ? PixelKind::kGray
                   : o.colour == "cmyk" ? PixelKind::kCmyk
                                        : PixelKind::kRgb;
  documents.trailerFont = o.trailerFont;
  if (!OpenInputs(o.inputs, documents, pages, error)) return Fail(error);
  if (o.testPage) pages.push_back(RasterPage(MakeTestPage()));
  const bool printing = !pages.empty();
  if ((printing || !o.send.empty()) && o.output.empty()) return Fail("name the output file with -o");
  if (!printing && !o.status && o.send.empty() && o.dialog.empty())
    return Fail("give an input file, --test-page, --status or --send");

  // The port writes straight to the output, which may be a file, a pipe or a device node. It
  // appends, so a file named by -o starts empty.
  std::string printer = "/dev/null";
  if (!o.output.empty()) {
    printer = Absolute(o.output);
    if (!platform::FileExists(printer) || IsRegularFile(printer)) {
      if (!platform::File::Open(printer, platform::File::Mode::kWrite))
        return Fail("cannot write " + o.output);
    }
  }
  PrivateFolder folder;
  if (!folder.Create(printer, error)) return Fail(error);
  Host host;
  // A preview job's pages go below the host's program folder, whose PreviewDir\1 the host provides.
  const std::string previewFolder = ExecutableFolder() + "/PreviewDir/1";
  if (o.preview > 0 && !platform::MakeDirectories(previewFolder)) return Fail("cannot make " + previewFolder);
  if (!host.Start(module, resources, folder, o.preview > 0, error)) return Fail(error);

  int result = 0;
  if (printing) result = PrintPages(host, o, resources, pages);
  if (result == 0 && printing && o.preview > 0) {
    std::fprintf(stderr, "korvane-print: preview pages in %s/%d\n", previewFolder.c_str(),
                 o.preview & 0x7FFF);
  }
  if (result == 0 && !o.send.empty()) {
    std::string path = o.send;
    if (const int32_t r = host.exports().control(0, nullptr, path.data()); r != 0) {
      result = Fail("the file " + o.send + " did not reach the printer (code " + std::to_string(r) + ")");
    }
  }
  if (result == 0 && !o.dialog.empty()) result = ShowDialog(host.module(), o.dialog, resources);
  if (result == 0 && o.status) {
    StatusRecord status{};
    InkRecord ink{};
    host.exports().status(&status, 0, &ink);
    std::printf("state %d, printer status %d, error %d %s\n", status.state, status.printerStatus,
                status.errorCode, status.message);
    if (ink.valid) {
      std::printf("ink: K %d C %d M %d Y %d LC %d LM %d LK %d LLK %d (%s black), serial %s\n", ink.black,
                  ink.cyan, ink.magenta, ink.yellow, ink.lightCyan, ink.lightMagenta, ink.lightBlack,
                  ink.lightLightBlack, ink.blackInkType == 1 ? "matte" : "photo", ink.serial);
    }
  }
  host.Stop();
  return result;
}

int PrintMain(int argc, char** argv) {
  Options o;
  CLI::App app{"korvane-print: prints pages through the Chromvale printer module, as the print server does."};
  app.add_option(
      "INPUT", o.inputs,
      "PGM (gray), PPM (RGB) or PAM (CMYK) pages, 8-bit, one page each; PostScript or PDF documents, "
      "rendered by Ghostscript page by page");
  app.add_option("-o,--output", o.output, "where the printer's command stream goes");
  app.add_option("--mode", o.mode, "print mode HxV (dpi); the page resolution is capped at 720")
      ->capture_default_str();
  app.add_option("--media", o.media,
                 "media, as listed below (default: the first); with the mode it names the media type");
  app.add_option("--paper", o.paper, "paper name or WxH in points")->capture_default_str();
  app.add_option("--copies", o.copies, "copies of each page")->check(CLI::Range(1, 999));
  app.add_option("--resources", o.resources, "folder holding printer/ and common/ (default: the build's)");
  app.add_option("--module", o.module, "the module to load (default: the build's libchromvale.so)");
  app.add_flag("--test-page", o.testPage,
               "print the built-in test page: ramps, hue field, saturated patches, skin and sky, fine lines");
  app.add_option("--spool", o.spool, "0 direct, 1 spool extra copies, 2 spool only")->check(CLI::Range(0, 2));
  app.add_option("--borderless", o.borderless, "borderless mode 0 to 3")->check(CLI::Range(0, 3));
  app.add_option("--cutter", o.cutter, "cutter setting 0 to 3")->check(CLI::Range(0, 3));
  app.add_option("--trailer", o.trailer, "job-trailer position 0 to 4")->check(CLI::Range(0, 4));
  app.add_option("--colour", o.colour, "how PostScript and PDF pages are rendered: gray, rgb or cmyk")
      ->check(CLI::IsMember({"gray", "rgb", "cmyk"}))
      ->capture_default_str();
  app.add_option("--trailer-font", o.trailerFont, "installed font that draws the trailer")
      ->capture_default_str();
  app.add_flag("--match", o.match,
               "send the pages' colours through the module's colour matching (CSOCAAdjust)");
  app.add_option("--rgb-profile", o.rgbProfile, "RGB source profile id for --match (1 sRGB, 2 Adobe RGB)")
      ->check(CLI::Range(0, 35))
      ->capture_default_str();
  app.add_option("--cmyk-profile", o.cmykProfile, "CMYK source profile id for --match")
      ->check(CLI::Range(0, 35))
      ->capture_default_str();
  app.add_option("--intent", o.intent,
                 "RGB rendering intent for --match: 0 perceptual, 1 relative, 2 saturation, 3 absolute, "
                 "4 relative with black-point compensation")
      ->check(CLI::Range(0, 4))
      ->capture_default_str();
  app.add_option("--command", o.commands, "an external command text, e.g. A1,O0842 (repeatable)");
  app.add_option("--preview", o.preview, "a preview job with this id: page images instead of printing");
  app.add_option("--band-height", o.bandHeight, "lines per band in place of the module's own")
      ->check(CLI::Range(1, 65536));
  app.add_option("--dialog", o.dialog, "open a setting dialog (printer, paper, ink) and show its answer");
  app.add_flag("--status", o.status, "show the printer's status and ink levels");
  app.add_option("--send", o.send, "send this file to the printer as it stands");
  std::string footer = "\nModes: ";
  for (const char* m : kModes) footer += std::string(m) + " ";
  footer += "\nPapers: ";
  for (const Paper& p : kPapers) footer += std::string(p.name) + " ";
  const std::string defaultResources = ExecutableFolder() + "/../resources";
  auto media = MediaKinds(MediaNames(defaultResources));
  footer += "\nMedia: ";
  if (media.empty()) footer += "(none found in " + defaultResources + ")";
  for (const std::string& m : media) footer += m + " ";
  app.footer(footer);
  CLI11_PARSE(app, argc, argv);
  ::signal(SIGINT, OnInterrupt);
  return Run(o);
}

}  // namespace
}  // namespace korvane::print

// Whatever goes wrong ends in a message and a failed answer, never in an abort.
int main(int argc, char** argv) {
  try {
    return korvane::print::PrintMain(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "korvane-print: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "korvane-print: unexpected failure\n");
  }
  return 1;
}
