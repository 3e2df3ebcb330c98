// Whole jobs through the exports: the bytes that reach the port for each way a job can go.
#include <stdlib.h>

#include <algorithm>
#include <climits>
#include <string>
#include <thread>

#include "expected_commands.h"
#include "module_host.h"
#include "platform/file.h"

namespace korvane::testing {
namespace {

class JobTest : public ModuleHost {
 protected:
  void StartJob(int32_t spoolFlags = 0, int32_t spoolRequest = 0) {
    ASSERT_EQ(Start(), 0);
    PPAJobInfo job{0, spoolFlags, 0};
    ASSERT_EQ(ex_.jobStart(&job), 0);
    engine().spoolRequest = spoolRequest;
  }
};

TEST_F(JobTest, OnePageIsFramedByTheJobPageAndEndSequences) {
  StartJob();
  PageSpec page;
  SetPage(page);
  EXPECT_EQ(engine().pixelWidth, 428);
  EXPECT_EQ(engine().pixelHeight, 874);
  EXPECT_EQ(engine().byteWidth, 432);
  EXPECT_EQ(RenderPage(page), 0);
  EXPECT_EQ(ex_.jobEnd(handle()), 0);
  EXPECT_EQ(PortBytes(), Cat({JobSequence(), SmallGrayPage(), kFormFeed, EndOfJob()}));
}

TEST_F(JobTest, ACancelledPageEndsWithTheAbortSequence) {
  StartJob();
  PageSpec page;
  SetPage(page);
  ASSERT_EQ(RenderPage(page, 1), 0);
  ex_.status(nullptr, 1, nullptr);
  EXPECT_EQ(RenderPage(page), 1) << "every later band answers the cancel flag";
  EXPECT_EQ(ex_.jobEnd(handle()), 0);
  EXPECT_EQ(PortBytes(), Cat({JobSequence(), SmallGrayPage(), AbortJob()}));
}

TEST_F(JobTest, SpoolModesSendEachCopyOnce) {
  struct Case {
    int32_t flags, request, copies, pagesSent;
  } cases[] = {
      {0, 0, 3, 1},  // no spool request: the page goes to the port once
      {0, 1, 1, 1},  // spooling extra copies of a single copy: no spool file
      {0, 1, 3, 3},  // once directly, twice from the spool file
      {2, 1, 3, 3},  // spool only: three times from the spool file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "flags " << c.flags << " request " << c.request << " copies " << c.copies);
    platform::RemoveFile(port_);
    StartJob(c.flags, c.request);
    PageSpec page;
    page.copies = c.copies;
    SetPage(page);
    EXPECT_EQ(RenderPage(page), 0);
    EXPECT_EQ(ex_.jobEnd(handle()), 0);
    EXPECT_EQ(PortBytes(),
              Cat({JobSequence(), Repeat(Cat({SmallGrayPage(), kFormFeed}), c.pagesSent), EndOfJob()}));
    EXPECT_FALSE(platform::FileExists(dir_ + "/RasterSpoolFile"));
    End();
  }
}

TEST_F(JobTest, ChangedPageParametersRestartThePrintJobAfterItsEnd) {
  StartJob();
  PageSpec first;
  SetPage(first);
  ASSERT_EQ(RenderPage(first), 0);
  PageSpec second;
  second.resolutionY = 360;
  SetPage(second);
  // At 360 dpi down: margin top 36 / 2, 100 x 5 - 126 / 2 = 437 lines, units 8 and 4.
  EXPECT_EQ(engine().marginTop, 18);
  EXPECT_EQ(engine().pixelHeight, 437);
  ASSERT_EQ(RenderPage(second), 0);
  // A third page differing only in its copies does not restart.
  PageSpec third = second;
  third.copies = 2;
  SetPage(third);
  ASSERT_EQ(RenderPage(third), 0);
  EXPECT_EQ(ex_.jobEnd(handle()), 0);
  const Bytes page360 = PageSequence({720, 360, 500, 45, 482, 250, 500, 1});
  EXPECT_EQ(PortBytes(), Cat({JobSequence(), SmallGrayPage(), kFormFeed, EndOfJob(), JobSequence(), page360,
                              kFormFeed, page360, kFormFeed, EndOfJob()}));
}

TEST_F(JobTest, OnlyLinesWithInkAreHalftoned) {
  // The weave stand-in sends one "H" for each output line of a halftoned pair.
  struct Case {
    const char* model;
    uint8_t fill;
    size_t marks;
  } cases[] = {
      {"DeviceGray", 0, 0},      // gray 0 is paper
      {"DeviceGray", 255, 874},  // black
      {"DeviceCMYK", 0, 0},      // no ink
      {"DeviceRGB", 0, 874},     // all-zero RGB is solid black, not paper
      {"DeviceRGB", 255, 874},   // RGB paper is not zero, so it goes to the engines too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.model << " filled with " << int{c.fill});
    platform::RemoveFile(port_);
    StartJob();
    PageSpec page;
    page.colourModel = c.model;
    page.fill = c.fill;
    page.bandHeight = 100;
    SetPage(page);
    EXPECT_EQ(RenderPage(page), 0);
    EXPECT_EQ(ex_.jobEnd(handle()), 0);
    const int k = std::string(c.model) == "DeviceGray" ? 1 : 2;
    EXPECT_EQ(PortBytes(), Cat({JobSequence(), PageSequence({720, 720, 1000, 90, 964, 500, 1000, k}),
                                Bytes(c.marks, 'H'), kFormFeed, EndOfJob()}));
    End();
  }
}

TEST_F(JobTest, AHalftoneRefusalFailsTheBand) {
  env_.Set("KORVANE_STANDIN_HALFTONE", "512");  // the engines answer positive codes
  StartJob();
  PageSpec page;
  page.fill = 255;
  SetPage(page);
  EXPECT_EQ(RenderPage(page), -13006);
  env_.Restore();
  EXPECT_EQ(ex_.jobEnd(handle()), 0);
  EXPECT_EQ(PortBytes(), Cat({JobSequence(), SmallGrayPage(), AbortJob()}));
}

// Entry 2 of the parameter block says the job's colour links are set up; every job end clears it,
// whether the host hands its private handle back or not, and whether a print job ran or not.
TEST_F(JobTest, EveryJobEndClearsTheColourSetUpMark) {
  for (const bool withHandle : {true, false}) {
    for (const bool printed : {true, false}) {
      SCOPED_TRACE(::testing::Message()
                   << (withHandle ? "handle" : "no handle") << ", " << (printed ? "a page" : "no page"));
      platform::RemoveFile(port_);
      StartJob();
      ASSERT_EQ(handle()->setParameter(kColourSetupDone, 1), 0);  // as the first colour request leaves it
      if (printed) {
        PageSpec page;
        SetPage(page);
        ASSERT_EQ(RenderPage(page), 0);
      }
      EXPECT_EQ(ex_.jobEnd(withHandle ? handle() : nullptr), 0);
      EXPECT_EQ(Parameter(kColourSetupDone), 0);
      End();
    }
  }
}

TEST_F(JobTest, TheJobEndTwiceSendsNothingMore) {
  StartJob();
  PageSpec page;
  SetPage(page);
  ASSERT_EQ(RenderPage(page), 0);
  EXPECT_EQ(ex_.jobEnd(handle()), 0);
  const Bytes once = PortBytes();
  EXPECT_EQ(ex_.jobEnd(handle()), 0);
  EXPECT_EQ(PortBytes(), once);
}

TEST_F(JobTest, TheModuleEndsInMidJobAndStartsAgain) {
  StartJob();
  PageSpec page;
  page.fill = 255;
  SetPage(page);
  ASSERT_EQ(RenderPage(page, 2), 0);
  End();
  platform::RemoveFile(port_);
  StartJob();
  SetPage(PageSpec{});
  EXPECT_EQ(RenderPage(PageSpec{}), 0);
  EXPECT_EQ(ex_.jobEnd(handle()), 0);
  EXPECT_EQ(PortBytes(), Cat({JobSequence(), SmallGrayPage(), kFormFeed, EndOfJob()}));
}

TEST_F(JobTest, ExternalCommandsReachTheJobSequence) {
  StartJob();
  EXPECT_EQ(ExternalCommand("A1,12"), 1);
  EXPECT_EQ(ExternalCommand("0x12,A0"), 0) << "0x is one token without a comma after it: A0 is never read";
  PageSpec page;
  SetPage(page);
  ASSERT_EQ(RenderPage(page), 0);
  EXPECT_EQ(ex_.jobEnd(handle()), 0);
  // Roll paper: bottom margin 36 instead of 90, so 1000 - 72 = 928 lines.
  const Bytes rollPage = PageSequence({720, 720, 1000, 90, 90 + 928, 500, 1000, 1});
  EXPECT_EQ(PortBytes(), Cat({JobSequence(true), rollPage, kFormFeed, EndOfJob()}));
}

TEST_F(JobTest, PortFailuresReachTheHost) {
  for (const char* target : {"/dev/full", "/nonexistent-folder/port"}) {
    SCOPED_TRACE(target);
    SetPrinterName(target);
    StartJob();
    PageSpec page;
    SetPage(page);
    EXPECT_LT(RenderPage(page), 0);
    End();
  }
}

TEST_F(JobTest, BandsThatDoNotFitTheirDataAreRefused) {
  StartJob();
  PageSpec page;
  SetPage(page);
  Bytes band(static_cast<size_t>(engine().byteWidth) * 10);
  RipBandRecord record{};
  record.data = band.data();
  record.size = static_cast<int32_t>(band.size()) - 1;
  record.lineCount = 10;
  EXPECT_LT(host_.description.renderMain(&engine(), &record, nullptr, handle()), 0);

  // CMYK bytes are reversed a word at a time: a 6-byte line would have its last word cut in two.
  engine().colorModel = 3;
  engine().byteWidth = 6;
  Bytes cmyk = {1, 2, 3, 4, 5, 6};
  record.data = cmyk.data();
  record.size = 6;
  record.lineCount = 1;
  EXPECT_LT(host_.description.renderMain(&engine(), &record, nullptr, handle()), 0);
  EXPECT_EQ(cmyk, (Bytes{1, 2, 3, 4, 5, 6})) << "a refused band is not touched";
  EXPECT_TRUE(PortBytes().empty()) << "nothing started for a refused band";
}

TEST_F(JobTest, PageSizesNoCountHoldsStillEndTheJob) {
  StartJob();
  ExternalCommand("M2");
  PageSpec page;
  page.width = 1e9f;  // points, exact in a float
  page.height = 1e9f;
  SetPage(page);
  EntryList margins;
  margins.Pair("Margins", 3e9f, -3e9f);
  SetPageDevice(margins, 1);
  EXPECT_EQ(engine().marginLeft, INT32_MIN) << "no integer holds it: the processor's indefinite value";
  EXPECT_EQ(engine().marginTop, INT32_MIN);
  EXPECT_EQ(RenderPage(page), 0);
  EXPECT_EQ(ex_.jobEnd(handle()), 0);
  // The borderless paper is (10^9 - 9) x (10^9 - 8) points of 10 dots, which wrap in 32 bits:
  // 9,999,999,910 - 2 x 2^32 = 1,410,065,318 and 9,999,999,920 - 2 x 2^32 = 1,410,065,328.
  const Bytes dimension = Cat({Hex({0x1B, 0x28, 0x53, 0x08, 0x00}), Le32(1410065318u), Le32(1410065328u)});
  const Bytes port = PortBytes();
  EXPECT_NE(std::search(port.begin(), port.end(), dimension.begin(), dimension.end()), port.end());
}

TEST_F(JobTest, NoPageIsProducedBeforeOutputPage) {
  StartJob();
  EntryList list;
  list.Pair("PageSize", 50, 100);
  list.Bool("OutputPage", false);
  SetPageDevice(list, 1);
  EXPECT_EQ(Parameter(kOutputPage), 0);
  EXPECT_EQ(RenderPage(PageSpec{}), 0);
  EXPECT_EQ(ex_.jobEnd(handle()), 0);
  EXPECT_TRUE(PortBytes().empty());
}

}  // namespace
}  // namespace korvane::testing
