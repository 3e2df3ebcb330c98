// Colours through CSOCAAdjust against Little CMS called directly on the same profiles: every link,
// output space, component size and layout, and the set-up's failures.
#include <lcms2.h>

#include <unistd.h>

#include <array>
#include <cstring>
#include <vector>

#include "colour_host.h"
#include "platform/file.h"

namespace korvane::testing {
namespace {

constexpr int kCount = 37;
constexpr int32_t kIds = 1 | 1 << 8 | 1 << 16;  // CMYK 1, RGB 1, media 1 (Chromvale_101.icc)

using Colour = std::array<int, 4>;

// Colours that reach every corner of the cube and many points between; 16-bit requests also get
// high bytes that the module must ignore.
std::vector<Colour> TestColours() {
  std::vector<Colour> colours = {{0, 0, 0, 0},   {255, 255, 255, 255}, {255, 0, 0, 0},    {0, 255, 0, 0},
                                 {0, 0, 255, 0}, {0, 0, 0, 255},       {128, 128, 128, 0}};
  uint32_t seed = 12345;
  while (colours.size() < kCount) {
    Colour c;
    for (int& v : c) {
      seed = seed * 1103515245u + 12345u;
      v = static_cast<int>(seed >> 16 & 0xFF);
    }
    colours.push_back(c);
  }
  return colours;
}

// The request's storage, in either layout and either size.
struct Request {
  Request(const std::vector<Colour>& colours, int bits, bool interleaved, int32_t type) {
    for (int c = 0; c < 4; ++c) {
      planes8[c].resize(colours.size());
      planes16[c].resize(colours.size());
    }
    for (size_t i = 0; i < colours.size(); ++i) {
      for (int c = 0; c < 4; ++c) {
        const int v = colours[i][static_cast<size_t>(c)];
        const uint16_t wide = static_cast<uint16_t>(v | (i % 3 == 1 ? 0x300 : 0));
        mixed8.push_back(static_cast<uint8_t>(v));
        mixed16.push_back(wide);
        planes8[c][i] = static_cast<uint8_t>(v);
        planes16[c][i] = wide;
      }
    }
    r.count = static_cast<int32_t>(colours.size());
    r.interleaved = interleaved ? 1 : 0;
    if (interleaved) {
      r.data = bits == 8 ? static_cast<void*>(mixed8.data()) : mixed16.data();
    } else {
      void* p[4];
      for (int c = 0; c < 4; ++c)
        p[c] = bits == 8 ? static_cast<void*>(planes8[c].data()) : planes16[c].data();
      r.data = p[0];
      r.plane1 = p[1];
      r.plane2 = p[2];
      r.plane3 = p[3];
    }
    r.colourType = type;
    r.requestKind = 3;
    r.bits = bits;
    r.matchingSwitch = 255;
    r.profileIds = kIds;
  }
  int Get(size_t i, int c) const {
    if (r.interleaved) return r.bits == 8 ? mixed8[4 * i + c] : mixed16[4 * i + c];
    return r.bits == 8 ? planes8[c][i] : planes16[c][i];
  }
  std::vector<uint8_t> mixed8;
  std::vector<uint16_t> mixed16;
  std::array<std::vector<uint8_t>, 4> planes8;
  std::array<std::vector<uint16_t>, 4> planes16;
  ColourMatchRequest r{};
};

// The second route: Little CMS on the profile files, with the library's settings.
std::vector<Colour> Expected(const std::vector<Colour>& colours, const std::string& source, bool cmykSource,
                             const std::vector<uint8_t>& output, bool cmykOut, uint32_t intent,
                             uint32_t flags) {
  cmsHPROFILE in = cmsOpenProfileFromFile(source.c_str(), "r");
  cmsHPROFILE out = cmsOpenProfileFromMem(output.data(), static_cast<cmsUInt32Number>(output.size()));
  EXPECT_TRUE(in && out);
  cmsHTRANSFORM t = cmsCreateTransform(in, cmykSource ? TYPE_CMYK_8 : TYPE_RGB_8, out,
                                       cmykOut ? TYPE_CMYK_8 : TYPE_RGB_8, intent, flags);
  EXPECT_NE(t, nullptr);
  std::vector<Colour> result;
  for (const Colour& c : colours) {
    uint8_t src[4], dst[4] = {};
    for (int k = 0; k < 4; ++k) src[k] = static_cast<uint8_t>(cmykSource ? c[k] : 255 - c[k]);
    cmsDoTransform(t, src, dst, 1);
    Colour e;
    if (cmykOut) {
      e = {dst[0], dst[1], dst[2], dst[3]};
    } else {
      e = {255 - dst[0], 255 - dst[1], 255 - dst[2], 0};
    }
    // Yellow as deep as a non-zero black is lowered by one.
    if (e[2] == e[3] && e[2] != 0) --e[2];
    result.push_back(e);
  }
  cmsDeleteTransform(t);
  cmsCloseProfile(in);
  cmsCloseProfile(out);
  return result;
}

class ColourAdjust : public ColourHost {
 protected:
  std::vector<uint8_t> PrinterBytes(const std::string& name) {
    auto bytes = platform::ReadWholeFile(PrinterProfile(name));
    EXPECT_TRUE(bytes) << name;
    return bytes ? *bytes : std::vector<uint8_t>();
  }
};

TEST_F(ColourAdjust, EveryLinkOutputSizeAndLayoutAgreesWithTheCmsCalledDirectly) {
  const auto colours = TestColours();
  const auto cmykOutput = PrinterBytes("Chromvale_101.icc");
  const auto rgbOutput = AdobeLikeRgbProfile();
  for (bool cmykOut : {true, false}) {
    if (!cmykOut) PutCommon("Color/icc_/Chromvale_101.icc", rgbOutput);  // overrides the printer's
    Start();
    Command("R1");  // RGB intent: relative colorimetric
    int variant = 0;
    for (bool cmykLink : {true, false}) {
      for (int bits : {8, 16}) {
        for (bool interleaved : {true, false}) {
          SCOPED_TRACE(::testing::Message()
                       << "link " << (cmykLink ? "CMYK" : "RGB") << ", output " << (cmykOut ? "CMYK" : "RGB")
                       << ", " << bits << " bits, " << (interleaved ? "interleaved" : "planar"));
          const int32_t type = cmykLink ? (variant % 2 ? 2 : 0) : std::array{1, 4, 5, 6, 7}[variant % 5];
          ++variant;
          Request q(colours, bits, interleaved, type);
          NewJob();
          EXPECT_EQ(Adjust(q.r), 0);
          const auto expected =
              cmykLink
                  ? Expected(colours, PrinterProfile("Chromvale_CMYK_Standard.icc"), true,
                             cmykOut ? cmykOutput : rgbOutput, cmykOut, INTENT_RELATIVE_COLORIMETRIC,
                             cmsFLAGS_HIGHRESPRECALC | cmsFLAGS_BLACKPOINTCOMPENSATION)
                  : Expected(colours, PrinterProfile("sRGB.icc"), false, cmykOut ? cmykOutput : rgbOutput,
                             cmykOut, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_HIGHRESPRECALC);
          int wrong = 0;
          for (size_t i = 0; i < colours.size(); ++i) {
            for (int c = 0; c < 4; ++c) {
              if (q.Get(i, c) != expected[i][static_cast<size_t>(c)] && ++wrong < 4) {
                ADD_FAILURE() << "colour " << i << " component " << c << ": " << q.Get(i, c) << " not "
                              << expected[i][static_cast<size_t>(c)];
              }
            }
          }
          EXPECT_EQ(wrong, 0);
        }
      }
    }
    End();
  }
}

TEST_F(ColourAdjust, RequestsThatAreNotTheModulesToMatch) {
  Start();
  std::vector<Colour> five(5, Colour{10, 20, 30, 40});
  Request count(five, 8, true, 1);
  count.r.requestKind = 0;
  EXPECT_EQ(Adjust(count.r), 5);
  Request ignored(five, 8, true, 1);
  ignored.r.requestKind = 2;
  EXPECT_EQ(Adjust(ignored.r), 2);
  for (int black : {0, 255}) {
    Request single({Colour{10, 20, 30, black}}, 8, true, 0);
    EXPECT_EQ(Adjust(single.r), 0);
    EXPECT_EQ(single.mixed8, (std::vector<uint8_t>{10, 20, 30, static_cast<uint8_t>(black)}));
  }
  Request hostMatches(five, 8, true, 0);
  hostMatches.r.matchingSwitch = 0;
  EXPECT_EQ(Adjust(hostMatches.r), 0);
  EXPECT_EQ(hostMatches.mixed8, count.mixed8);
}

TEST_F(ColourAdjust, WithoutALinkOnlyTheYellowNudgeApplies) {
  Start();
  Request q({Colour{10, 20, 30, 30}, Colour{10, 20, 0, 0}, Colour{1, 2, 3, 3}}, 16, false, 1);
  q.r.profileIds = 1 | 0 << 8 | 1 << 16;  // no RGB profile: no RGB link
  EXPECT_EQ(Adjust(q.r), -1);
  // The second colour carries high bytes: 0x300 against 0x300 is equal on 16-bit components too.
  EXPECT_EQ(q.planes16[2], (std::vector<uint16_t>{29, 0x2FF, 2}));
  Request kept({Colour{10, 20, 30, 30}, Colour{0, 0, 5, 5}}, 8, true, 1);
  kept.r.profileIds = q.r.profileIds;
  kept.r.noNudge = 1;
  EXPECT_EQ(Adjust(kept.r), -1);
  EXPECT_EQ(kept.mixed8, (std::vector<uint8_t>{10, 20, 30, 30, 0, 0, 5, 5}));
}

TEST_F(ColourAdjust, WhiteOfAnRgbObjectBecomesSolidBlackWhenTheOptionIsOn) {
  Start();
  Command("H1");
  Request q({Colour{255, 255, 255, 7}}, 8, true, 5);
  q.r.profileIds = 0;  // the set-up fails, yet the rule comes first
  EXPECT_EQ(Adjust(q.r), 1);
  EXPECT_EQ(q.mixed8, (std::vector<uint8_t>{0, 0, 0, 255}));
  Request planar({Colour{255, 255, 255, 0}}, 16, false, 1);
  EXPECT_EQ(Adjust(planar.r), 1);
  EXPECT_EQ(planar.planes16[3][0], 255);
  Request two({Colour{255, 255, 255, 0}, Colour{255, 255, 255, 0}}, 8, true, 1);
  EXPECT_EQ(Adjust(two.r), KORVANE_ERR_NO_PROFILE);
}

TEST_F(ColourAdjust, TheLinksAreSetUpOncePerJob) {
  Start();
  const auto colours = TestColours();
  Request first(colours, 8, true, 0);
  EXPECT_EQ(Adjust(first.r), 0);
  Request second(colours, 8, true, 0);
  second.r.profileIds = 0;  // would find no output profile, were the links set up again
  EXPECT_EQ(Adjust(second.r), 0);
  EXPECT_EQ(first.mixed8, second.mixed8);
  EXPECT_NE(first.mixed8, Request(colours, 8, true, 0).mixed8);
  NewJob();
  Request third(colours, 8, true, 0);
  third.r.profileIds = 0;
  EXPECT_EQ(Adjust(third.r), KORVANE_ERR_NO_PROFILE);
  EXPECT_EQ(third.mixed8, Request(colours, 8, true, 0).mixed8);
}

// What the set-up counts as no profile (-5102, nothing converted) and an output profile the library
// cannot read (its own code, nothing converted): every link needs the output profile.
TEST_F(ColourAdjust, ProfilesThatCannotServe) {
  const auto good = PrinterBytes("Chromvale_101.icc");
  std::vector<uint8_t> damaged(good.begin(), good.begin() + 200);  // header and a cut tag table
  std::vector<uint8_t> shortFile(good.begin(), good.begin() + 100);
  struct Case {
    const char* what;
    const char* file;
    std::vector<uint8_t> bytes;
    bool libraryCode;
    int32_t type;
  };
  const Case cases[] = {
      {"output shorter than its header", "Color/icc_/Chromvale_101.icc", shortFile, false, 0},
      {"damaged output", "Color/icc_/Chromvale_101.icc", damaged, true, 0},
      {"damaged output, RGB request", "Color/icc_/Chromvale_101.icc", damaged, true, 1},
  };
  const auto colours = TestColours();
  int folder = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    common_ = dir_ + "/common" + std::to_string(++folder) + "/";
    PutCommon(c.file, c.bytes);
    Start();
    Request q(colours, 8, true, c.type);
    const int32_t answer = Adjust(q.r);
    if (c.libraryCode) {
      EXPECT_GT(answer, 1);
    } else {
      EXPECT_EQ(answer, KORVANE_ERR_NO_PROFILE);
    }
    EXPECT_EQ(q.mixed8, Request(colours, 8, true, c.type).mixed8);
    End();
  }
}

// A source profile the library refuses fails only the requests of its own link: the RGB requests
// of the job answer the library's code and keep their colours, while the CMYK requests go through
// the CMYK link that was built, as the colour library itself converts them. One profile is cut in
// its tag table; the other is a whole RGB header with no tags, which opens but links to nothing,
// so only building the link finds it out.
TEST_F(ColourAdjust, ADamagedRgbProfileStopsOnlyRgbRequests) {
  const auto good = PrinterBytes("Chromvale_101.icc");
  const auto rgb = PrinterBytes("sRGB.icc");
  ASSERT_GE(rgb.size(), 128u);
  std::vector<uint8_t> tagless(rgb.begin(), rgb.begin() + 128);
  tagless.insert(tagless.end(), 4, 0);  // a tag count of 0
  tagless[0] = tagless[1] = tagless[2] = 0;
  tagless[3] = 132;  // the profile's size, big-endian
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } damaged[] = {{"cut tag table", std::vector<uint8_t>(good.begin(), good.begin() + 200)},
                 {"no tags", tagless}};
  const auto colours = TestColours();
  int folder = 0;
  for (const auto& profile : damaged) {
    common_ = dir_ + "/damaged" + std::to_string(++folder) + "/";
    PutCommon("Color/icc_/sRGB.icc", profile.bytes);
    Start();
    for (const bool cmykFirst : {true, false}) {
      SCOPED_TRACE(::testing::Message()
                   << profile.what << ", " << (cmykFirst ? "CMYK request first" : "RGB request first"));
      NewJob();
      Request cmyk(colours, 8, true, 0);
      Request rgbRequest(colours, 8, false, 4);
      int32_t rgbAnswer = 0, cmykAnswer = 0;
      if (cmykFirst) {
        cmykAnswer = Adjust(cmyk.r);
        rgbAnswer = Adjust(rgbRequest.r);
      } else {
        rgbAnswer = Adjust(rgbRequest.r);
        cmykAnswer = Adjust(cmyk.r);
      }
      EXPECT_GT(rgbAnswer, 1);  // the library's own code, not a count or the white-to-black 1
      EXPECT_EQ(rgbRequest.planes8, Request(colours, 8, false, 4).planes8);
      EXPECT_EQ(cmykAnswer, 0);
      const auto expected =
          Expected(colours, PrinterProfile("Chromvale_CMYK_Standard.icc"), true, good, true,
                   INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_HIGHRESPRECALC | cmsFLAGS_BLACKPOINTCOMPENSATION);
      for (size_t i = 0; i < colours.size(); ++i) {
        for (int c = 0; c < 4; ++c) ASSERT_EQ(cmyk.Get(i, c), expected[i][size_t(c)]) << i << " " << c;
      }
    }
    End();
  }
}

TEST_F(ColourAdjust, AMediaCodeOfADashNamesNoProfile) {
  const std::string table = "\"-\",\"101\"\n";
  PutCommon("STR/STR06003.bin", std::vector<uint8_t>(table.begin(), table.end()));
  Start();
  Command("P1");  // matte black: media profiles by code
  const auto colours = TestColours();
  Request dash(colours, 8, true, 0);
  EXPECT_EQ(Adjust(dash.r), KORVANE_ERR_NO_PROFILE);
  NewJob();
  Request code(colours, 8, true, 0);
  code.r.profileIds = 1 | 1 << 8 | 2 << 16;  // "101": Chromvale_101.icc by table 6011
  EXPECT_EQ(Adjust(code.r), 0);
  EXPECT_NE(code.mixed8, dash.mixed8);
}

TEST_F(ColourAdjust, APathLongerThanTheLibrarysFieldNamesNoProfile) {
  std::string deep = dir_ + "/";
  while (deep.size() < 1100) deep += std::string(200, 'd') + "/";
  common_ = deep;
  ASSERT_TRUE(platform::MakeDirectories(common_));
  PutCommon("Color/icc_/Chromvale_101.icc", PrinterBytes("Chromvale_101.icc"));
  Start();
  Request q(TestColours(), 8, true, 0);
  EXPECT_EQ(Adjust(q.r), KORVANE_ERR_NO_PROFILE);
}

}  // namespace
}  // namespace korvane::testing

namespace korvane::testing {
namespace {

// A printer folder of links to the default one, with a look-up table beside the RGB profile.
class LutReplacesProfile : public ColourAdjust {
 protected:
  void SetUp() override {
    ColourAdjust::SetUp();
    const std::string built = std::string(KORVANE_BINARY_DIR) + "/resources/printer/";
    printer_ = dir_ + "/printer/";
    ASSERT_TRUE(platform::MakeDirectories(printer_ + "Color/lut"));
    for (const char* entry : {"PREC", "STR", "VpTh", "VpTh2", "cROMs"})
      ASSERT_EQ(::symlink((built + entry).c_str(), (printer_ + entry).c_str()), 0);
    ASSERT_EQ(::symlink((built + "Color/icc").c_str(), (printer_ + "Color/icc").c_str()), 0);
    ASSERT_TRUE(platform::WriteFileAtomically(printer_ + "Color/lut/sRGB.lut", std::vector<uint8_t>{1}));
  }
};

TEST_F(LutReplacesProfile, WithTheColourOptionSetTheTableTakesTheRgbLinksPlace) {
  const auto colours = TestColours();
  for (bool option : {false, true}) {
    SCOPED_TRACE(option ? "option set" : "option clear");
    Start();
    if (option) Command("H1");
    Request rgb(colours, 8, true, 1);
    EXPECT_EQ(Adjust(rgb.r), option ? -1 : 0);
    Request cmyk(colours, 8, true, 0);
    EXPECT_EQ(Adjust(cmyk.r), 0);
    EXPECT_NE(cmyk.mixed8, Request(colours, 8, true, 0).mixed8);
    End();
  }
}

}  // namespace
}  // namespace korvane::testing
