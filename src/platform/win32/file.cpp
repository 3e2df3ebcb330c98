// Files through the C run-time's descriptors, opened by wide-character name so that a UTF-8 path
// reaches the file system unchanged; folders through the system's own calls.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// The system header maps this name to its own call; ours keeps its own.
#undef RemoveDirectory

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "platform/file.h"
#include "platform/win32/text.h"

namespace korvane::platform {
namespace {

constexpr int kChunk = 1 << 30;  // one call moves at most this much, whatever size_t allows

DWORD Attributes(const std::string& path) {
  return ::GetFileAttributesW(Widen(NativePath(path)).c_str());
}

// An unused name in folder beginning with prefix, created empty with exclusive access: the
// descriptor, or -1. The counter and the tick count keep two runs from racing for one name.
// extraFlags and sharing go to the open as they are.
int CreateUnique(const std::string& folder, std::string_view prefix, std::string& name, int extraFlags = 0,
                 int sharing = _SH_DENYNO) {
  static uint32_t counter = 0;
  const uint32_t seed = static_cast<uint32_t>(::GetTickCount()) ^ (::GetCurrentProcessId() << 12);
  for (int attempt = 0; attempt < 1000; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%06X", (seed + ++counter * 7919u) & 0xFFFFFFu);
    name = JoinPath(NativePath(folder), std::string(prefix) + suffix);
    int fd = -1;
    const errno_t error = ::_wsopen_s(&fd, Widen(name).c_str(),
                                      _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT | extraFlags,
                                      sharing, _S_IREAD | _S_IWRITE);
    if (error == 0) return fd;
    if (error != EEXIST) return -1;
  }
  return -1;
}

bool WriteAll(int fd, std::span<const uint8_t> data) {
  size_t done = 0;
  while (done < data.size()) {
    const size_t left = data.size() - done;
    const int n = ::_write(fd, data.data() + done, static_cast<unsigned>(left < kChunk ? left : kChunk));
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string NativePath(std::string_view path) {
  std::string out(path);
  for (char& c : out) {
    if (c == '/') c = '\\';
  }
  return out;
}

bool IsAbsolutePath(std::string_view path) {
  // "C:\x" or "C:/x", and shares ("\\host\share"); "C:x" and "\x" depend on the current drive.
  const auto separator = [](char c) { return c == '\\' || c == '/'; };
  if (path.size() >= 3 && path[1] == ':' && separator(path[2])) return true;
  return path.size() >= 2 && separator(path[0]) && separator(path[1]);
}

std::string JoinPath(std::string_view a, std::string_view b) {
  std::string out(a);
  if (!out.empty() && out.back() != '/' && out.back() != '\\' && !b.empty()) out += '\\';
  out += b;
  return out;
}

std::optional<File> File::Open(const std::string& path, Mode mode) {
  int flags = _O_BINARY | _O_NOINHERIT;
  switch (mode) {
    case Mode::kRead:
      flags |= _O_RDONLY;
      break;
    case Mode::kWrite:
      flags |= _O_WRONLY | _O_CREAT | _O_TRUNC;
      break;
    case Mode::kAppend:
      flags |= _O_WRONLY | _O_CREAT | _O_APPEND;
      break;
    case Mode::kReadWrite:
      flags |= _O_RDWR | _O_CREAT;
      break;
  }
  const int fd = ::_wopen(Widen(NativePath(path)).c_str(), flags, _S_IREAD | _S_IWRITE);
  if (fd < 0) return std::nullopt;
  return File(fd);
}

int64_t File::Read(std::span<uint8_t> out) {
  size_t done = 0;
  while (done < out.size()) {
    const size_t left = out.size() - done;
    const int n = ::_read(handle_, out.data() + done, static_cast<unsigned>(left < kChunk ? left : kChunk));
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}

bool File::Write(std::span<const uint8_t> data) {
  return WriteAll(handle_, data);
}

bool File::Seek(int64_t offset) {
  return ::_lseeki64(handle_, offset, SEEK_SET) == offset;
}

int64_t File::Size() const {
  struct _stat64 st {};
  if (::_fstat64(handle_, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool File::Flush() {
  return handle_ >= 0 && ::_commit(handle_) == 0;
}

void File::Close() {
  if (handle_ >= 0) ::_close(handle_);
  handle_ = -1;
}

bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> data) {
  const std::string native = NativePath(path);
  const size_t slash = native.rfind('\\');
  const std::string folder = slash == std::string::npos ? std::string(".") : native.substr(0, slash);
  const std::string base = slash == std::string::npos ? native : native.substr(slash + 1);
  std::string temp;
  const int fd = CreateUnique(folder, base + ".", temp);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, data) && ::_commit(fd) == 0;
  ok = (::_close(fd) == 0) && ok;
  if (ok && ::MoveFileExW(Widen(temp).c_str(), Widen(native).c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  ::DeleteFileW(Widen(temp).c_str());
  return false;
}

bool FileExists(const std::string& path) {
  const DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsDirectory(const std::string& path) {
  const DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsMarkedReadOnly(const std::string& path) {
  const DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY) && (a & FILE_ATTRIBUTE_READONLY);
}

bool RemoveFile(const std::string& path) {
  return ::DeleteFileW(Widen(NativePath(path)).c_str()) != 0;
}

bool IsLink(const std::string& path) {
  const DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool RemoveDirectory(const std::string& path) {
  return ::RemoveDirectoryW(Widen(NativePath(path)).c_str()) != 0;
}

bool MakeDirectory(const std::string& path) {
  return ::CreateDirectoryW(Widen(NativePath(path)).c_str(), nullptr) != 0 || IsDirectory(path);
}

bool MakeDirectories(const std::string& path) {
  const std::string native = NativePath(path);
  // A drive ("C:\") or a share ("\\host\share\") is where the levels begin, not a level to make.
  size_t start = 1;
  if (native.size() > 2 && native[1] == ':') start = 3;
  for (size_t at = native.find('\\', start); at != std::string::npos; at = native.find('\\', at + 1)) {
    MakeDirectory(native.substr(0, at));
  }
  return MakeDirectory(native);
}

std::vector<std::string> ListDirectory(const std::string& path) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW entry{};
  HANDLE find = ::FindFirstFileW(Widen(JoinPath(NativePath(path), "*")).c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = Narrow(entry.cFileName);
    if (name != "." && name != "..") names.push_back(name);
  } while (::FindNextFileW(find, &entry));
  ::FindClose(find);
  return names;
}

bool EmptyDirectory(const std::string& path) {
  const std::string native = NativePath(path);
  bool ok = true;
  for (const std::string& name : ListDirectory(native)) {
    const std::string child = JoinPath(native, name);
    const DWORD a = Attributes(child);
    if (a == INVALID_FILE_ATTRIBUTES) {
      ok = false;
    } else if ((a & FILE_ATTRIBUTE_DIRECTORY) && !(a & FILE_ATTRIBUTE_REPARSE_POINT)) {
      ok = EmptyDirectory(child) && RemoveDirectory(child) && ok;
    } else if (a & FILE_ATTRIBUTE_DIRECTORY) {
      ok = RemoveDirectory(child) && ok;  // a junction goes, what it points to stays
    } else {
      ok = RemoveFile(child) && ok;
    }
  }
  return ok;
}

std::optional<std::string> MakeTempFile(const std::string& folder, std::string_view prefix) {
  std::string name;
  const int fd = CreateUnique(folder, prefix, name);
  if (fd < 0) return std::nullopt;
  ::_close(fd);
  return name;
}

std::optional<File> File::CreateTemp(const std::string& folder, std::string_view prefix, std::string& path) {
  std::string name;
  const int fd = CreateUnique(folder, prefix, name, _O_SHORT_LIVED | _O_RANDOM, _SH_DENYRW);
  if (fd < 0) return std::nullopt;
  path = name;
  return File(fd);
}

std::optional<std::string> MakeTempDirectory(const std::string& folder, std::string_view prefix) {
  // A file's unique name is taken, then traded for a folder of the same name.
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto name = MakeTempFile(folder, prefix);
    if (!name) return std::nullopt;
    RemoveFile(*name);
    if (::CreateDirectoryW(Widen(*name).c_str(), nullptr)) return name;
  }
  return std::nullopt;
}

bool SetCurrentFolder(const std::string& path) {
  return ::SetCurrentDirectoryW(Widen(NativePath(path)).c_str()) != 0;
}

std::string TempFolder() {
  wchar_t path[MAX_PATH + 1];
  const DWORD n = ::GetTempPathW(MAX_PATH + 1, path);
  if (n == 0 || n > MAX_PATH) return ".";
  std::string out = Narrow(std::wstring(path, n));
  if (out.size() > 3 && out.back() == '\\') out.pop_back();
  return out;
}

}  // namespace korvane::platform
