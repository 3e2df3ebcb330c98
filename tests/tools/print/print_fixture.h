// A scratch folder per test, a temporary folder of its own for korvane-print (so that what a job
// leaves there can be seen), and the job read back by the inspector's decoder.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "inspect.h"
#include "platform/file.h"
#include "print_run.h"

namespace korvane::testing {

class PrintToolFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    ASSERT_TRUE(platform::MakeDirectory(temp()));
  }
  std::string temp() const { return folder_ / "tmp"; }
  // korvane-print with this test's temporary folder.
  RunResult Run(const std::vector<std::string>& args, std::map<std::string, std::string> env = {}) {
    env.emplace("TMPDIR", temp());
    env.emplace("KORVANE_STATUS_REPLY", "");
    return Print(args, folder_, env);
  }
  // What a job left in its temporary folder: nothing, once it has ended.
  std::vector<std::string> LeftInTemp() const { return platform::ListDirectory(temp()); }
  inspect::Job ReadJob(const std::string& name) const {
    auto bytes = platform::ReadWholeFile(folder_ / name);
    return bytes ? inspect::ReadJob(*bytes) : inspect::Job{};
  }
  PrintFolder folder_;
};

// Waits, however loaded the machine, until what a test signals into has been reached; false when
// it is not within a minute.
template <typename Reached>
bool WaitUntil(Reached reached) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!reached()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// One sentence: "korvane-print: ...." and nothing else.
inline bool OneSentence(const std::string& errors) {
  return errors.rfind("korvane-print: ", 0) == 0 && errors.size() > 17 &&
         errors.substr(errors.size() - 2) == ".\n" && errors.find('\n') == errors.size() - 1;
}

}  // namespace korvane::testing
