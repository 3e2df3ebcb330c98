// Files, folders and temporary files.
//
// Paths are UTF-8 strings. Resource paths are written with backslashes, as the data describes them;
// NativePath turns them into what this system's file calls take. A File owns its handle and closes
// it when it goes away, so no path releases by hand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::platform {

// Backslashes become this system's separator.
std::string NativePath(std::string_view path);
// True for a path that names the same file from any current folder.
bool IsAbsolutePath(std::string_view path);
// a + separator + b, without doubling a separator that a already ends with.
std::string JoinPath(std::string_view a, std::string_view b);

class File {
 public:
  enum class Mode { kRead, kWrite, kAppend, kReadWrite };

  File() = default;
  ~File() { Close(); }
  File(File&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Binary always: printer data must pass unchanged. kWrite creates or truncates.
  static std::optional<File> Open(const std::string& path, Mode mode);
  // A new, empty scratch file in folder whose name begins with prefix, open for reading and
  // writing, its path in path. On Windows no other opener may share it while it is open, and the
  // system is told that it is temporary and read out of order, so that it may stay in memory.
  static std::optional<File> CreateTemp(const std::string& folder, std::string_view prefix,
                                        std::string& path);

  bool IsOpen() const { return handle_ >= 0; }
  // Bytes read; fewer at the end of the file; -1 on failure.
  int64_t Read(std::span<uint8_t> out);
  // True only when every byte was written.
  bool Write(std::span<const uint8_t> data);
  bool Seek(int64_t offset);
  int64_t Size() const;
  bool Flush();
  void Close();

 private:
  explicit File(int handle) : handle_(handle) {}
  int handle_ = -1;
};

// The whole file, or nothing when it cannot be opened or read.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path);
// Writes through a temporary name and renames, so readers see the old or the new file, never half.
bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> data);

bool FileExists(const std::string& path);
bool IsDirectory(const std::string& path);
// A file that carries the system's read-only mark (no write permission for anyone, on POSIX).
bool IsMarkedReadOnly(const std::string& path);
bool RemoveFile(const std::string& path);
// True for a symbolic link, whatever it points to.
bool IsLink(const std::string& path);
// Removes an empty folder.
bool RemoveDirectory(const std::string& path);
bool MakeDirectory(const std::string& path);    // one level; true when it exists afterwards
bool MakeDirectories(const std::string& path);  // every missing level
// Names (not paths) of the entries of a folder, without "." and "..".
std::vector<std::string> ListDirectory(const std::string& path);
// Removes the folder's contents, not the folder; never follows a link out of it.
bool EmptyDirectory(const std::string& path);

// A new, empty file in folder whose name begins with prefix; its path, or nothing.
std::optional<std::string> MakeTempFile(const std::string& folder, std::string_view prefix);
// A new, empty folder in folder whose name begins with prefix, open to this user alone where the
// system allows; its path, or nothing.
std::optional<std::string> MakeTempDirectory(const std::string& folder, std::string_view prefix);
// The system's folder for temporary files.
std::string TempFolder();
// Makes path the process's current folder; false when it cannot be entered.
bool SetCurrentFolder(const std::string& path);

}  // namespace korvane::platform
