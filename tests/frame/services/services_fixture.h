// A private folder and a private registry for each test, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <memory>
#include <string>

#include "frame/services/resource_folder.h"
#include "platform/file.h"
#include "support/environment.h"
#include "support/registry_setup.h"
#include "support/temp_folder.h"

namespace korvane::testing {

class ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.ok());
    printer_ = dir_ + "/printer/";
    common_ = dir_ + "/common/";
    ASSERT_TRUE(platform::MakeDirectories(printer_));
    ASSERT_TRUE(platform::MakeDirectories(common_));
    registry_ = std::make_unique<test_support::PrivateRegistry>(dir_ + "/registry");
    folder_.SetRoots(printer_.c_str(), dir_.c_str(), "VpThString.", common_.c_str());
  }
  void TearDown() override {
    env_.Restore();  // first: a test may have moved the registry too
    registry_.reset();
  }

  // Writes a file under the folder root (backslashes allowed), making its folders.
  void Put(const std::string& root, const std::string& relative, const std::string& content) {
    ASSERT_TRUE(test_support::WriteText(root + relative, content));
  }
  std::string Read(const std::string& path) { return test_support::ReadText(path); }

  // A device that takes no byte (every write fails as a full disk would), for the write failures.
  // The test makes its own node in its folder where it may, so that nothing another program does
  // to the machine's /dev/full can turn a write failure into a success; else it takes /dev/full,
  // and only once it is sure that that is the device and not a file left in its place.
  std::string FullDevice() {
    const dev_t full = makedev(1, 7);
    const std::string own = dir_ + "/full";
    if (::mknod(own.c_str(), S_IFCHR | 0600, full) == 0) return own;
    struct stat st {};
    if (::stat("/dev/full", &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == full) return "/dev/full";
    ADD_FAILURE() << "no device that takes nothing: /dev/full is not the full device";
    return "";
  }

  test_support::TempFolder temp_{"korvane-services"};
  const std::string& dir_ = temp_.path();
  std::string printer_, common_;
  test_support::ScopedEnvironment env_;  // variables a test sets, put back after it
  std::unique_ptr<test_support::PrivateRegistry> registry_;
  CResourceFolder folder_;
};

}  // namespace korvane::testing
