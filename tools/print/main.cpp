// korvane-print: the reference host. It does what the print server does with the module, through
// the exports alone: start, page device, bands, job end, status, file sending.
//
//   korvane-print INPUT... -o FILE [--mode HxV] [--media NAME] [--paper NAME|WxH] [--copies N]
//                 [--dpi N|HxV] [--fit] [--resources DIR] [options]
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "dialogs.h"
#include "document.h"
#include "ghostscript.h"
#include "host.h"
#include "image.h"
#include "job.h"
#include "media.h"
#include "platform/file.h"
#include "platform/library.h"
#include "platform/system.h"
#include "process.h"

namespace korvane::print {
namespace {

std::atomic<bool> gInterrupted{false};

// Ctrl-C and SIGTERM cancel the job: the watcher tells the module, and the interpreter, whose
// output the host may be waiting for, is ended here.
void OnInterrupt(int) {
  gInterrupted = true;
  CancelGhostscript();
}

struct Paper {
  const char* name;
  float width, height;  // points
};
constexpr Paper kPapers[] = {{"A4", 595, 842},       {"A3", 842, 1191},    {"A2", 1191, 1684},
                             {"A1", 1684, 2384},     {"Letter", 612, 792}, {"Legal", 612, 1008},
                             {"Tabloid", 792, 1224}, {"B4", 729, 1032},    {"B3", 1032, 1460}};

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
  std::optional<int> spool;  // unset: chosen from the copies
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
  std::string dpi = "720";
  bool fit = false;
  std::string black;  // photo or matte: the simulated printer's black ink, else the medium's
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

bool ParseSize(const std::string& text, float& a, float& b) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  char* end = nullptr;
  a = std::strtof(text.c_str(), &end);
  if (end != text.c_str() + x) return false;
  b = std::strtof(text.c_str() + x + 1, &end);
  return *end == '\0' && a > 0 && b > 0;
}

// A whole number from 1 to 9600, as a resolution is given.
bool ParseDpi(const std::string& text, int& out) {
  if (text.empty() || text.size() > 4) return false;
  out = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  return out >= 1 && out <= 9600;
}

// --dpi N or HxV.
bool ParseResolution(const std::string& text, int& x, int& y) {
  const size_t at = text.find('x');
  if (at == std::string::npos) return ParseDpi(text, x) && ParseDpi(text, y);
  return ParseDpi(text.substr(0, at), x) && ParseDpi(text.substr(at + 1), y);
}

std::string CurrentFolder() {
  char buffer[4096];
  return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string(".");
}

std::string Absolute(const std::string& path) {
  return platform::IsAbsolutePath(path) ? path : platform::JoinPath(CurrentFolder(), path);
}

int Fail(const std::string& sentence) {
  std::fprintf(stderr, "korvane-print: %s.\n", sentence.c_str());
  return 1;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

// The file that -o names, as the port will write it. A file that the job made and that does not
// hold a whole job is removed again; one that was there before is said to be incomplete.
class Output {
 public:
  // Empty, or why the output cannot be written.
  std::string Prepare(const std::string& name) {
    if (name == "-") {
      port_ = StandardOutputName();
      pipe_ = StandardOutputIsPipe();
      return {};
    }
    port_ = Absolute(name);
    if (platform::IsDirectory(port_)) return name + " is a folder";
    pipe_ = IsPipe(port_);
    // The port appends, so a file named by -o starts empty; a pipe or a device is written as it is
    // and never removed.
    const bool exists = PathExists(port_);
    if (!exists || IsRegularFile(port_)) {
      if (!platform::File::Open(port_, platform::File::Mode::kWrite)) return "cannot write " + name;
      file_ = port_;
      created_ = !exists;
      name_ = name;
    }
    return {};
  }
  const std::string& port() const { return port_; }
  bool pipe() const { return pipe_; }
  void Keep() { file_.clear(); }
  ~Output() {
    if (file_.empty()) return;
    if (created_ && IsRegularFile(file_)) {
      platform::RemoveFile(file_);
    } else {
      std::fprintf(stderr, "korvane-print: %s is incomplete.\n", name_.c_str());
    }
  }

 private:
  std::string port_ = "/dev/null", file_, name_;
  bool pipe_ = false, created_ = false;
};

// The external commands that carry the job's settings: one letter for the job parameter, one digit.
std::vector<std::string> SettingCommands(const Options& o) {
  auto digit = [](int v) { return static_cast<char>(v < 10 ? '0' + v : 'a' + v - 10); };
  std::vector<std::string> commands;
  if (o.borderless >= 0) commands.push_back(std::string("M") + digit(o.borderless));
  if (o.cutter >= 0) commands.push_back(std::string("G") + digit(o.cutter));
  if (o.trailer >= 0) commands.push_back(std::string("U") + digit(o.trailer));
  if (o.match) {
    commands.push_back(std::string("E") + digit(o.rgbProfile));   // job parameter 4: the RGB source profile
    commands.push_back(std::string("I") + digit(o.cmykProfile));  // 8: the CMYK source profile
    commands.push_back(std::string("R") + digit(o.intent));       // 17: the RGB link's rendering intent
  }
  commands.insert(commands.end(), o.commands.begin(), o.commands.end());
  return commands;
}

// The job as the module will be asked for it; empty, or why it cannot be asked for.
std::string DescribeJob(const Options& o, const std::string& resources, JobRequest& job) {
  if (!ParseSize(o.mode, job.modeH, job.modeV)) return "the mode " + o.mode + " is not of the form HxV";
  bool paperFound = false;
  for (const Paper& p : kPapers) {
    if (o.paper == p.name) {
      job.paperW = p.width;
      job.paperH = p.height;
      paperFound = true;
    }
  }
  if (!paperFound && !ParseSize(o.paper, job.paperW, job.paperH)) {
    std::string names;
    for (const Paper& p : kPapers) names += std::string(names.empty() ? "" : " ") + p.name;
    return "the paper " + o.paper + " is not known; give one of " + names + " or WxH in points";
  }
  // The printer names a media in each mode: the media and the mode make up the media type.
  const MediaList media = ReadMediaList(resources);
  if (media.types.empty()) return "the resources in " + resources + " list no media";
  std::string kind = o.media.empty() ? media.Kinds().front() : o.media.substr(0, o.media.find('_'));
  const std::vector<std::string> kinds = media.Kinds();
  if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) {
    return "the media " + o.media + " is not known; the media are " + Joined(kinds);
  }
  const std::string mode =
      o.media.find('_') != std::string::npos ? o.media.substr(o.media.find('_') + 1) : o.mode;
  const std::vector<std::string> modes = media.ModesOf(kind);
  if (std::find(modes.begin(), modes.end(), mode) == modes.end()) {
    return "the mode " + mode + " is not offered for " + kind + "; the modes are " + Joined(modes);
  }
  job.mediaType = kind + "_" + mode;
  job.copies = o.copies;
  job.spool = o.spool.value_or(o.copies > 1 ? 1 : 0);
  job.preview = o.preview;
  job.commands = SettingCommands(o);
  job.match = o.match;
  job.trailer = o.trailer >= 0;
  job.bandHeight = o.bandHeight;
  return {};
}

// The file that --send names, by its full path; empty with the reason when it cannot be sent.
std::string SendablePath(const std::string& name, std::string& error) {
  const std::string path = Absolute(name);
  if (platform::IsDirectory(path)) {
    error = name + " is a folder, not a file to send";
  } else if (!platform::FileExists(path)) {
    error = "the file " + name + " to send cannot be found";
  } else if (!IsReadableFile(path)) {
    error = "the file " + name + " to send cannot be read";
  } else {
    return path;
  }
  return {};
}

// Status and ink levels as the printer reported them.
int ShowStatus(Host& host) {
  StatusRecord status{};
  InkRecord ink{};
  host.exports().status(&status, 0, &ink);
  // A query that no printer answered leaves the records as they started: all zero.
  if (!ink.valid && status.printerStatus == 0 && status.errorCode == 0 && status.message[0] == '\0') {
    return Fail(
        "no printer answers the status query (the simulated printer answers from the file that "
        "KORVANE_STATUS_REPLY names, or during a print job)");
  }
  std::printf("state %d, printer status %d, error %d %s\n", status.state, status.printerStatus,
              status.errorCode, status.message);
  if (ink.valid) {
    std::printf("ink: K %d C %d M %d Y %d LC %d LM %d LK %d LLK %d (%s black), serial %s\n", ink.black,
                ink.cyan, ink.magenta, ink.yellow, ink.lightCyan, ink.lightMagenta, ink.lightBlack,
                ink.lightLightBlack, ink.blackInkType == 1 ? "matte" : "photo", ink.serial);
  }
  return 0;
}

int Run(const Options& o) {
  // The run works in its private folder, so every path given is made absolute first.
  const std::string resources =
      Absolute(o.resources.empty() ? ExecutableFolder() + "/../resources" : o.resources);
  const std::string module = Absolute(o.module.empty() ? DefaultModule() : o.module);
  const bool printing = !o.inputs.empty() || o.testPage;
  if ((printing || !o.send.empty()) && o.output.empty()) return Fail("name the output file with -o");
  if (!printing && !o.status && o.send.empty() && o.dialog.empty())
    return Fail("give an input file, --test-page, --status or --send");
  // The module keeps the low 16 bits of the id as a signed number; only positive ones are previews.
  if (o.preview != 0 && (o.preview < 1 || o.preview > 32767))
    return Fail("the preview id " + std::to_string(o.preview) + " is outside 1 to 32767");
  RasterPlacement placement;
  placement.fit = o.fit;
  if (!ParseResolution(o.dpi, placement.dpiX, placement.dpiY))
    return Fail("the resolution " + o.dpi + " is not of the form N or HxV, each from 1 to 9600 dpi");
  JobRequest job;
  if (printing) {
    if (std::string why = DescribeJob(o, resources, job); !why.empty()) return Fail(why);
    if (o.spool == 0 && o.copies > 1) {
      std::fprintf(stderr, "korvane-print: with --spool 0 each page is sent once; --copies goes unused.\n");
    }
  }
  std::string sendPath, error;
  if (!o.send.empty() && (sendPath = SendablePath(o.send, error)).empty()) return Fail(error);

  PrivateFolder folder;
  if (!folder.Create(error)) return Fail(error);

  std::vector<std::unique_ptr<PageSource>> pages;
  DocumentOptions documents;
  documents.kind = o.colour == "gray"   ? PixelKind::kGray
                   : o.colour == "cmyk" ? PixelKind::kCmyk
                                        : PixelKind::kRgb;
  documents.trailerFont = o.trailerFont;
  documents.placement = placement;
  documents.temp = folder.temp();
  const bool opened = OpenInputs(o.inputs, documents, pages, error);
  if (gInterrupted) return Fail("the job was cancelled");
  if (!opened) return Fail(error);
  // The test page is drawn at 720 dpi whatever --dpi says of the files.
  RasterPlacement testPlacement;
  testPlacement.fit = o.fit;
  if (o.testPage) pages.push_back(RasterPage(MakeTestPage(), "the test page", testPlacement));
  // Only a job that can start touches the output.
  Output output;
  if (!o.output.empty()) {
    if (std::string why = output.Prepare(o.output); !why.empty()) return Fail(why);
  }
  job.outputIsPipe = output.pipe();
  if (!folder.NamePrinter(output.port(), error) || !folder.Enter(error)) return Fail(error);

  // The simulated printer answers status with the black ink that was asked for, or during a job
  // with the one the medium is made for, unless a reply of the user's own is named already.
  const char* named = std::getenv("KORVANE_STATUS_REPLY");
  const bool userReply = named && *named;
  if (!o.black.empty() || (printing && !userReply)) {
    const bool matte = o.black.empty() ? MediumWantsMatte(resources, job.mediaType) : o.black == "matte";
    if (!WriteSimulatedReply(folder.path() + "/status-reply", matte, error)) return Fail(error);
  }

  Host host;
  // A preview job's pages go below the host's program folder, whose PreviewDir\1 the host provides.
  const std::string previewFolder = ExecutableFolder() + "/PreviewDir/1";
  if (o.preview > 0 && !platform::MakeDirectories(previewFolder)) return Fail("cannot make " + previewFolder);
  if (!host.Start(module, resources, folder, o.preview > 0, error)) return Fail(error);

  if (printing) {
    if (std::string why = PrintJob(host, job, pages, gInterrupted); !why.empty()) return Fail(why);
    if (o.preview > 0) {
      const std::string pagesFolder = previewFolder + "/" + std::to_string(o.preview);
      std::fprintf(stderr,
                   "korvane-print: the preview pages are in %s (0001.RAW and on, raw RGB, listed in "
                   "PrevInfo.DAT); korvane-inspect --preview %s --png page.png draws them.\n",
                   pagesFolder.c_str(), pagesFolder.c_str());
    }
  }
  if (!sendPath.empty()) {
    // The module stops sending when it is told of the cancel, and a send it stopped may still
    // answer 0: the user's cancel is what says the file did not all go out.
    int32_t r = 0;
    {
      CancelWatcher watcher(host.exports(), gInterrupted);
      r = host.exports().control(0, nullptr, sendPath.data());
    }
    if (gInterrupted) return Fail("sending " + o.send + " was cancelled");
    if (r != 0)
      return Fail("the file " + o.send + " did not reach the printer (code " + std::to_string(r) + ")");
  }
  if (!o.dialog.empty()) {
    if (const int r = ShowDialog(host.module(), o.dialog, resources); r != 0) return r;
  }
  if (o.status) {
    if (const int r = ShowStatus(host); r != 0) return r;
  }
  output.Keep();
  return 0;
}

int PrintMain(int argc, char** argv) {
  Options o;
  CLI::App app{"korvane-print: prints pages through the Chromvale printer module, as the print server does."};
  app.add_option(
      "INPUT", o.inputs,
      "PGM (gray), PPM (RGB) or PAM (CMYK) pages, 8-bit, one page each; PostScript or PDF documents, "
      "rendered by Ghostscript page by page");
  app.add_option("-o,--output", o.output, "where the printer's command stream goes; - for standard output");
  app.add_option("--mode", o.mode, "print mode HxV (dpi); the page resolution is capped at 720")
      ->capture_default_str();
  app.add_option("--media", o.media,
                 "media, as listed below (default: the first); with the mode it names the media type");
  app.add_option("--paper", o.paper, "paper name or WxH in points")->capture_default_str();
  app.add_option("--copies", o.copies,
                 "copies of each page; without --spool, more than one asks for spool mode 1")
      ->check(CLI::Range(1, 999));
  app.add_option("--dpi", o.dpi,
                 "the resolution of raster pages, N or HxV; they are scaled to the page's resolution")
      ->capture_default_str();
  app.add_flag("--fit", o.fit, "scale raster pages to the printable area, keeping their shape");
  app.add_option("--resources", o.resources, "folder holding printer/ and common/ (default: the build's)");
  app.add_option("--module", o.module, "the module to load (default: the build's libchromvale.so)");
  app.add_flag("--test-page", o.testPage,
               "print the built-in test page: ramps, hue field, saturated patches, skin and sky, fine lines");
  app.add_option("--spool", o.spool,
                 "0 each page sent once (copies go unused), 1 sent once and spooled for the extra copies, "
                 "2 spooled and then sent as often as the copies ask")
      ->check(CLI::Range(0, 2));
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
  app.add_option("--black", o.black,
                 "the black ink the simulated printer reports: photo or matte (default: the medium's)")
      ->check(CLI::IsMember({"photo", "matte"}));
  app.add_option("--command", o.commands, "an external command text, e.g. A1,O0842 (repeatable)");
  app.add_option("--preview", o.preview,
                 "a preview job with this id, 1 to 32767: page images instead of printing");
  app.add_option("--band-height", o.bandHeight, "lines per band in place of the module's own")
      ->check(CLI::Range(1, 65536));
  app.add_option("--dialog", o.dialog, "open a setting dialog (printer, paper, ink) and show its answer");
  app.add_flag("--status", o.status, "show the printer's status and ink levels");
  app.add_option("--send", o.send, "send this file to the printer as it stands");
  const std::string defaultResources = ExecutableFolder() + "/../resources";
  const MediaList media = ReadMediaList(defaultResources);
  std::string footer =
      "\nModes: " + (media.types.empty() ? "" : Joined(media.ModesOf(media.Kinds().front())));
  footer += "\nPapers: ";
  for (const Paper& p : kPapers) footer += std::string(p.name) + " ";
  footer += "\nMedia: ";
  footer += media.types.empty() ? "(none found in " + defaultResources + ")" : Joined(media.Kinds());
  footer +=
      "\n\nCopies: the module sends a page as often as --copies asks only when it spools (--spool 1 or 2),"
      "\nso --copies above 1 asks for spool mode 1 unless --spool says otherwise."
      "\nRaster pages: each pixel is 1/720 inch (or as --dpi says), scaled to the page's resolution in"
      "\neach axis, placed at the top left of the printable area; --fit scales to that area instead."
      "\nPreviews: --preview N writes each page as raw RGB into PreviewDir/1/N beside this program;"
      "\nkorvane-inspect --preview FOLDER --png page.png draws them.\n";
  app.footer(footer);
  CLI11_PARSE(app, argc, argv);
  CatchInterrupts(OnInterrupt);
  return Run(o);
}

}  // namespace
}  // namespace korvane::print

// Whatever goes wrong ends in one sentence and a failed answer, never in an abort; the private
// folder and the job go with the stack.
int main(int argc, char** argv) {
  try {
    return korvane::print::PrintMain(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "korvane-print: there is not enough memory for this job.\n");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "korvane-print: the job failed: %s.\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "korvane-print: the job failed for an unknown reason.\n");
  }
  return 1;
}
