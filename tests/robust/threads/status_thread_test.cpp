// The print server asks for status and cancels from its own thread while a job is printing. These
// tests run under ThreadSanitizer (the tsan build) as well as under AddressSanitizer.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "module_job.h"
#include "platform/file.h"
#include "support/environment.h"
#include "support/temp_folder.h"

namespace korvane::testing {
namespace {

// Calls the status export over and over until told to stop, then cancels when asked to.
class StatusWatcher {
 public:
  StatusWatcher(myPPAstatusFn status, bool cancel) : status_(status), cancel_(cancel) {
    thread_ = std::thread([this] { Watch(); });
  }
  ~StatusWatcher() { Stop(); }
  void Stop() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
  }
  int calls() const { return calls_; }

 private:
  void Watch() {
    const auto start = std::chrono::steady_clock::now();
    while (!done_) {
      StatusRecord status{};
      InkRecord ink{};
      status_(&status, 0, &ink);
      ++calls_;
      if (cancel_ && std::chrono::steady_clock::now() - start > std::chrono::milliseconds(30)) {
        status_(nullptr, 1, nullptr);
        return;
      }
    }
  }
  myPPAstatusFn status_;
  bool cancel_;
  std::atomic<bool> done_{false};
  std::atomic<int> calls_{0};
  std::thread thread_;
};

// A printer that answers, so that the status calls between jobs parse its replies.
class ThreadedStatus : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.ok());
    ASSERT_TRUE(test_support::WriteText(reply_, "ST:03;IQ:506070804F5A60;INK:5abc;"));
    env_.Set("KORVANE_STATUS_REPLY", reply_);
  }
  test_support::TempFolder folder_{"korvane-status-reply"};
  const std::string reply_ = folder_ / "reply";
  test_support::ScopedEnvironment env_;
};

TEST_F(ThreadedStatus, StatusCallsDuringJobsLeaveTheirBytesAlone) {
  ModuleJobs module;
  ASSERT_TRUE(module.ok()) << module.error();
  const JobSpec jobs[] = {{Colours::kGray, 1, 0}, {Colours::kRgb, 1, 0}, {Colours::kGray, 2, 1}};
  for (const JobSpec& job : jobs) {
    const JobResult alone = module.Print(job);
    ASSERT_TRUE(alone.printed()) << alone.answer;
    StatusWatcher watcher(module.status, false);
    const JobResult watched = module.Print(job);
    watcher.Stop();
    EXPECT_GT(watcher.calls(), 0);
    EXPECT_TRUE(watched.printed()) << watched.answer;
    EXPECT_EQ(watched.port, alone.port);
  }
}

TEST_F(ThreadedStatus, ACancelFromTheSideEndsTheJobAndTheNextOnePrints) {
  ModuleJobs module;
  ASSERT_TRUE(module.ok()) << module.error();
  JobSpec big{Colours::kGray, 3, 1};
  big.width = 216;
  big.height = 216;
  const JobSpec small{};
  const JobResult before = module.Print(small);
  ASSERT_TRUE(before.printed()) << before.answer;
  int cancelled = 0;
  for (int round = 0; round < 3; ++round) {
    StatusWatcher watcher(module.status, true);
    const JobResult run = module.Print(big);
    watcher.Stop();
    if (!run.printed()) ++cancelled;
    // The host takes the cancel back with its next status call, as between jobs.
    StatusRecord status{};
    module.status(&status, 0, nullptr);
    EXPECT_EQ(module.Leftovers(), std::vector<std::string>{});
    const JobResult after = module.Print(small);
    EXPECT_TRUE(after.printed()) << after.answer;
    EXPECT_EQ(after.port, before.port);
  }
  EXPECT_GT(cancelled, 0) << "no cancel arrived while a job was printing";
}

}  // namespace
}  // namespace korvane::testing
