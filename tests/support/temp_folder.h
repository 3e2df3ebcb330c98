// A folder of the test's own under the system's temporary folder, emptied and removed with the
// object, so that a test that stops half-way leaves nothing behind, beside its binary or elsewhere.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::test_support {

class TempFolder {
 public:
  // /tmp/<prefix>-XXXXXX; ok() tells whether it could be made.
  explicit TempFolder(std::string_view prefix);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  bool ok() const { return !path_.empty(); }
  const std::string& path() const { return path_; }
  // A path inside the folder; `relative` may name subfolders.
  std::string operator/(std::string_view relative) const;

 private:
  std::string path_;
};

// A folder that a test must make outside its own temporary folder, because the module writes
// there (preview jobs go below the host program's folder): the levels that were missing are made,
// and emptied and removed again with the object, so that nothing stays beside the test program.
class MadeFolders {
 public:
  explicit MadeFolders(const std::string& path);
  ~MadeFolders();
  MadeFolders(const MadeFolders&) = delete;
  MadeFolders& operator=(const MadeFolders&) = delete;

  bool ok() const { return ok_; }

 private:
  std::string top_;  // the highest level this object made; empty when every level was there
  bool ok_ = false;
};

// Writes a whole file, making its folders first; backslashes in the path are folder separators.
bool WriteFile(const std::string& path, std::span<const uint8_t> bytes);
bool WriteText(const std::string& path, std::string_view text);
// The file's bytes as text, or "<missing>" when it cannot be read.
std::string ReadText(const std::string& path);

}  // namespace korvane::test_support
