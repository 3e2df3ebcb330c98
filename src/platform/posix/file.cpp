/*
 * Carries out the file and folder operations with POSIX calls. Paths go through NativePath first,
 * so callers may use backslashes, and failures come back as false, -1 or an empty result, not as
 * exceptions. File wraps a bare descriptor without buffering of its own, and its read and write
 * loops carry on after partial transfers and interrupting signals.
 */
#include "platform/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace korvane::platform {

// Converting twice changes nothing, so functions here can pass an already native path to one
// another.
std::string NativePath(std::string_view path) {
  std::string out(path);
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}

bool IsAbsolutePath(std::string_view path) {
  return !path.empty() && path[0] == '/';
}

std::string JoinPath(std::string_view a, std::string_view b) {
  std::string out(a);
  // An empty a adds no separator, which would turn the relative b into a path from the root: ""
  // and "b" give "b", "a" and "b" give "a/b".
  if (!out.empty() && out.back() != '/' && out.back() != '\\' && !b.empty()) out += '/';
  out += b;
  return out;
}

std::optional<File> File::Open(const std::string& path, Mode mode) {
  // Keeps the descriptor from leaking into programs this process starts with exec.
  int flags = O_CLOEXEC;
  switch (mode) {
    case Mode::kRead:
      flags |= O_RDONLY;
      break;
    case Mode::kWrite:
      flags |= O_WRONLY | O_CREAT | O_TRUNC;
      break;
    case Mode::kAppend:
      flags |= O_WRONLY | O_CREAT | O_APPEND;
      break;
    case Mode::kReadWrite:
      // Creates a missing file but, unlike kWrite, leaves existing content in place.
      flags |= O_RDWR | O_CREAT;
      break;
  }
  const int fd = ::open(NativePath(path).c_str(), flags, 0644);
  if (fd < 0) return std::nullopt;
  return File(fd);
}

// Loops until out is full, so a short count means the end of the file; ReadWholeFile relies on
// this. After -1, out may be partly filled.
int64_t File::Read(std::span<uint8_t> out) {
  size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::read(handle_, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}

bool File::Write(std::span<const uint8_t> data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(handle_, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as failure too, or the loop could spin without progress. Part of the data may
    // already be in the file.
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool File::Seek(int64_t offset) {
  return ::lseek(handle_, static_cast<off_t>(offset), SEEK_SET) == offset;
}

int64_t File::Size() const {
  struct stat st {};
  if (::fstat(handle_, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool File::Flush() {
  return handle_ >= 0 && ::fsync(handle_) == 0;
}

void File::Close() {
  if (handle_ >= 0) ::close(handle_);
  // Makes a second Close, or the destructor after it, harmless: the system may by then have given
  // the same number to another file.
  handle_ = -1;
}

bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> data) {
  const std::string native = NativePath(path);
  // The temporary file sits beside the target because rename cannot cross file systems. mkstemp
  // replaces the X's in place and creates the file for its owner alone, hence the fchmod
  // afterwards.
  std::string temp = native + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  ::fchmod(fd, 0644);
  bool ok = true;
  size_t done = 0;
  while (ok && done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  // The data must reach storage before the rename, or a crash could leave the new name on
  // incomplete content.
  ok = ok && ::fsync(fd) == 0;
  // close stands on the left of && so that it runs even after a failed write.
  ok = (::close(fd) == 0) && ok;
  if (ok && ::rename(temp.c_str(), native.c_str()) == 0) return true;
  ::unlink(temp.c_str());
  return false;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(NativePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(NativePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsMarkedReadOnly(const std::string& path) {
  struct stat st {};
  return ::stat(NativePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool RemoveFile(const std::string& path) {
  return ::unlink(NativePath(path).c_str()) == 0;
}

// lstat looks at the link itself; the stat used by FileExists and IsDirectory would follow it.
bool IsLink(const std::string& path) {
  struct stat st {};
  return ::lstat(NativePath(path).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool RemoveDirectory(const std::string& path) {
  return ::rmdir(NativePath(path).c_str()) == 0;
}

bool MakeDirectory(const std::string& path) {
  const std::string native = NativePath(path);
  // EEXIST alone is not enough, since a plain file may hold the name.
  return ::mkdir(native.c_str(), 0755) == 0 || (errno == EEXIST && IsDirectory(native));
}

bool MakeDirectories(const std::string& path) {
  const std::string native = NativePath(path);
  // Starting at 1 skips a leading slash: "/a/b/c" makes "/a", then "/a/b", and the final call
  // makes the whole path. Results in the loop are ignored, as that last call fails if a level is
  // missing.
  for (size_t at = native.find('/', 1); at != std::string::npos; at = native.find('/', at + 1)) {
    MakeDirectory(native.substr(0, at));
  }
  return MakeDirectory(native);
}

// A folder that cannot be opened gives the same empty list as an empty one.
std::vector<std::string> ListDirectory(const std::string& path) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(NativePath(path).c_str());
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

bool EmptyDirectory(const std::string& path) {
  const std::string native = NativePath(path);
  bool ok = true;
  // The names are collected before anything is deleted, so the folder does not change while it is
  // being read.
  for (const std::string& name : ListDirectory(native)) {
    const std::string child = JoinPath(native, name);
    struct stat st {};
    if (::lstat(child.c_str(), &st) != 0) {
      ok = false;
    } else if (S_ISDIR(st.st_mode)) {  // a real folder: lstat never reports a link as one
      // The removal stands before ok, so one failure does not stop the rest from being removed,
      // yet still makes the result false.
      ok = EmptyDirectory(child) && ::rmdir(child.c_str()) == 0 && ok;
    } else {
      ok = ::unlink(child.c_str()) == 0 && ok;  // a link is removed, not followed
    }
  }
  return ok;
}

// The file is left in place, closed, so that its name stays taken until the caller uses it.
std::optional<std::string> MakeTempFile(const std::string& folder, std::string_view prefix) {
  std::string name = JoinPath(NativePath(folder), std::string(prefix) + "XXXXXX");
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return std::nullopt;
  ::close(fd);
  return name;
}

std::optional<File> File::CreateTemp(const std::string& folder, std::string_view prefix, std::string& path) {
  std::string name = JoinPath(NativePath(folder), std::string(prefix) + "XXXXXX");
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  path = name;
  return File(fd);
}

std::optional<std::string> MakeTempDirectory(const std::string& folder, std::string_view prefix) {
  std::string name = JoinPath(NativePath(folder), std::string(prefix) + "XXXXXX");
  if (!::mkdtemp(name.data())) return std::nullopt;
  return name;
}

bool SetCurrentFolder(const std::string& path) {
  return ::chdir(NativePath(path).c_str()) == 0;
}

std::string TempFolder() {
  const char* dir = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset; JoinPath would otherwise yield a bare name in the current
  // folder.
  return dir && *dir ? dir : "/tmp";
}

}  // namespace korvane::platform
