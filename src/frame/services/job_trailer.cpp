#include "frame/services/job_trailer.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "frame/services/language.h"
#include "frame/services/profile_search.h"
#include "frame/services/resource_folder.h"
#include "platform/file.h"

namespace korvane {
namespace {

constexpr int32_t kModelTable = 5000;
constexpr int32_t kCmykProfileTable = 6000;
constexpr int32_t kMediaProfileTable = 6001;
constexpr int32_t kRgbProfileTable = 6002;
constexpr int32_t kMediaCodeTable = 6003;
constexpr int32_t kMediaCodeProfileTable = 6011;
constexpr int32_t kRgbModeTable = 6111;
constexpr int32_t kPrintModeTable = 6112;
constexpr int kFontSize = 6;

// "%f" of the C library, with a '.' whatever the locale says.
std::string Fixed(double value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
  return std::string(text, result.ptr);
}

std::string Str(const CResourceFolder& folder, int32_t table, int32_t n, bool& found) {
  std::string text;
  found = folder.ReadQuotedString(text, table, n) == 0;
  return found ? text : std::string();
}

// Reads into the kept name buffer, which a missing string leaves as it was.
void ReadName(const CResourceFolder& folder, int32_t table, int32_t n, std::string& name) {
  folder.ReadQuotedString(name, table, n);
}

// A profile is a file; a name that leads to a folder names none.
bool Exists(const std::optional<std::string>& path) {
  return path && platform::FileExists(*path);
}

}  // namespace

int32_t CheckUseProfile(const CResourceFolder& folder, const char* name) {
  std::string path;
  return CheckUseProfile(folder, name, path);
}

int32_t CheckUseLUT(const CResourceFolder& folder, const char* name) {
  if (!name || !*name) return 0;
  if (Exists(folder.MakeResourceFilePath(kResLut, true, name))) return 1;
  if (Exists(folder.MakeResourceFilePath(kResLut, false, name))) return 1;
  return 0;
}

void JobTrailerTexts::Build(const CResourceFolder& folder, const TrailerJob& job) {
  font = "HeiseiMin-W3-UniJIS-UTF8-H";
  time = "Time:" + FormatLocalTime();
  bool found = false;
  const std::string modelName = Str(folder, kModelTable, 2, found);
  if (!found) return;
  model = "Model:" + modelName;
  mode = "Mode:" + Str(folder, kPrintModeTable, job.mediaIndex + 1, found);

  if (job.colorModel == 2) {
    std::string s = Str(folder, kRgbModeTable, job.rgbMode + 1, found);
    if (!found) s = "!! None ID=" + std::to_string(job.rgbMode);
    profile = "Mode : " + s;
    rgb.clear();
    media.clear();
    return;
  }
  if (job.colorModel == 0) {
    profile.clear();
    rgb.clear();
    media.clear();
    return;
  }

  if (job.cmykProfile <= 0) {
    profile = "Profile[CMYK:!! Off";
  } else {
    ReadName(folder, kCmykProfileTable, job.cmykProfile, mLastName);
    profile =
        CheckUseProfile(folder, mLastName.c_str()) == 1 ? "Profile[CMYK:" + mLastName : "Profile[CMYK!!None";
  }
  if (job.rgbProfile <= 0) {
    rgb = "RGB:!! Off";
  } else {
    ReadName(folder, kRgbProfileTable, job.rgbProfile, mLastName);
    const bool usable =
        CheckUseProfile(folder, mLastName.c_str()) == 1 || CheckUseLUT(folder, mLastName.c_str()) == 1;
    rgb = usable ? "RGB:" + mLastName : "RGB!!None ID=" + std::to_string(job.rgbProfile);
  }
  if (job.blackInk != 0 && job.blackInk != 10) {
    const std::string code = Str(folder, kMediaCodeTable, job.mappedMedia, found);
    // A code of "-" names no media profile: the name composed last stands, as it always did.
    if (code.empty() || code[0] != '-') {
      int32_t n = 0;
      for (size_t i = 0; i < 3; ++i) n = n * 10 + (i < code.size() ? code[i] - '0' : -'0');
      ReadName(folder, kMediaCodeProfileTable, n, mLastName);
    }
  } else {
    ReadName(folder, kMediaProfileTable, job.mappedMedia, mLastName);
  }
  media = CheckUseProfile(folder, mLastName.c_str()) == 1
              ? "Media:" + mLastName + "]"
              : "Media!!None ID=" + std::to_string(job.mediaIndex) + "]";
}

std::string EscapePostScriptString(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c == '\\' || c == '(' || c == ')') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7f) {
      char octal[8];
      std::snprintf(octal, sizeof octal, "\\%03o", c);
      out += octal;
    } else {
      out += static_cast<char>(c);  // UTF-8 bytes pass as they are: the font reads UTF-8
    }
  }
  return out;
}

namespace {

// Where the line starts, and whether its letters stand turned: the font's matrix [0 d e 0 0 0]
// turns them a quarter round, one way (d = -1, e = 1) to run across a page fed on its long edge,
// the other (d = 1, e = -1) to run up along a side of an upright page.
struct TrailerPlacement {
  double x = 10;
  double y = 0;
  bool matrix = false;
  int d = 0;
  int e = 0;
};

TrailerPlacement Plain(double x, double y) {
  return {x, y, false, 0, 0};
}
TrailerPlacement Across(double x, double y) {
  return {x, y, true, -1, 1};
}
TrailerPlacement Upward(double x, double y) {
  return {x, y, true, 1, -1};
}

// The line's own height: 42 points up on roll paper, else just below the printed area's foot.
double DefaultHeight(const TrailerPage& page) {
  const double h = page.mediaHeight;
  return (page.paperSource == 1 || page.paperSource == 3)
             ? 42.0
             : h - (page.pixelHeight / (page.resolutionY / 72.0f) + 9.0) + 2.0;
}

// The start point and the letters' turn for each trailer position, on an upright page and on one
// fed on its long edge (unless its origin is the leading edge, which leaves it upright).
TrailerPlacement PlaceTrailer(const TrailerPage& page) {
  const double w = page.mediaWidth;
  const double h = page.mediaHeight;
  const double y0 = DefaultHeight(page);
  const bool turned = page.longEdgeScan != 0 && page.originLeadingEdge != 1;
  switch (page.position) {
    case 1:
      return turned ? Across(h - 16, w - 16) : Plain(10, h - 16);
    case 2:
      return turned ? Across(13, w - 16) : Plain(10, y0 + 2);
    case 3:
      return turned ? Plain(10, w - 16) : Upward(16, y0);
    case 4:
      // Worked in single precision, as the record's floats are.
      return turned ? Plain(10, page.mediaWidth - (page.pixelWidth / (page.resolutionX / 72.0f) + 9) + 2)
                    : Upward(w - 10, y0);
    default:
      return turned ? Across(10, w - 16) : Plain(10, y0);
  }
}

// Everything before the line's text: the place, black, the font (turned or not), the string's
// opening parenthesis.
std::string TrailerHead(const std::string& font, const TrailerPlacement& at) {
  std::string head = "gsave initmatrix " + Fixed(at.x) + " " + Fixed(at.y) + " moveto " + Fixed(0) + " " +
                     Fixed(0) + " " + Fixed(0) + " " + Fixed(1.0) + " setcmykcolor ";
  if (at.matrix) {
    head += "/" + font + " findfont [0 " + std::to_string(at.d) + " " + std::to_string(at.e) +
            " 0 0 0] makefont " + std::to_string(kFontSize) + " scalefont setfont ";
  } else {
    head += "/" + font + " findfont " + std::to_string(kFontSize) + " scalefont setfont ";
  }
  return head + "( ";
}

constexpr const char* kTrailerTail = " ) show grestore ";

// The six texts one space apart, in UTF-8 as the font reads them.
std::string TrailerLine(const JobTrailerTexts& texts) {
  std::string line;
  for (const std::string* part :
       {&texts.model, &texts.time, &texts.mode, &texts.profile, &texts.rgb, &texts.media}) {
    if (part != &texts.model) line += ' ';
    line += AnsiToUtf8(*part);
  }
  return line;
}

// The line escaped for the string, in at most room bytes: it is cut between escapes, and never
// leaves half a UTF-8 character at the cut.
std::string FitLine(const std::string& line, size_t room) {
  std::string body;
  for (unsigned char c : line) {
    const std::string piece = EscapePostScriptString(std::string(1, static_cast<char>(c)));
    if (body.size() + piece.size() > room) break;
    body += piece;
  }
  if (body.size() < EscapePostScriptString(line).size()) {
    while (!body.empty() && (static_cast<unsigned char>(body.back()) & 0xC0) == 0x80) body.pop_back();
    if (!body.empty() && static_cast<unsigned char>(body.back()) >= 0xC0) body.pop_back();
  }
  return body;
}

}  // namespace

std::string ComposeJobTrailer(const JobTrailerTexts& texts, const TrailerPage& page) {
  const std::string head = TrailerHead(texts.font, PlaceTrailer(page));
  const std::string tail = kTrailerTail;
  // The line gives way, never the operators that close the string and restore the state.
  const size_t room = kJobTrailerBufferSize - 1;
  if (head.size() + tail.size() > room) return {};
  return head + FitLine(TrailerLine(texts), room - head.size() - tail.size()) + tail;
}

void StoreJobTrailer(const std::string& snippet, char* buffer) {
  if (!buffer) return;
  const size_t n = std::min(snippet.size(), static_cast<size_t>(kJobTrailerBufferSize - 1));
  std::memcpy(buffer, snippet.data(), n);
  buffer[n] = '\0';
}

}  // namespace korvane
