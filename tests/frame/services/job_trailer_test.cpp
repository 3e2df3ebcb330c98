#include "frame/services/job_trailer.h"

#include <gtest/gtest.h>

#include "services_fixture.h"

namespace korvane {
namespace {

class Trailer : public testing::ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    Put(printer_, "STR\\STR05000.bin", "\"Model one\" \"Chromvale (24)\"");
    Put(printer_, "STR\\STR06112.bin", "\"Glossy 360\" \"Glossy 720\"");
    Put(printer_, "STR\\STR06111.bin", "\"Standard\" \"Vivid\"");
    Put(printer_, "STR\\STR06000.bin", "\"cmyk.icc\"");
    Put(printer_, "STR\\STR06002.bin", "\"rgb.icc\"");
    Put(printer_, "STR\\STR06001.bin", "\"glossy.icc\"");
    Put(printer_, "Color\\icc\\cmyk.icc", "profile");
    Put(common_, "Color\\icc_\\glossy.icc", "profile");
  }
  TrailerPage Page() const {
    TrailerPage page;
    page.mediaWidth = 595;
    page.mediaHeight = 842;
    page.resolutionX = 720;
    page.resolutionY = 720;
    page.pixelWidth = 5800;
    page.pixelHeight = 8200;
    return page;
  }
};

TEST_F(Trailer, TextsFollowTheColourModel) {
  JobTrailerTexts texts;
  TrailerJob job;
  job.colorModel = 3;
  job.mediaIndex = 1;
  job.cmykProfile = 0;
  job.rgbProfile = 1;
  job.mappedMedia = 1;
  texts.Build(folder_, job);
  EXPECT_EQ(texts.model, "Model:Chromvale (24)");
  EXPECT_EQ(texts.mode, "Mode:Glossy 720");
  EXPECT_EQ(texts.profile, "Profile[CMYK:!! Off");
  EXPECT_EQ(texts.rgb, "RGB!!None ID=1");  // no such profile or table
  EXPECT_EQ(texts.media, "Media:glossy.icc]");
  EXPECT_EQ(texts.time.rfind("Time:", 0), 0u);

  job.cmykProfile = 1;
  texts.Build(folder_, job);
  EXPECT_EQ(texts.profile, "Profile[CMYK:cmyk.icc");

  job.colorModel = 2;
  job.rgbMode = 1;
  texts.Build(folder_, job);
  EXPECT_EQ(texts.profile, "Mode : Vivid");
  EXPECT_EQ(texts.rgb, "");
  EXPECT_EQ(texts.media, "");
  job.rgbMode = 7;
  texts.Build(folder_, job);
  EXPECT_EQ(texts.profile, "Mode : !! None ID=7");

  EXPECT_EQ(CheckUseProfile(folder_, nullptr), -1);
}

TEST_F(Trailer, SnippetIsEscapedAndLocaleFree) {
  JobTrailerTexts texts;
  texts.model = "Model:Chromvale (24) \\ 100%";
  texts.time = "Time:2026/1/2, 3:4:5";
  TrailerPage page = Page();
  const std::string snippet = ComposeJobTrailer(texts, page);
  // y0 = 842 - (8200 / 10 + 9) + 2 = 15.
  EXPECT_EQ(snippet,
            "gsave initmatrix 10.000000 15.000000 moveto 0.000000 0.000000 0.000000 1.000000 setcmykcolor "
            "/HeiseiMin-W3-UniJIS-UTF8-H findfont 6 scalefont setfont "
            "( Model:Chromvale \\(24\\) \\\\ 100% Time:2026/1/2, 3:4:5     ) show grestore ");
  EXPECT_EQ(EscapePostScriptString("a\nb)"), "a\\012b\\)");
}

TEST_F(Trailer, PositionsAndTurnedPages) {
  JobTrailerTexts texts;
  TrailerPage page = Page();
  page.position = 3;
  std::string snippet = ComposeJobTrailer(texts, page);
  EXPECT_NE(snippet.find("initmatrix 16.000000 15.000000 moveto"), std::string::npos) << snippet;
  EXPECT_NE(snippet.find("findfont [0 1 -1 0 0 0] makefont 6 scalefont setfont"), std::string::npos);

  page.paperSource = 1;  // roll paper: 42 points whatever the page
  page.position = 0;
  snippet = ComposeJobTrailer(texts, page);
  EXPECT_NE(snippet.find("initmatrix 10.000000 42.000000 moveto"), std::string::npos) << snippet;

  page.longEdgeScan = 1;
  page.position = 1;
  snippet = ComposeJobTrailer(texts, page);
  EXPECT_NE(snippet.find("initmatrix 826.000000 579.000000 moveto"), std::string::npos) << snippet;
  EXPECT_NE(snippet.find("[0 -1 1 0 0 0] makefont"), std::string::npos);
}

// Every position on an upright page and on one fed on its long edge, worked from the A4 page of
// Page(): W 595, H 842, the default height y0 = 842 - (8200 / 10 + 9) + 2 = 15 (42 on roll
// paper, sources 1 and 3), and for position 4 turned W - (5800 / 10 + 9) + 2 = 8. Across a turned
// page the letters take the matrix [0 -1 1 0 0 0], up an upright page's side [0 1 -1 0 0 0].
TEST_F(Trailer, EveryPositionStartsWhereThePageAndItsTurnPutIt) {
  const std::string across =
      "/HeiseiMin-W3-UniJIS-UTF8-H findfont [0 -1 1 0 0 0] makefont 6 scalefont setfont ";
  const std::string upward =
      "/HeiseiMin-W3-UniJIS-UTF8-H findfont [0 1 -1 0 0 0] makefont 6 scalefont setfont ";
  const std::string plain = "/HeiseiMin-W3-UniJIS-UTF8-H findfont 6 scalefont setfont ";
  struct Case {
    int position, longEdgeScan, originLeadingEdge, paperSource;
    const char* start;
    const std::string& font;
  } const cases[] = {
      {0, 0, 0, 0, "10.000000 15.000000", plain},   {1, 0, 0, 0, "10.000000 826.000000", plain},
      {2, 0, 0, 0, "10.000000 17.000000", plain},   {3, 0, 0, 0, "16.000000 15.000000", upward},
      {4, 0, 0, 0, "585.000000 15.000000", upward}, {7, 0, 0, 0, "10.000000 15.000000", plain},
      {0, 1, 0, 0, "10.000000 579.000000", across}, {1, 1, 0, 0, "826.000000 579.000000", across},
      {2, 1, 0, 0, "13.000000 579.000000", across}, {3, 1, 0, 0, "10.000000 579.000000", plain},
      {4, 1, 0, 0, "10.000000 8.000000", plain},    {7, 1, 2, 0, "10.000000 579.000000", across},
      {1, 1, 1, 0, "10.000000 826.000000", plain},  {3, 1, 1, 0, "16.000000 15.000000", upward},
      {2, 0, 0, 1, "10.000000 44.000000", plain},   {4, 0, 0, 3, "585.000000 42.000000", upward},
      {0, 0, 0, 2, "10.000000 15.000000", plain},
  };
  JobTrailerTexts texts;
  texts.model = "Model:m";
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "position " << c.position << " long edge " << c.longEdgeScan
                                      << " origin " << c.originLeadingEdge << " source " << c.paperSource);
    TrailerPage page = Page();
    page.position = c.position;
    page.longEdgeScan = c.longEdgeScan;
    page.originLeadingEdge = c.originLeadingEdge;
    page.paperSource = c.paperSource;
    EXPECT_EQ(ComposeJobTrailer(texts, page),
              std::string("gsave initmatrix ") + c.start +
                  " moveto 0.000000 0.000000 0.000000 1.000000 setcmykcolor " + c.font +
                  "( Model:m      ) show grestore ");
  }
}

// A cut that falls inside a character of two bytes takes the whole character back: what is left
// ends on a character's last byte.
TEST_F(Trailer, ACutNeverLeavesHalfACharacter) {
  for (size_t pad = 0; pad < 2; ++pad) {
    SCOPED_TRACE(pad);
    JobTrailerTexts texts;
    texts.model = "Model:" + std::string(pad, 'a');
    for (int i = 0; i < 600; ++i) texts.model += "\xc3\xa9";  // e acute, 1200 bytes
    const std::string snippet = ComposeJobTrailer(texts, Page());
    ASSERT_LE(snippet.size(), 1023u);
    EXPECT_GE(snippet.size(), 1023u - 3) << "no more is given up than one character and the odd byte";
    const std::string body = snippet.substr(0, snippet.size() - 17);
    EXPECT_EQ(snippet.substr(snippet.size() - 17), " ) show grestore ");
    EXPECT_EQ(static_cast<unsigned char>(body.back()), 0xA9) << "the line ends inside a character";
    EXPECT_EQ(static_cast<unsigned char>(body[body.size() - 2]), 0xC3);
  }
}

TEST_F(Trailer, AnOverlongLineLosesTextNotItsClosingOperators) {
  JobTrailerTexts texts;
  texts.model = "Model:" + std::string(600, '(');  // every character doubles when escaped
  texts.media = "Media:tail]";
  const std::string snippet = ComposeJobTrailer(texts, Page());
  EXPECT_LE(snippet.size(), 1023u);
  EXPECT_GT(snippet.size(), 1000u);
  EXPECT_EQ(snippet.substr(snippet.size() - 17), " ) show grestore ");
  // The cut never splits an escape.
  const std::string body = snippet.substr(0, snippet.size() - 17);
  EXPECT_EQ(body.back(), '(');
  EXPECT_EQ(body[body.size() - 2], '\\');
  char buffer[kJobTrailerBufferSize];
  StoreJobTrailer(snippet, buffer);
  EXPECT_EQ(std::string(buffer), snippet);
}

}  // namespace
}  // namespace korvane
