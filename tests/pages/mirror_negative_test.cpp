// MirrorPrint and NegativePrint. The module prints the raster it is given; what it changes is the
// page description it hands the host, whose `mirrored` and `invert` fields the host renders by:
// each setting, when true, turns the printer's own value of its field over. A host that renders
// by them makes the page print turned over side to side across the raster's width, or as a
// negative of the whole raster, and nothing beyond the raster.
#include <gtest/gtest.h>

#include <functional>

#include "host_print.h"

namespace korvane::testing {
namespace {

using test_support::EntryList;

// An asymmetric gray figure of paper and black from the raster's top left corner: a frame along
// its top and left edges, a bar and a block, so that a page turned over cannot look the same.
HostImage Figure() {
  HostImage image(120, 90, 1, 0);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const bool black = x == 0 || y == 0 || (y >= 20 && y < 30 && x < 100) || (x >= 30 && x < 45 && y >= 50);
      *image.At(x, y) = black ? 255 : 0;
    }
  }
  return image;
}

// 144.5 points at 720 dpi less the margins: a raster of 1301 pixels, in rows of 1304 bytes, so that
// the row padding and the last byte's spare dots lie beside the place where a turned page begins.
HostPage Page(std::function<void(EntryList&)> entries = {}) {
  HostPage page;
  page.width = 144.5;
  page.height = 144;
  page.image = Figure();
  page.entries = std::move(entries);
  return page;
}

struct Case {
  const char* name;
  bool mirror, negative;  // the values sent; a key is sent only when its value is given
  bool sendMirror, sendNegative;
};

const Case kCases[] = {
    {"plain", false, false, false, false},       {"MirrorPrint", true, false, true, false},
    {"NegativePrint", false, true, false, true}, {"both", true, true, true, true},
    {"both false", false, false, true, true},
};

// Whether the raster pixel (x, y) is black as the page was drawn, after the host's rendering.
bool Black(const HostImage& image, const EngineRecord& engine, const Case& c, int32_t x, int32_t y) {
  const int32_t from = c.mirror ? engine.pixelWidth - 1 - x : x;
  const bool drawn = from < image.width && y < image.height && *image.At(from, y) == 255;
  return drawn != c.negative;
}

// Every raster pixel prints as its black or paper says: a black pixel is a large dot in the cell,
// the one dot at that level of the gray screen, so the dots draw the raster exactly; nothing is
// printed beside or below the raster, and no other ink prints.
TEST(MirrorNegative, TheHostRendersTheFieldsAndThePagePrintsAsTheyDefineIt) {
  HostPrinter host;
  ASSERT_TRUE(host.ok()) << host.error();
  const HostResult plain = host.Print(Page());
  ASSERT_TRUE(plain.printed()) << plain.answer;
  ASSERT_EQ(plain.engine.pixelWidth, 1301);
  ASSERT_EQ(plain.engine.byteWidth, 1304);
  ASSERT_EQ(plain.engine.mirrored, 0);
  ASSERT_EQ(plain.engine.invert, 0);
  // The figure's frame holds the raster's first column and line: there its dots begin.
  const Origin o = FirstDot(plain.job.pages[0], inspect::kBlack);
  const HostImage image = Figure();

  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const HostResult r = host.Print(Page([&c](EntryList& list) {
      if (c.sendMirror) list.Bool("MirrorPrint", c.mirror);
      if (c.sendNegative) list.Bool("NegativePrint", c.negative);
    }));
    ASSERT_TRUE(r.printed()) << r.answer;
    EXPECT_EQ(r.engine.mirrored, c.mirror ? 1 : 0);
    EXPECT_EQ(r.engine.invert, c.negative ? 1 : 0);
    ASSERT_EQ(r.engine.pixelWidth, plain.engine.pixelWidth);
    ASSERT_EQ(r.engine.pixelHeight, plain.engine.pixelHeight);
    ASSERT_EQ(r.engine.marginLeft, plain.engine.marginLeft);
    ASSERT_EQ(r.engine.marginTop, plain.engine.marginTop);
    const inspect::Page& page = r.job.pages[0];
    int64_t black = 0, wrong = 0;
    for (int32_t y = 0; y < r.engine.pixelHeight; ++y) {
      for (int32_t x = 0; x < r.engine.pixelWidth; ++x) {
        const bool want = Black(image, r.engine, c, x, y);
        black += want ? 1 : 0;
        const int got = page.inks[inspect::kBlack].Get(o.x + x, o.y + y);
        if (got != (want ? 3 : 0) && wrong++ < 5) {
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") prints code " << got << ", not "
                        << (want ? 3 : 0);
        }
      }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(page.dots[inspect::kBlack].total(), black) << "dots outside the raster";
    for (int ink = 0; ink < inspect::kInkCount; ++ink) {
      if (ink != inspect::kBlack) {
        EXPECT_EQ(page.dots[static_cast<size_t>(ink)].total(), 0) << inspect::InkName(ink);
      }
    }
  }
}

// A negative is the page whose every pixel is turned over, paper to black: printed plainly, that
// page strikes the same dots as the first printed with NegativePrint.
TEST(MirrorNegative, ANegativePrintsAsTheNegatedPage) {
  HostPrinter host;
  ASSERT_TRUE(host.ok()) << host.error();
  const HostResult negative = host.Print(Page([](EntryList& list) { list.Bool("NegativePrint", true); }));
  ASSERT_TRUE(negative.printed()) << negative.answer;
  const HostImage figure = Figure();
  HostPage negated = Page();
  negated.image = HostImage(negative.engine.pixelWidth, negative.engine.pixelHeight, 1, 255);
  for (int y = 0; y < figure.height; ++y)
    for (int x = 0; x < figure.width; ++x)
      *negated.image.At(x, y) = static_cast<uint8_t>(255 - *figure.At(x, y));
  const HostResult plain = host.Print(negated);
  ASSERT_TRUE(plain.printed()) << plain.answer;
  EXPECT_EQ(plain.engine.invert, 0);
  for (int ink = 0; ink < inspect::kInkCount; ++ink) {
    const inspect::DotPlane &p = negative.job.pages[0].inks[static_cast<size_t>(ink)],
                            &q = plain.job.pages[0].inks[static_cast<size_t>(ink)];
    ASSERT_EQ(p.height(), q.height()) << ink;
    for (int32_t y = 0; y < p.height(); ++y)
      ASSERT_EQ(p.Line(y), q.Line(y)) << "ink " << ink << " line " << y;
  }
}

// The fields are the page's: the settings work on every colour model the printer takes, except
// that a CMYK page keeps the inversion the printer had, whatever NegativePrint says.
TEST(MirrorNegative, ACmykPageKeepsItsInversion) {
  for (const char* model : {"DeviceGray", "DeviceRGB", "DeviceCMYK"}) {
    SCOPED_TRACE(model);
    HostPrinter host;
    ASSERT_TRUE(host.ok()) << host.error();
    HostPage page = Page([](EntryList& list) {
      list.Bool("MirrorPrint", true);
      list.Bool("NegativePrint", true);
    });
    page.colourModel = model;
    page.image = HostImage();
    const HostResult r = host.Print(page);
    EXPECT_EQ(r.answer, 0);
    EXPECT_EQ(r.engine.mirrored, 1);
    EXPECT_EQ(r.engine.invert, std::string(model) == "DeviceCMYK" ? 0 : 1);
  }
}

}  // namespace
}  // namespace korvane::testing
