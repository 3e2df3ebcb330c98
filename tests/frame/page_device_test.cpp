// Page-device negotiation and the page geometry it computes, worked out for the test printer: 720 dpi,
// margins 36/720 inch on each side, a reach X of 17280 dots across, pages from 36 x 36 to 1728 x 4000.
#include <cstring>
#include <string>
#include <vector>

#include "module_host.h"

namespace korvane::testing {
namespace {

class PageDeviceTest : public ModuleHost {
 protected:
  void SetUp() override {
    ModuleHost::SetUp();
    ASSERT_EQ(Start(), 0);
  }
};

TEST_F(PageDeviceTest, HWResolutionJudgesTheBasicKeysTogether) {
  struct Case {
    float x, y;
    bool accepted;
  } cases[] = {{720, 360, true}, {360, 360, true}, {10, 10, true}, {600, 600, false}, {10, 12, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << " x " << c.y);
    EntryList list;
    PageDeviceEntry& orientation = list.Integer("Orientation", 0);
    PageDeviceEntry& size = list.Pair("PageSize", 595, 842);
    PageDeviceEntry& resolution = list.Pair("HWResolution", c.x, c.y);
    PageDeviceEntry& model = list.Name("ProcessColorModel", "DeviceRGB");
    SetPageDevice(list, 0);
    for (PageDeviceEntry* e : {&orientation, &size, &resolution, &model})
      EXPECT_EQ(e->accepted, c.accepted ? 1 : 0);
  }
}

TEST_F(PageDeviceTest, KeysAreJudgedByTheirValues) {
  EntryList list;
  PageDeviceEntry& cmy = list.Name("ProcessColorModel", "DeviceCMY");
  PageDeviceEntry& unknownMedia = list.Name("MediaType", "X999Unknown");
  PageDeviceEntry& trays = list.Dictionary("InputAttributes", {"0", "1", "Priority"});
  PageDeviceEntry& tooMany = list.Dictionary("OutputAttributes", {"0", "1"});
  PageDeviceEntry& white = list.Name("MediaColor", "white");
  PageDeviceEntry& pink = list.Name("MediaColor", "pink");  // filed over the first
  PageDeviceEntry& manualFeed = list.Bool("ManualFeed", true);
  PageDeviceEntry& copies = list.Integer("NumCopies", -1);
  PageDeviceEntry& device = list.Name("OutputDevice", "Fax");
  SetPageDevice(list, 0);
  EXPECT_EQ(cmy.accepted, 0);
  EXPECT_EQ(unknownMedia.accepted, 0);
  EXPECT_EQ(trays.accepted, 1);
  EXPECT_EQ(tooMany.accepted, 0) << "one output bin: keys begin with 0 only";
  EXPECT_EQ(white.accepted, 7) << "a later entry with the same key replaces it";
  EXPECT_EQ(pink.accepted, 0);
  EXPECT_EQ(manualFeed.accepted, 7) << "recognised, never judged";
  EXPECT_EQ(copies.accepted, 7);
  EXPECT_EQ(device.accepted, 7);

  EntryList lenient;
  PageDeviceEntry& media = lenient.Name("MediaType", "X999Unknown");
  PageDeviceEntry& third = lenient.Dictionary("InputAttributes", {"2"});
  SetPageDevice(lenient, 0, 1);
  EXPECT_EQ(media.accepted, 1) << "inquire with the flag accepts without a look-up";
  EXPECT_EQ(third.accepted, 0) << "two trays: 0 and 1";
}

TEST_F(PageDeviceTest, SetModeStoresTheModelAndOutputPage) {
  EntryList list;
  list.Name("ProcessColorModel", "DeviceCMYK");
  list.Bool("OutputPage", true);
  list.Integer("Duplex", 1);
  PageDeviceEntry& size = list.Pair("PageSize", 50, 100);
  SetPageDevice(list, 1);
  EXPECT_EQ(engine().colorModel, 3);
  EXPECT_EQ(Parameter(kOutputPage), 1);
  EXPECT_EQ(size.accepted, 7) << "set mode leaves the PageSize answer as given";
  EXPECT_EQ(engine().byteWidth, 432 * 4);

  EntryList cmy;
  cmy.Name("ProcessColorModel", "DeviceCMY");
  SetPageDevice(cmy, 1);
  EXPECT_EQ(engine().colorModel, 3) << "a rejected model keeps the previous one";
}

std::vector<std::string> Stored(const KorvaneNameList* list) {
  std::vector<std::string> names;
  for (int i = 0; list && i < list->count; ++i) names.push_back(list->names[i] ? list->names[i] : "(null)");
  return names;
}

TEST_F(PageDeviceTest, SeparationsAreCheckedAgainstTheColourants) {
  EntryList names;
  names.Name("ProcessColorModel", "DeviceCMYK");
  PageDeviceEntry& colours = names.Names("SeparationColorNames", {"Cyan", "Black"});
  SetPageDevice(names, 1);
  EXPECT_EQ(colours.accepted, 1);
  EXPECT_EQ(Stored(engine().separationColorNames), (std::vector<std::string>{"Cyan", "Black"}));

  // The order is stored and then laid out in the model's colourant order, cut to its own length.
  EntryList order;
  order.Names("SeparationColorNames", {"Cyan", "Black"});
  PageDeviceEntry& sequence = order.Names("SeparationOrder", {"Black", "Cyan"});
  SetPageDevice(order, 1);
  EXPECT_EQ(sequence.accepted, 1);
  EXPECT_EQ(Stored(engine().separationOrder), (std::vector<std::string>{"Cyan", "(null)"}));

  EntryList spot;
  PageDeviceEntry& spotColours = spot.Names("SeparationColorNames", {"Gold"});
  PageDeviceEntry& spotOrder = spot.Names("SeparationOrder", {"Gold", "Silver"});
  SetPageDevice(spot, 0);
  EXPECT_EQ(spotColours.accepted, 0) << "not a colourant of CMYK";
  EXPECT_EQ(spotOrder.accepted, 0) << "Silver is neither given nor a colourant";

  EntryList separations;
  PageDeviceEntry& on = separations.Bool("Separations", true);
  PageDeviceEntry& gold = separations.Names("SeparationColorNames", {"Gold"});
  SetPageDevice(separations, 0);
  EXPECT_EQ(on.accepted, 1) << "a banded device (type 1) separates";
  EXPECT_EQ(gold.accepted, 1);
  EXPECT_EQ(engine().packing, 2);

  // A separations model names its colourants by this list: an empty one is refused, separating or not.
  engine().colorModel = 5;
  for (bool separating : {true, false}) {
    EntryList none;
    none.Bool("Separations", separating);
    PageDeviceEntry& empty = none.Names("SeparationColorNames", {});
    SetPageDevice(none, 0);
    EXPECT_EQ(empty.accepted, 0) << "separating " << separating;
  }
}

struct Geometry {
  const char* name;
  const char* commands;
  float width, height;
  float mediaWidth, mediaHeight;
  int longEdgeScan, originLeadingEdge, marginLeft, marginTop, pixelWidth, pixelHeight, byteWidth;
};

// Dots are ten per point at 720 dpi. Without a turn the cut is L + R across and T + B down, B being
// 90 on sheets (paper source 0), mb = 36 on rolls and R with bottom-margin mode 1.
const Geometry kGeometries[] = {
    {"A4 portrait", "", 595, 842, 595, 842, 0, 0, 36, 36, 5950 - 72, 8420 - 126, 5880},
    {"landscape limit 1000 turns it", "O1000", 595, 842, 842, 595, 1, 0, 36, 36, 8420 - 72, 5950 - 72, 8352},
    {"landscape limit 800 does not", "O0800", 595, 842, 595, 842, 0, 0, 36, 36, 5950 - 72, 8420 - 126, 5880},
    {"bottom-margin mode 1", "K1", 595, 842, 595, 842, 0, 0, 36, 36, 5950 - 72, 8420 - 72, 5880},
    {"borderless 2 adds 9 points", "M2", 842, 1191, 851, 1200, 0, 0, 0, 0, 8510, 12000, 8512},
    {"borderless on a roll keeps 270 for the cutter", "M2,A1", 842, 1191, 851, 1200, 0, 0, 0, 270, 8510,
     12000, 8512},
    {"smaller than the smallest page", "", 20, 20, 36, 36, 0, 0, 36, 36, 360 - 72, 360 - 126, 288},
    {"landscape within the reach", "", 100, 50, 100, 50, 1, 1, 36, 36, 1000 - 72, 500 - 126, 928},
    // w = 17480 exceeds X = 17280 by 200: centring mode 0 adds 100 to each side; the width is then
    // clamped to the largest page, 1728 points.
    {"centred beyond the reach", "", 1748, 3000, 1748, 3000, 0, 0, 136, 36, 17280 - 272, 30000 - 126, 17008},
};

TEST_F(PageDeviceTest, GeometryOfThePage) {
  for (const Geometry& g : kGeometries) {
    SCOPED_TRACE(g.name);
    End();
    ASSERT_EQ(Start(), 0);
    if (*g.commands) ExternalCommand(g.commands);
    EntryList list;
    list.Pair("PageSize", g.width, g.height);
    list.Name("ProcessColorModel", "DeviceGray");
    SetPageDevice(list, 1);
    EXPECT_EQ(engine().mediaWidth, g.mediaWidth);
    EXPECT_EQ(engine().mediaHeight, g.mediaHeight);
    EXPECT_EQ(engine().longEdgeScan, g.longEdgeScan);
    EXPECT_EQ(engine().originLeadingEdge, g.originLeadingEdge);
    EXPECT_EQ(engine().marginLeft, g.marginLeft);
    EXPECT_EQ(engine().marginTop, g.marginTop);
    EXPECT_EQ(engine().pixelWidth, g.pixelWidth);
    EXPECT_EQ(engine().pixelHeight, g.pixelHeight);
    EXPECT_EQ(engine().byteWidth, g.byteWidth);
    EXPECT_EQ(engine().bandHeight, 64);
  }
}

TEST_F(PageDeviceTest, AnotherResolutionConvertsMarginsButNotTheDotSizes) {
  // The centred page above at 360 dpi: its dot width is still taken at the device's 720 dpi, so it
  // is centred (L = R = 36 + 100); margins and pixels are then counted at 360 dpi, two dots a unit:
  // left 136 / 2 = 68, top 36 / 2 = 18, width 1728 x 5 - 272 / 2 = 8504, height 3000 x 5 - 126 / 2.
  EntryList list;
  list.Pair("PageSize", 1748, 3000);
  list.Pair("HWResolution", 360, 360);
  list.Name("ProcessColorModel", "DeviceGray");
  SetPageDevice(list, 1);
  EXPECT_EQ(engine().resolutionX, 360.0f);
  EXPECT_EQ(engine().marginLeft, 68);
  EXPECT_EQ(engine().marginTop, 18);
  EXPECT_EQ(engine().pixelWidth, 8504);
  EXPECT_EQ(engine().pixelHeight, 14937);
  EXPECT_EQ(engine().byteWidth, 8504);
}

TEST_F(PageDeviceTest, BorderlessPagesStretchTheMatrix) {
  ExternalCommand("M2");
  EntryList list;
  list.Pair("PageSize", 842, 1191);
  SetPageDevice(list, 1);
  const BorderlessInfo& info = *handle()->borderless;
  EXPECT_EQ(info.mode, 2);
  EXPECT_EQ(info.expandedWidth, 851.0f);
  EXPECT_EQ(info.expandedHeight, 1200.0f);
  EXPECT_EQ(info.pageWidth, 842.0f);
  EXPECT_EQ(info.pageHeight, 1191.0f);
  float m[6] = {1, 0, 0, -1, 10, 20};
  host_.description.adjustMatrix(nullptr, m, handle());
  EXPECT_EQ(m[0], 851.0f / 842.0f);
  EXPECT_EQ(m[3], -1 * (1200.0f / 1191.0f));
  EXPECT_EQ(m[4], 0.0f);
  EXPECT_EQ(m[5], 0.0f);
}

TEST_F(PageDeviceTest, AWithoutPageSizeComputesNoGeometry) {
  std::strcpy(handle()->trailer->text, "untouched");
  const int32_t width = engine().pixelWidth;
  EntryList list;
  list.Name("ProcessColorModel", "DeviceGray");
  SetPageDevice(list, 1);
  EXPECT_EQ(engine().pixelWidth, width);
  EXPECT_STREQ(handle()->trailer->text, "untouched");
}

}  // namespace
}  // namespace korvane::testing
