// korvane-windows-checks: starts the module as the print server does, with a current folder of the
// caller's choosing, and reports what only a Windows system shows:
//   korvane-windows-checks MODULE RESOURCES CURRENT_FOLDER TRAILER_OUT
// It prints, one a line:
//   code page: N          the system's ANSI code page, in which the string tables are written
//   status: read|none     whether the printer's status reply reached the ink record, that is
//                         whether the status library was found
//   colour set-up: N      the answer of the first colour-matching request (-5102: no output profile)
//   scratch file shared: yes|no   whether a second open of the weave's scratch file succeeds while
//                         the first is open
// and writes the trailer snippet of a CMYK page to TRAILER_OUT. The caller lays out the folders
// and judges the answers (../windows.sh).
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "host.h"
#include "korvane/korvane.h"
#include "platform/file.h"
#include "platform/system.h"

namespace korvane::checks {
namespace {

int Fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  return 2;
}

int Run(const std::string& module, const std::string& resources, const std::string& current,
        const std::string& trailerOut) {
  print::PrivateFolder folder;
  std::string error;
  if (!folder.Create(error) ||
      !folder.NamePrinter(platform::JoinPath(platform::TempFolder(), "korvane-checks.prn"), error)) {
    return Fail(error);
  }
  // The folder the module starts in, which it must never search for its libraries or profiles.
  if (!platform::SetCurrentFolder(current)) return Fail("cannot enter " + current);
  print::Host host;
  if (!host.Start(module, resources, folder, false, error)) return Fail(error);
  std::printf("code page: %u\n", static_cast<unsigned>(::GetACP()));

  // Outside a job a status call asks the printer through the status library.
  StatusRecord status{};
  InkRecord ink{};
  host.exports().status(&status, 0, &ink);
  std::printf("status: %s\n", ink.valid == 1 ? "read" : "none");

  // Two RGB colours, matched by the module: the first request of a job sets the links up, and its
  // answer tells whether the medium's profile was found. Ids: CMYK 1, RGB 1, medium 1.
  auto adjust = host.module().Entry<CSOCAAdjustFn>("CSOCAAdjust");
  if (!adjust) return Fail("the module has no CSOCAAdjust");
  uint8_t colours[8] = {10, 20, 30, 0, 40, 50, 60, 0};
  ColourMatchRequest request{};
  request.count = 2;
  request.interleaved = 1;
  request.data = colours;
  request.colourType = 1;
  request.requestKind = 3;
  request.bits = 8;
  request.matchingSwitch = 255;
  request.profileIds = 1 | 1 << 8 | 1 << 16;
  std::printf("colour set-up: %d\n", static_cast<int>(adjust(&request, host.handle())));

  // The weave's spill file is the module's alone while it is open.
  std::string scratch;
  auto spill = platform::File::CreateTemp(platform::TempFolder(), "KTF", scratch);
  if (!spill) return Fail("cannot make a scratch file in " + platform::TempFolder());
  const bool shared = platform::File::Open(scratch, platform::File::Mode::kRead).has_value();
  spill->Close();
  const bool reopens = platform::File::Open(scratch, platform::File::Mode::kRead).has_value();
  platform::RemoveFile(scratch);
  if (!reopens) return Fail("the closed scratch file " + scratch + " does not open");
  std::printf("scratch file shared: %s\n", shared ? "yes" : "no");

  // A CMYK page in set mode: the module writes the job-information line for it.
  RipDescription& d = host.interface().description;
  PPAJobInfo job{0, 0, 0};
  host.exports().jobStart(&job);
  char trailerCommand[] = "U0";
  d.externalCommand(&host.engine(), trailerCommand, 2, nullptr, nullptr, host.handle());
  for (int mode = 0; mode < 2; ++mode) {
    print::PageDevice device;
    device.Pair("PageSize", 595, 842);
    device.Pair("HWResolution", 720, 720);
    device.Name("ProcessColorModel", "DeviceCMYK");
    device.Name("MediaType", "C301_720x720");  // for either black ink
    device.Bool("OutputPage", true);
    d.setPageDevice(&host.engine(), device.List(), mode, 0, host.handle());
  }
  const JobTrailerRecord* trailer = host.handle() ? host.handle()->trailer : nullptr;
  if (!trailer || !trailer->text) return Fail("the module gave no trailer");
  const std::string snippet = trailer->text;
  host.exports().jobEnd(host.handle());
  host.Stop();
  if (!platform::WriteFileAtomically(
          trailerOut,
          std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(snippet.data()), snippet.size()))) {
    return Fail("cannot write " + trailerOut);
  }
  return 0;
}

}  // namespace
}  // namespace korvane::checks

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: korvane-windows-checks MODULE RESOURCES CURRENT_FOLDER TRAILER_OUT\n");
    return 2;
  }
  return korvane::checks::Run(argv[1], argv[2], argv[3], argv[4]);
}
