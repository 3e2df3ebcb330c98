// A simulated printer's status channel. The reply it serves is the content of the file named by
// the environment variable KORVANE_STATUS_REPLY (up to 256 bytes, read afresh at every query).
// Without that file there is no printer: opening the channel and reading status fail.
//
// One channel, id 1, carries status (flags 7); its handle is 1. Reading status on any other handle
// fails, as it does on a channel that was never opened.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#define STATUS_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int32_t kFailed = -1;
constexpr int32_t kChannelId = 1;
constexpr int32_t kChannelHandle = 1;
constexpr char kDeviceId[] = "MFG:Simulated;CMD:ESC;MDL:Chromvale 24;CLS:PRINTER;";

struct ChannelEntry {
  int32_t channel;
  uint16_t flags;
  uint16_t unused;
};

bool initialised = false;
bool channelOpen = false;

const char* ReplyFile() {
  const char* path = std::getenv("KORVANE_STATUS_REPLY");
  return path && *path ? path : nullptr;
}

bool PrinterPresent() {
  const char* path = ReplyFile();
  if (!path) return false;
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  std::fclose(file);
  return true;
}

// The size protocol of the list calls: a null buffer asks for the size.
int32_t Answer(const void* data, int32_t size, void* buffer, int32_t* inOut) {
  if (!inOut) return kFailed;
  if (!buffer) {
    *inOut = size;
    return 0;
  }
  if (*inOut < size) return kFailed;
  std::memcpy(buffer, data, static_cast<size_t>(size));
  *inOut = size;
  return 0;
}

}  // namespace

STATUS_EXPORT int32_t TWInitialize() {
  initialised = true;
  return 0;
}

STATUS_EXPORT int32_t TWRelease() {
  const bool was = initialised;
  initialised = false;
  channelOpen = false;
  return was ? 1 : 0;
}

STATUS_EXPORT int32_t TWGetDeviceID(int32_t, const char*, void* buffer, int32_t* size) {
  if (!initialised || !PrinterPresent()) return kFailed;
  return Answer(kDeviceId, static_cast<int32_t>(sizeof kDeviceId), buffer, size);
}

STATUS_EXPORT int32_t TWGetAvailableChannel(int32_t, const char*, void* buffer, int32_t* size) {
  if (!initialised || !PrinterPresent()) return kFailed;
  const ChannelEntry entry{kChannelId, 0x7, 0};
  const int32_t result = Answer(&entry, static_cast<int32_t>(sizeof entry), buffer, size);
  return result < 0 ? result : (buffer ? 1 : 0);
}

STATUS_EXPORT int32_t TWOpenChannel(int32_t, const char*, int32_t channel) {
  if (!initialised || channel != kChannelId || !PrinterPresent()) return kFailed;
  channelOpen = true;
  return kChannelHandle;
}

STATUS_EXPORT int32_t TWCloseChannel(int32_t handle) {
  if (handle != kChannelHandle || !channelOpen) return kFailed;
  channelOpen = false;
  return 0;
}

STATUS_EXPORT int32_t TWGetStatus(int32_t handle, uint8_t* buffer, int32_t* size) {
  if (!initialised || !channelOpen || handle != kChannelHandle || !buffer || !size || *size <= 0)
    return kFailed;
  const char* path = ReplyFile();
  std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
  if (!file) return kFailed;
  const size_t n = std::fread(buffer, 1, static_cast<size_t>(*size), file);
  std::fclose(file);
  if (static_cast<int32_t>(n) < *size) std::memset(buffer + n, 0, static_cast<size_t>(*size) - n);
  *size = static_cast<int32_t>(n);
  return static_cast<int32_t>(n);
}
