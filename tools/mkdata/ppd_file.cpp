// The PPD "cROMs\\PPDFile" from data/printer/chromvale.ppd, its "*%FILL group" lines filled from the
// paper, media and mode lists, with CR LF line ends.
#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "base/byte_writer.h"
#include "data_writer.h"
#include "frame_sources.h"
#include "platform/file.h"

namespace korvane::mkdata {
namespace {

std::string Option(const std::string& group, const std::string& keyword, const std::string& translation,
                   const std::string& code) {
  return "*" + group + " " + keyword + "/" + translation + ": \"\n" + code + "\"\n*End\n";
}

// The ink combinations of the "*Option1" group: the photo black, then the two matte blacks.
constexpr const char* kPhotoInks[] = {"PhotoBlack"};
constexpr const char* kMatteInks[] = {"MatteBlack", "MatteBlackB"};

std::string MediaKeyword(const Media& m) {
  return std::string(1, m.letter) + std::to_string(m.code);
}

// A media listed for one black only cannot be printed with the other. The dialog marks the list
// that begins a constraint line, so each pair goes both ways.
std::string InkConstraints(const std::vector<Media>& media) {
  std::string out;
  const auto forbid = [&out](const std::string& a, const std::string& b) {
    out += "*UIConstraints: " + a + " " + b + "\n*UIConstraints: " + b + " " + a + "\n";
  };
  for (const Media& m : media) {
    const std::string keyword = "*MediaType " + MediaKeyword(m);
    if (!(m.lists & kPhotoList)) {
      for (const char* ink : kPhotoInks) forbid("*Option1 " + std::string(ink), keyword);
    }
    if (!(m.lists & kMatteList)) {
      for (const char* ink : kMatteInks) forbid("*Option1 " + std::string(ink), keyword);
    }
  }
  return out;
}

bool WritePpd(const DataContext& context) {
  const auto papers = ReadPapers(context);
  const auto media = ReadMedia(context);
  const auto text = ReadText(platform::JoinPath(context.source, "printer/chromvale.ppd"));
  if (!papers || !media || !text) return text ? false : Fail("data/printer/chromvale.ppd is missing");
  std::string out;
  std::istringstream in(*text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("*%FILL ", 0) != 0) {
      out += line + "\r\n";
      continue;
    }
    const std::string group = line.substr(7);
    std::string options;
    if (group == "PageSize") {
      for (const Paper& paper : *papers) {
        options += Option(group, paper.keyword, paper.name,
                          "<</PageSize [" + std::to_string(paper.width) + " " + std::to_string(paper.height) +
                              "] /ImagingBBox null>> setpagedevice");
      }
    } else if (group == "MediaType") {
      for (const Media& m : media->media) {
        const std::string keyword = MediaKeyword(m);
        options += Option(group, keyword, m.name, "<</MediaType (" + keyword + ")>> setpagedevice");
      }
    } else if (group == "Resolution" || group == "RKQuality") {
      // The quality group shows the same modes: the reader lays its options over the resolution's.
      for (const Mode& mode : media->modes) {
        options +=
            Option(group, ModeName(mode),
                   std::to_string(mode.horizontal) + " x " + std::to_string(mode.vertical) + " dpi",
                   "<</HWResolution [" + std::to_string(std::min(mode.horizontal, kPageResolutionCap)) + " " +
                       std::to_string(std::min(mode.vertical, kPageResolutionCap)) + "]>> setpagedevice");
      }
    } else if (group == "UIConstraints") {
      options = InkConstraints(media->media);
    } else {
      return Fail("chromvale.ppd: nothing fills the group " + group);
    }
    for (char c : options) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  }
  return WriteResource(context.printer, "cROMs\\PPDFile", out);
}

const RegisterWriter kPpd("frame-ppd", &WritePpd);

}  // namespace
}  // namespace korvane::mkdata
