// Cancels that come while the port is busy or while a file is on its way, through the exports of a
// module whose port is the scripted transport beside it. The cancel is stored by a second thread,
// as a print server stores it, at a chosen call of the port: the transport tells the test of every
// call, so each case acts on an event of the job and never on a wait.
#include <thread>

#include "../../../expected_commands.h"
#include "../scripted_transport.h"
#include "frame/services/io_handler.h"
#include "module_host.h"
#include "platform/file.h"

namespace korvane::testing {
namespace {

// What the hooks act on; the tests set it before the job and read it afterwards.
struct Plan {
  int32_t cancelValue = 1;
  int32_t cancelAtCall = 0;      // the port call during which the cancel is stored; 0: none
  int32_t busyFromCall = 0;      // from this call on the port answers busy; 0: never
  int32_t refuseAtCall = 0;      // this call is refused outright (-3264); 0: none
  int32_t marksBeforeBusy = -1;  // the port turns busy once this many page marks are in; -1: never
  int32_t freeAfterCalls = 0;    // however busy, the port takes again this many calls after the cancel
  int32_t cancelAfterFeed = -1;  // the cancel comes this many calls after the page's form feed; -1: never
  bool busyAfterCancel = false;  // every call after the cancel's is answered busy
  // Seen:
  int32_t formFeedCall = 0;
  int32_t marksTaken = 0;
  int32_t cancelledAtCall = 0;
  size_t offeredBeforeCancel = 0;
  size_t offeredSoFar = 0;
};
Plan gPlan;
myPPAstatusFn gStatus = nullptr;
constexpr int32_t kRefused = -3264;

void CancelFromAnotherThread(int32_t value) {
  std::thread([value] { gStatus(nullptr, value, nullptr); }).join();
}

// The stand-in weave stage sends one byte "H" for every line it was given to print.
bool IsPageMark(const uint8_t* data, int32_t count) {
  return count == 1 && data && data[0] == 'H';
}

int32_t PlannedAnswer(int32_t call, const uint8_t* data, int32_t count, int32_t answer) {
  Plan& p = gPlan;
  if (p.formFeedCall == 0 && count == 1 && data && data[0] == 0x0C) p.formFeedCall = call;
  const bool afterFeed =
      p.cancelAfterFeed >= 0 && p.formFeedCall > 0 && call == p.formFeedCall + p.cancelAfterFeed;
  if (p.busyFromCall > 0 && call >= p.busyFromCall) answer = kPortBusy;
  if (p.busyAfterCancel && p.cancelledAtCall > 0 && call > p.cancelledAtCall) answer = kPortBusy;
  const bool turnsBusy = p.busyFromCall == 0 && p.marksBeforeBusy >= 0 && p.marksTaken == p.marksBeforeBusy &&
                         IsPageMark(data, count);
  if (turnsBusy) {
    p.busyFromCall = call;
    answer = kPortBusy;
  }
  if (call == p.refuseAtCall) answer = kRefused;
  if (call == p.cancelAtCall || turnsBusy || afterFeed) {
    p.cancelledAtCall = call;
    p.offeredBeforeCancel = p.offeredSoFar;
    CancelFromAnotherThread(p.cancelValue);
  }
  // A build that waits on the busy port despite the cancel is let go in the end, so that it fails
  // the test instead of holding it.
  if (p.cancelledAtCall > 0 && p.freeAfterCalls > 0 && call > p.cancelledAtCall + p.freeAfterCalls)
    answer = 0;
  if (answer >= 0 && IsPageMark(data, count)) ++p.marksTaken;
  p.offeredSoFar += count > 0 ? static_cast<size_t>(count) : 0;
  return answer;
}

class PortCancel : public ModuleHost {
 protected:
  void SetUp() override {
    ModuleHost::SetUp();
    gPlan = Plan{};
    gStatus = ex_.status;
  }
  void TearDown() override {
    transport_.reset();
    ModuleHost::TearDown();
  }
  // Starts the module and takes hold of its transport, every script cleared.
  void StartModule() {
    ASSERT_EQ(Start(), 0);
    transport_ = std::make_unique<ScriptedTransport>();
    ASSERT_TRUE(transport_->ok()) << "the module's port is not the scripted transport: " << ::dlerror();
    transport_->Reset();
  }
  // spoolRequest 1 sends the page once and its further copies from the spool file.
  void StartJob(int32_t spoolRequest = 0) {
    ASSERT_NO_FATAL_FAILURE(StartModule());
    PPAJobInfo job{0, 0, 0};
    ASSERT_EQ(ex_.jobStart(&job), 0);
    engine().spoolRequest = spoolRequest;
  }
  // The band of the page that starts at line first.
  int32_t Band(const PageSpec& page, int32_t first) {
    const int32_t stride = engine().byteWidth;
    Bytes band(static_cast<size_t>(stride) * static_cast<size_t>(page.bandHeight), page.fill);
    RipBandRecord record{};
    record.lineCount = std::min(page.bandHeight, engine().pixelHeight - first);
    record.data = band.data();
    record.size = record.lineCount * stride;
    record.firstLine = first;
    record.copies = page.copies;
    return host_.description.renderMain(&engine(), &record, nullptr, handle());
  }
  Bytes OfferedSinceCancel() const {
    const Bytes all = transport_->Offered();
    return Bytes(all.begin() + static_cast<std::ptrdiff_t>(gPlan.offeredBeforeCancel), all.end());
  }

  std::unique_ptr<ScriptedTransport> transport_;
};

// The port-open loop asks a busy port again only while the cancel flag is not 1: a cancel stored
// during the third busy answer ends it there, with the port's answer, and nothing is sent; a
// cancel of any other value lets it go on until the port opens. Either way the first band was
// already under way, and every band after it answers the cancel flag.
TEST_F(PortCancel, ACancelOfOneEndsThePortOpenLoopOnABusyPort) {
  struct Case {
    int32_t cancel;
    int32_t opens;      // calls of Open_Xprt
    int32_t firstBand;  // the answer of the band that started the print job
    bool jobSequence;   // whether the job's commands reached the port
  } const cases[] = {
      {1, 3, kPortBusy, false},
      {2, 6, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "cancel " << c.cancel);
    ASSERT_NO_FATAL_FAILURE(StartJob());
    // Busy for the first five calls: the port would open at the sixth.
    const int32_t busy[] = {kPortBusy, kPortBusy, kPortBusy, kPortBusy, kPortBusy, 0};
    transport_->openAnswers(busy, 6);
    gPlan = Plan{};
    gPlan.cancelValue = c.cancel;
    gPlan.cancelAtCall = 3;
    transport_->onOpen(&PlannedAnswer);
    PageSpec page;
    SetPage(page);
    EXPECT_EQ(Band(page, 0), c.firstBand);
    EXPECT_EQ(transport_->openCalls(), c.opens);
    EXPECT_EQ(Band(page, page.bandHeight), c.cancel) << "every later band answers the cancel flag";
    EXPECT_EQ(ex_.jobEnd(handle()), 0);
    // A print job that never started is not ended; one that did ends with the abort sequence.
    EXPECT_EQ(transport_->Taken(),
              c.jobSequence ? Cat({JobSequence(), SmallGrayPage(), AbortJob()}) : Bytes{});
    gStatus(nullptr, 0, nullptr);
    transport_.reset();
    End();
  }
}

// The port turns busy in the middle of a page and the cancel comes during its first busy answer.
// The write gives that block up at once instead of asking the port again a hundred times; the rest
// of the band is offered once a block and refused, the bands after it answer the cancel flag and
// offer nothing, and the job's end offers the abort sequence, which stops at its first refused
// command. No byte reaches the printer after the cancel, and the band and the job end both say
// that their bytes did not get through.
TEST_F(PortCancel, ACancelWhileThePortIsBusyEndsTheWaitAndSendsNoMore) {
  ASSERT_NO_FATAL_FAILURE(StartJob());
  gPlan.marksBeforeBusy = 5;
  gPlan.freeAfterCalls = 200;
  transport_->onWrite(&PlannedAnswer);
  PageSpec page;
  page.fill = 0x80;  // every line prints: one mark a line
  SetPage(page);
  ASSERT_EQ(page.bandHeight, 64);
  ASSERT_GT(engine().pixelHeight, 2 * page.bandHeight);
  EXPECT_EQ(Band(page, 0), kPortBusy) << "the band's sixth line did not reach the printer";
  ASSERT_GT(gPlan.cancelledAtCall, 0) << "the port never turned busy";
  const int32_t callsAfterBand = transport_->writeCalls();
  for (int32_t first = page.bandHeight; first < engine().pixelHeight; first += page.bandHeight) {
    EXPECT_EQ(Band(page, first), 1) << "line " << first << " answers the cancel flag";
  }
  EXPECT_EQ(transport_->writeCalls(), callsAfterBand) << "the later bands offered the port nothing";
  EXPECT_EQ(ex_.jobEnd(handle()), kPortBusy) << "the abort sequence did not reach the printer";

  // Lines 6 to 64 of the first band (59 marks), each offered once, then the abort sequence's
  // reset, which the port refuses too, so the sequence goes no further.
  EXPECT_EQ(OfferedSinceCancel(), Cat({Bytes(59, 'H'), kReset}));
  EXPECT_EQ(transport_->Taken(), Cat({JobSequence(), SmallGrayPage(), Bytes(5, 'H')}))
      << "nothing reached the printer after the cancel";
}

// With copies spooled, the page goes to the port once and the spool file is sent again for each
// copy left, the cancel flag read before each of its blocks. At a cancel of 1 each copy that is
// left becomes one block of 65,536 zeros, which ends the raster the printer is waiting for, and the
// job ends with the abort sequence: a cancel during the page's form feed leaves three copies of
// zeros, one during the first copy two. When the port stays busy after the cancel, the first block
// of zeros is given up at once and the copies end there, the page and the job saying so.
TEST_F(PortCancel, ACancelDuringTheCopiesSendsABlockOfZerosForEachCopyLeft) {
  struct Case {
    const char* what;
    int32_t cancelAfterFeed;
    bool busy;
    int32_t page, jobEnd;
    int copiesSent, zeroBlocks;
  } const cases[] = {
      {"cancel during the form feed", 0, false, 0, 0, 0, 3},
      {"cancel during the first copy", 1, false, 0, 0, 1, 2},
      {"cancel during the form feed, the port busy after it", 0, true, kPortBusy, kPortBusy, 0, 0},
  };
  const Bytes copy = Cat({SmallGrayPage(), kFormFeed});
  const Bytes zeros(65536, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(StartJob(1));
    gPlan = Plan{};
    gPlan.cancelAfterFeed = c.cancelAfterFeed;
    gPlan.busyAfterCancel = c.busy;
    gPlan.freeAfterCalls = 200;
    transport_->onWrite(&PlannedAnswer);
    PageSpec page;
    page.copies = 4;
    SetPage(page);
    EXPECT_EQ(RenderPage(page), c.page);
    EXPECT_EQ(ex_.jobEnd(handle()), c.jobEnd);
    Bytes expected = Cat({JobSequence(), copy, Repeat(copy, c.copiesSent), Repeat(zeros, c.zeroBlocks)});
    if (!c.busy) expected = Cat({expected, AbortJob()});
    EXPECT_EQ(transport_->Taken(), expected);
    if (c.busy) {
      EXPECT_EQ(OfferedSinceCancel(), Cat({kFormFeed, zeros, kReset}));
    }
    EXPECT_FALSE(platform::FileExists(dir_ + "/RasterSpoolFile"));
    gStatus(nullptr, 0, nullptr);
    transport_.reset();
    End();
  }
}

// myPPAcontrol sends a file in blocks of 4096 bytes and looks at the cancel flag before each: any
// value but 0 stops it. A cancel stored while the third block is on its way lets that block finish
// and sends no more. A cancel of 1 while the port is busy with the third block gives that block up
// at once, and the send says that it did not get through; a block the port refuses outright ends
// the send too, since a file with a hole in it is no longer the file.
TEST_F(PortCancel, ACancelWhileAFileIsSentStopsTheSend) {
  // 40,000 bytes: nine full blocks and one of 3136; each position its own value, so a gap shows.
  Bytes file(40000);
  for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i * 13 + i / 251);
  const std::string path = dir_ + "/job.prn";
  ASSERT_TRUE(platform::WriteFileAtomically(path, file));
  const auto Head = [&](size_t n) {
    return Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
  };
  struct Case {
    const char* what;
    int32_t cancel, cancelAt, busyFrom, refuseAt;
    int32_t answer;
    size_t taken, offered;
  } const cases[] = {
      {"no cancel", 0, 0, 0, 0, 0, 40000, 40000},
      {"cancel 1 during the third block", 1, 3, 0, 0, 0, 12288, 12288},
      {"cancel 2 during the third block", 2, 3, 0, 0, 0, 12288, 12288},
      {"cancel -1 during the third block", -1, 3, 0, 0, 0, 12288, 12288},
      {"cancel 1 while the port is busy with the third block", 1, 3, 3, 0, kPortBusy, 8192, 12288},
      {"the port refuses the third block", 0, 0, 0, 3, kRefused, 8192, 12288},
  };
  ASSERT_NO_FATAL_FAILURE(StartModule());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    transport_->Reset();
    gPlan = Plan{};
    gPlan.cancelValue = c.cancel;
    gPlan.cancelAtCall = c.cancelAt;
    gPlan.busyFromCall = c.busyFrom;
    gPlan.refuseAtCall = c.refuseAt;
    gPlan.freeAfterCalls = 200;
    transport_->onWrite(&PlannedAnswer);
    std::string name = path;
    EXPECT_EQ(ex_.control(0, nullptr, name.data()), c.answer);
    EXPECT_EQ(transport_->openCalls(), 1);
    EXPECT_EQ(transport_->Taken(), Head(c.taken));
    EXPECT_EQ(transport_->Offered().size(), c.offered) << "a block was offered again, or one too many";
    gStatus(nullptr, 0, nullptr);
  }
}

}  // namespace
}  // namespace korvane::testing
