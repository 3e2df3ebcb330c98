// The reference host as a user runs it: a failed job is one sentence and a non-zero exit status.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/file.h"
#include "support/temp_folder.h"

namespace korvane::testing {
namespace {

class PrintToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.ok());
    const std::string page = "P5\n40 20\n255\n" + std::string(800, '\x80');
    ASSERT_TRUE(
        platform::WriteFileAtomically(dir_ + "/page.pgm", std::vector<uint8_t>(page.begin(), page.end())));
  }
  // The exit status of korvane-print with these arguments, its messages kept in dir_/stderr.
  int Print(const std::string& module, const std::string& output) {
    const std::string command = std::string(KORVANE_BINARY_DIR) + "/bin/korvane-print " + dir_ +
                                "/page.pgm -o " + output + " --module " + module + " --resources " +
                                KORVANE_BINARY_DIR + "/resources 2>" + dir_ + "/stderr";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Messages() {
    auto bytes = platform::ReadWholeFile(dir_ + "/stderr");
    return bytes ? std::string(bytes->begin(), bytes->end()) : "";
  }
  test_support::TempFolder folder_{"korvane-print-test"};
  const std::string& dir_ = folder_.path();
};

TEST_F(PrintToolTest, APageReachesTheOutput) {
  EXPECT_EQ(Print(KORVANE_MODULE_PATH, dir_ + "/out.prn"), 0) << Messages();
  auto out = platform::ReadWholeFile(dir_ + "/out.prn");
  ASSERT_TRUE(out.has_value());
  EXPECT_GT(out->size(), 16384u) << "at least the preamble";
}

TEST_F(PrintToolTest, AFullDeviceFailsTheRun) {
  EXPECT_NE(Print(KORVANE_MODULE_PATH, "/dev/full"), 0);
  EXPECT_NE(Messages().find("the printer port failed"), std::string::npos) << Messages();
}

TEST_F(PrintToolTest, AModuleWithoutItsPortLibraryFailsTheRun) {
  // A copy of the module in a folder of its own finds no port library beside it.
  auto module = platform::ReadWholeFile(KORVANE_MODULE_PATH);
  ASSERT_TRUE(module.has_value());
  const std::string alone = dir_ + "/libchromvale.so";
  ASSERT_TRUE(platform::WriteFileAtomically(alone, *module));
  EXPECT_NE(Print(alone, dir_ + "/out.prn"), 0);
  EXPECT_NE(Messages().find("the printer port failed"), std::string::npos) << Messages();
}

}  // namespace
}  // namespace korvane::testing
