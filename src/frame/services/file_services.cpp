#include "frame/services/file_services.h"

#include <cstring>

#include "base/byte_reader.h"
#include "frame/services/registry_access.h"
#include "frame/services/resource_folder.h"
#include "platform/file.h"
#include "platform/system.h"

namespace korvane {
namespace {

constexpr const char* kFileAccessLog = "FileAccess.Log";

bool FileAccessLogging() {
  RegKey key;
  uint32_t on = 0;
  if (OpenRegKey(kDebugKey, key) == 0) ReadRegDword(key, "FileAccess", on, 0);
  CloseRegKey(key);
  return on != 0;
}

std::string Hex(std::FILE* handle) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", handle ? static_cast<unsigned>(fileno(handle)) : 0u);
  return text;
}

}  // namespace

FileAccessHandle FileAccessOpen(const std::string& path) {
  const bool logging = FileAccessLogging();
  const std::string native = platform::NativePath(path);
  // The read-only mark is looked at first, so a marked file is never opened for writing even where
  // the process could. A missing file counts as read-only: the read-write open must never make one.
  const bool readOnly = !platform::FileExists(native) || platform::IsMarkedReadOnly(native);
  if (!readOnly) {
    if (std::FILE* handle = std::fopen(native.c_str(), "r+b")) {
      if (logging) AppendToLog(kFileAccessLog, path + "(" + Hex(handle) + ")\r\nOpen Read Write\r\n");
      return handle;
    }
  }
  const char* note = readOnly ? "Open Read Only 1" : "Open Read Only 2";
  if (std::FILE* handle = std::fopen(native.c_str(), "rb")) {
    if (logging) AppendToLog(kFileAccessLog, path + "(" + Hex(handle) + ")\r\n" + note + "\r\n");
    return handle;
  }
  if (logging) AppendToLog(kFileAccessLog, path + "\r\nOpen Failed!!\r\n");
  return nullptr;
}

int32_t FileAccessRead(int32_t count, void* buffer, FileAccessHandle handle) {
  if (count <= 0 || !handle) return -1;
  const size_t n = std::fread(buffer, 1, static_cast<size_t>(count), handle);
  if (n == 0 && std::ferror(handle)) return -1;
  return static_cast<int32_t>(n);
}

int32_t FileAccessSeek(FileAccessHandle handle, int32_t distance, int32_t* high, int method) {
  if (!handle) return -1;
  const int64_t offset =
      high ? (static_cast<int64_t>(*high) << 32) | static_cast<uint32_t>(distance) : distance;
  if (std::fseek(handle, static_cast<long>(offset), method) != 0) return -1;
  const int64_t at = std::ftell(handle);
  if (high) *high = static_cast<int32_t>(at >> 32);
  return static_cast<int32_t>(at);
}

void FileAccessClose(FileAccessHandle handle) {
  const bool logging = FileAccessLogging();
  const std::string hex = Hex(handle);
  if (handle) std::fclose(handle);
  if (logging) AppendToLog(kFileAccessLog, "fHandle : (" + hex + ") Close\r\n");
}

char* FileAccessReadLine(FileAccessHandle handle, char* buffer, int32_t size) {
  if (!handle || size <= 1) return nullptr;
  int32_t stored = 0;
  char c = 0;
  while (stored < size - 1) {
    if (FileAccessRead(1, &c, handle) != 1) break;
    buffer[stored++] = c;
    if (c == '\r' || c == '\n') break;
  }
  if (stored == 0) return nullptr;
  if (FileAccessRead(1, &c, handle) != 1) {
    if (buffer[stored - 1] != '\n') return nullptr;
  } else if (c != '\n') {
    FileAccessSeek(handle, -1, nullptr, SEEK_CUR);
  }
  buffer[stored - 1] = '\0';
  return buffer;
}

void AppendToLog(const std::string& path, std::string_view text) {
  auto file = platform::File::Open(path, platform::File::Mode::kAppend);
  if (file) file->Write(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

int32_t DeleteOneFile(const std::string& path) {
  return platform::RemoveFile(path) ? 0 : kDeleteFailed;
}

int32_t EmptyFolder(const std::string& path, bool keep) {
  const std::string native = platform::NativePath(path);
  if (!platform::IsDirectory(native)) return kDeleteFailed;
  // A folder whose name begins with "." is left alone, as the walk always did; everything else goes,
  // and a link is removed as an entry, never followed out of the folder.
  for (const std::string& name : platform::ListDirectory(native)) {
    const std::string child = platform::JoinPath(native, name);
    if (platform::IsDirectory(child) && !platform::IsLink(child)) {
      if (name[0] != '.') EmptyFolder(child, false);
    } else if (DeleteOneFile(child) != 0) {
      return kDeleteFailed;
    }
  }
  if (!keep) platform::RemoveDirectory(native);
  return 0;
}

MemBlock ReadTextFile(const std::string& path) {
  auto bytes = platform::ReadWholeFile(path);
  if (!bytes) return {};
  // Read as text: a CR LF pair becomes a line feed, as the string files were written on Windows.
  std::vector<uint8_t> text;
  text.reserve(bytes->size());
  for (size_t i = 0; i < bytes->size(); ++i) {
    if ((*bytes)[i] == '\r' && i + 1 < bytes->size() && (*bytes)[i + 1] == '\n') continue;
    text.push_back((*bytes)[i]);
  }
  auto* block = static_cast<uint8_t*>(MemAlloc(text.size() + 1, true));
  if (!block) return {};
  if (!text.empty()) std::memcpy(block, text.data(), text.size());
  return MemBlock(block, text.size());
}

std::string HostProgramFolder() {
  std::string folder = ParentPath(platform::HostProgramPath());
  if (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  return folder;
}

std::string ParentPath(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  if (slash == std::string_view::npos) {
    return path.size() >= 2 && path[1] == ':' ? std::string(path.substr(0, 2)) : std::string();
  }
  return std::string(path.substr(0, slash + 1));
}

void SplitPath(std::string_view path, std::string* drive, std::string* folder, std::string* name,
               std::string* extension) {
  std::string_view rest = path;
  std::string_view driveText;
  if (rest.size() >= 2 && rest[1] == ':') {
    driveText = rest.substr(0, 2);
    rest.remove_prefix(2);
  }
  const size_t slash = rest.find_last_of("/\\");
  const std::string_view folderText =
      slash == std::string_view::npos ? std::string_view() : rest.substr(0, slash + 1);
  std::string_view file = slash == std::string_view::npos ? rest : rest.substr(slash + 1);
  const size_t dot = file.rfind('.');
  const std::string_view extensionText =
      dot == std::string_view::npos ? std::string_view() : file.substr(dot);
  if (dot != std::string_view::npos) file = file.substr(0, dot);
  if (drive) *drive = driveText;
  if (folder) *folder = folderText;
  if (name) *name = file;
  if (extension) *extension = extensionText;
}

int32_t GetPaperSize(const CResourceFolder& folder, int32_t& width, int32_t& height, int16_t k) {
  const MemBlock table = folder.ReadResourceFile(kResPaperSize, 0);
  if (!table) return -1;
  ByteReader in(table.bytes());
  const int32_t n = static_cast<int16_t>(in.BE16At(0));
  if (k < 1 || k > n - 2) return -1;
  const size_t at = 2 + 8 * static_cast<size_t>(k - 1);
  const int32_t w = static_cast<int32_t>(in.BE32At(at));
  const int32_t h = static_cast<int32_t>(in.BE32At(at + 4));
  if (in.Overran()) return -1;  // a table shorter than its count says has no such entry
  width = w;
  height = h;
  return 0;
}

}  // namespace korvane
