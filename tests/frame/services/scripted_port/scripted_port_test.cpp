// The port object against a transport whose answers the test writes: what it takes as delivered,
// what it sends again and when it gives up.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <vector>

#include "../services_fixture.h"
#include "frame/services/io_handler.h"

namespace korvane {
namespace {

using ScriptFn = void (*)(const int32_t*, int32_t);
using BytesFn = const uint8_t* (*)(size_t*);
using CallsFn = int32_t (*)();
using CallHook = int32_t (*)(int32_t call, const uint8_t* data, int32_t count, int32_t answer);
using HookFn = void (*)(CallHook);

// The transport the port object loaded: the library beside this program, opened a second time.
struct Script {
  Script() {
    const auto path = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "libRkIO_Lib.so";
    handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle) return;
    set = reinterpret_cast<ScriptFn>(::dlsym(handle, "ScriptWriteAnswers"));
    bytes = reinterpret_cast<BytesFn>(::dlsym(handle, "ScriptedBytes"));
    calls = reinterpret_cast<CallsFn>(::dlsym(handle, "ScriptedWriteCalls"));
    onWrite = reinterpret_cast<HookFn>(::dlsym(handle, "ScriptOnWrite"));
  }
  ~Script() {
    if (onWrite) onWrite(nullptr);
    if (handle) ::dlclose(handle);
  }
  std::vector<uint8_t> Taken() const {
    size_t size = 0;
    const uint8_t* data = bytes(&size);
    return std::vector<uint8_t>(data, data + size);
  }
  void* handle = nullptr;
  ScriptFn set = nullptr;
  BytesFn bytes = nullptr;
  CallsFn calls = nullptr;
  HookFn onWrite = nullptr;
};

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
  Script script;
  ASSERT_TRUE(script.set && script.bytes && script.calls) << ::dlerror();
  const std::vector<uint8_t> preamble = Preamble();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    script.set(c.answers.data(), static_cast<int32_t>(c.answers.size()));
    int32_t length = static_cast<int32_t>(preamble.size());
    EXPECT_EQ(io.Write(preamble.data(), &length), c.result);
    EXPECT_EQ(script.calls(), c.calls);
    EXPECT_EQ(script.Taken(), c.delivered ? preamble : std::vector<uint8_t>());
  }
}

// A port that stays busy is asked once and then kPortBusyWriteRetries more times, a pause apart.
TEST_F(ScriptedPort, APortThatStaysBusyIsGivenUpOn) {
  IOHandler io(1, nullptr, 0, "USB001");
  Script script;
  ASSERT_TRUE(script.set) << ::dlerror();
  const int32_t busy = kPortBusy;
  script.set(&busy, 1);
  const std::vector<uint8_t> preamble = Preamble();
  int32_t length = static_cast<int32_t>(preamble.size());
  EXPECT_EQ(io.Write(preamble.data(), &length), kPortBusy);
  EXPECT_EQ(script.calls(), 1 + kPortBusyWriteRetries);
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
  Script script;
  ASSERT_TRUE(script.set && script.onWrite) << ::dlerror();
  gCancelled = false;
  const int32_t busy = kPortBusy;
  script.set(&busy, 1);
  script.onWrite(&CancelAtThirdCall);
  const std::vector<uint8_t> preamble = Preamble();
  int32_t length = static_cast<int32_t>(preamble.size());
  EXPECT_EQ(io.Write(preamble.data(), &length), kPortBusy);
  EXPECT_EQ(script.calls(), 3) << "the port was asked again after the cancel";
  EXPECT_TRUE(script.Taken().empty());
  script.onWrite(nullptr);

  script.set(&busy, 1);
  EXPECT_EQ(io.Write(preamble.data(), &length), kPortBusy);
  EXPECT_EQ(script.calls(), 1);

  script.set(nullptr, 0);
  EXPECT_EQ(io.Write(preamble.data(), &length), 0);
  EXPECT_EQ(script.Taken(), preamble);
  gCancelled = false;
}

}  // namespace
}  // namespace korvane
