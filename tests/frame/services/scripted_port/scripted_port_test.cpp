// The port object against a transport whose answers the test writes: what it takes as delivered,
// what it sends again and when it gives up.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "../services_fixture.h"
#include "frame/services/io_handler.h"
#include "scripted_transport.h"

namespace korvane {
namespace {

using testing::ScriptedTransport;

// The job's first block: 16,384 bytes, each position its own value so a repeat shows.
std::vector<uint8_t> Preamble() {
  std::vector<uint8_t> block(16384);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7 + i / 256);
  return block;
}

using ScriptedPort = testing::ServicesTest;

// Any answer that is not negative means the block went out: it reaches the port once, whether the
// transport counts bytes, answers 0 or answers a number that is neither. A busy port (-3259) is
// asked again after a pause until it takes the block; any other refusal is the answer at once.
TEST_F(ScriptedPort, ABlockTheTransportDidNotRefuseIsNeverSentAgain) {
  struct Case {
    const char* what;
    std::vector<int32_t> answers;
    int32_t result;
    int32_t calls;
    bool delivered;
  };
  const Case cases[] = {
      {"answers 0 for success", {0}, 0, 1, true},
      {"answers the byte count", {16384}, 0, 1, true},
      {"answers 1 for success", {1}, 0, 1, true},
      {"answers fewer bytes than it was given", {100}, 0, 1, true},
      {"busy twice, then takes it", {kPortBusy, kPortBusy, 0}, 0, 3, true},
      {"refuses the data", {-3264}, -3264, 1, false},
      {"busy, then refuses", {kPortBusy, -3264}, -3264, 2, false},
  };
  IOHandler io(1, nullptr, 0, "USB001");
  ASSERT_TRUE(io.HasTransport());
  ScriptedTransport script;
  ASSERT_TRUE(script.ok()) << ::dlerror();
  const std::vector<uint8_t> preamble = Preamble();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    script.writeAnswers(c.answers.data(), static_cast<int32_t>(c.answers.size()));
    int32_t length = static_cast<int32_t>(preamble.size());
    EXPECT_EQ(io.Write(preamble.data(), &length), c.result);
    EXPECT_EQ(script.writeCalls(), c.calls);
    EXPECT_EQ(script.Taken(), c.delivered ? preamble : std::vector<uint8_t>());
  }
}

// A port that stays busy is asked once and then kPortBusyWriteRetries more times, a pause apart.
TEST_F(ScriptedPort, APortThatStaysBusyIsGivenUpOn) {
  IOHandler io(1, nullptr, 0, "USB001");
  ScriptedTransport script;
  ASSERT_TRUE(script.ok()) << ::dlerror();
  const int32_t busy = kPortBusy;
  script.writeAnswers(&busy, 1);
  const std::vector<uint8_t> preamble = Preamble();
  int32_t length = static_cast<int32_t>(preamble.size());
  EXPECT_EQ(io.Write(preamble.data(), &length), kPortBusy);
  EXPECT_EQ(script.writeCalls(), 1 + kPortBusyWriteRetries);
  EXPECT_TRUE(script.Taken().empty());
}

// The host's cancel, as the port sees it: stored while the port gives its third busy answer.
std::atomic<bool> gCancelled{false};
int32_t CancelAtThirdCall(int32_t call, const uint8_t*, int32_t, int32_t answer) {
  if (call == 3) gCancelled = true;
  return answer;
}

// Once the job is cancelled a busy port is not waited for: the block in hand is given up after the
// busy answer during which the cancel came, and a later block is offered once. A cancel does not
// stop a write the port takes, only the wait: what ends a job after a cancel is the caller's.
TEST_F(ScriptedPort, ACancelEndsTheWaitForABusyPort) {
  IOHandler io(1, nullptr, 0, "USB001");
  io.SetWaitCancelled([] { return gCancelled.load(); });
  ScriptedTransport script;
  ASSERT_TRUE(script.ok()) << ::dlerror();
  gCancelled = false;
  const int32_t busy = kPortBusy;
  script.writeAnswers(&busy, 1);
  script.onWrite(&CancelAtThirdCall);
  const std::vector<uint8_t> preamble = Preamble();
  int32_t length = static_cast<int32_t>(preamble.size());
  EXPECT_EQ(io.Write(preamble.data(), &length), kPortBusy);
  EXPECT_EQ(script.writeCalls(), 3) << "the port was asked again after the cancel";
  EXPECT_TRUE(script.Taken().empty());
  script.onWrite(nullptr);

  script.writeAnswers(&busy, 1);
  EXPECT_EQ(io.Write(preamble.data(), &length), kPortBusy);
  EXPECT_EQ(script.writeCalls(), 1);

  script.writeAnswers(nullptr, 0);
  EXPECT_EQ(io.Write(preamble.data(), &length), 0);
  EXPECT_EQ(script.Taken(), preamble);
  gCancelled = false;
}

}  // namespace
}  // namespace korvane
