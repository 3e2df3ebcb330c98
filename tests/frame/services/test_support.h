// A private folder and a private registry for each test, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "frame/services/resource_folder.h"
#include "platform/file.h"

namespace korvane::testing {

// SetUp builds every path from one fresh directory, and TearDown empties and removes that same
// directory, so tests share no files.
class ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/korvane-services-XXXXXX";
    // mkdtemp overwrites the six X's in place, so the name must be a writable array and is copied
    // only after the call.
    ASSERT_NE(::mkdtemp(name), nullptr);
    dir_ = name;
    printer_ = dir_ + "/printer/";
    common_ = dir_ + "/common/";
    ASSERT_TRUE(platform::MakeDirectories(printer_));
    ASSERT_TRUE(platform::MakeDirectories(common_));
    ::setenv("KORVANE_REGISTRY", (dir_ + "/registry").c_str(), 1);
    folder_.SetRoots(printer_.c_str(), dir_.c_str(), "VpThString.", common_.c_str());
  }
  void TearDown() override {
    ::unsetenv("KORVANE_REGISTRY");
    // rmdir removes only an empty directory, so the contents have to go first.
    platform::EmptyDirectory(dir_);
    ::rmdir(dir_.c_str());
  }

  // Writes a file under the folder root (backslashes allowed), making its folders.
  void Put(const std::string& root, const std::string& relative, const std::string& content) {
    const std::string path = platform::NativePath(root + relative);
    // Cuts at the last slash: "/a/b/c" makes the folder "/a/b".
    platform::MakeDirectories(path.substr(0, path.rfind('/')));
    ASSERT_TRUE(platform::WriteFileAtomically(path, std::vector<uint8_t>(content.begin(), content.end())));
  }
  std::string Read(const std::string& path) {
    auto bytes = platform::ReadWholeFile(platform::NativePath(path));
    // A failed read becomes the text "<missing>", which keeps it distinct from an empty file's "".
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<missing>");
  }

  std::string dir_, printer_, common_;
  CResourceFolder folder_;
};

}  // namespace korvane::testing
