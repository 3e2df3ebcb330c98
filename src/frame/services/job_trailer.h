// The job-information line that the host prints on each page: a PostScript snippet that draws the
// model, time, print mode, profiles and media. Texts are escaped for the PostScript string, numbers
// are written with a '.' whatever the locale, and a snippet too long for the host's buffer loses
// text, never its closing operators.
#pragma once

#include <cstdint>
#include <string>

namespace korvane {

class CResourceFolder;

inline constexpr int kJobTrailerBufferSize = 1024;  // with its terminating zero

// The job parameters the texts are made of.
struct TrailerJob {
  int32_t colorModel = 0;   // 0 gray, 2 RGB, other CMYK
  int32_t mediaIndex = 0;   // job parameter 1
  int32_t rgbProfile = 0;   // job parameter 4
  int32_t cmykProfile = 0;  // job parameter 8
  int32_t blackInk = 0;     // job parameter 15
  int32_t rgbMode = 0;      // job parameter 22
  int32_t mappedMedia = 0;  // MapMediaIndex (job parameter 1)
};

// Where the line goes, from the EngineRecord and the job parameters.
struct TrailerPage {
  float mediaWidth = 0;   // W, points
  float mediaHeight = 0;  // H
  float resolutionX = 0;
  float resolutionY = 0;
  int32_t pixelWidth = 0;
  int32_t pixelHeight = 0;
  int32_t longEdgeScan = 0;
  int32_t originLeadingEdge = 0;
  int32_t position = 0;     // job parameter 20
  int32_t paperSource = 0;  // job parameter 0
};

class JobTrailerTexts {
 public:
  // Recomposes the texts; when the model string is missing only the time changes.
  void Build(const CResourceFolder& folder, const TrailerJob& job);

  std::string model, time, mode, profile, rgb, media;
  std::string font = "HeiseiMin-W3-UniJIS-UTF8-H";

 private:
  std::string mLastName;  // the name composed last, which a media code of "-" leaves in place
};

// The snippet, at most kJobTrailerBufferSize - 1 characters.
std::string ComposeJobTrailer(const JobTrailerTexts& texts, const TrailerPage& page);
// Copies the snippet into the host's text buffer of kJobTrailerBufferSize bytes, zero-terminated.
void StoreJobTrailer(const std::string& snippet, char* buffer);

// 1 when an ICC profile of that name exists, 0 when none, -1 for a null name (the search of
// profile_search.h, without the path).
int32_t CheckUseProfile(const CResourceFolder& folder, const char* name);
// 1 when a look-up table of that name exists, else 0.
int32_t CheckUseLUT(const CResourceFolder& folder, const char* name);

// Text in "(...)" of a PostScript string: backslash, parentheses and non-printing bytes escaped.
std::string EscapePostScriptString(const std::string& text);

}  // namespace korvane
