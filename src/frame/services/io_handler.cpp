#include "frame/services/io_handler.h"

#include <algorithm>
#include <string>
#include <vector>

#include "frame/services/registry_access.h"
#include "platform/system.h"

namespace korvane {
namespace {

constexpr const char* kTransportLibrary = "RkIO_Lib";
constexpr const char* kStatusLibrary = "TWAPI";
constexpr uint16_t kStatusChannelFlags = 0x7;

// The constructor makes the key when it is missing; later reads only look.
std::string PrinterName(bool create) {
  RegKey key;
  std::string name;
  if ((create ? CreateRegKey(kPrinterKey, key) : OpenRegKey(kPrinterKey, key)) == 0) {
    ReadRegString(key, "PrinterName", name, "");
  }
  CloseRegKey(key);
  return name;
}

}  // namespace

IOHandler::IOHandler(uint32_t, PortStatusCallback, uint32_t, const char*) {
  TransportRecord record{};
  const int32_t loaded = LoadTransport();
  const std::string printer = PrinterName(true);
  if (loaded == 0) mInitXprt(record, 0, 0, printer.c_str());

  // The status library lives in the system folder (on POSIX, found like the transport).
  if (mStatus.LoadSystemLibrary(kStatusLibrary)) {
    mTwInitialize = mStatus.Entry<TwPlainFn>("TWInitialize");
    mTwRelease = mStatus.Entry<TwPlainFn>("TWRelease");
    mTwGetDeviceId = mStatus.Entry<TwListFn>("TWGetDeviceID");
    mTwGetAvailableChannel = mStatus.Entry<TwListFn>("TWGetAvailableChannel");
    mTwOpenChannel = mStatus.Entry<TwOpenFn>("TWOpenChannel");
    mTwCloseChannel = mStatus.Entry<TwCloseFn>("TWCloseChannel");
    mTwGetStatus = mStatus.Entry<TwStatusFn>("TWGetStatus");
    if (mTwInitialize && mTwInitialize() == 0) mStatusInitialised = true;
  }
}

IOHandler::~IOHandler() {
  if (mDisposeXprt) mDisposeXprt(0);
  mTransport.Unload();
  if (mStatusInitialised && mTwRelease && mTwRelease() > 0) mStatusInitialised = false;
  mStatus.Unload();
}

int32_t IOHandler::LoadTransport() {
  mInitXprt = nullptr;
  mDisposeXprt = nullptr;
  mOpenXprt = nullptr;
  mCloseXprt = nullptr;
  mWriteXprt = nullptr;
  mStatusXprt = nullptr;
  if (!mTransport.LoadByName(kTransportLibrary)) return -1;
  // Resolved in order; the first one missing leaves the later ones unresolved, so none is called.
  if (!(mInitXprt = mTransport.Entry<InitFn>("Init_Xprt"))) return -1;
  if (!(mDisposeXprt = mTransport.Entry<CloseFn>("Dispose_Xprt"))) return -1;
  if (!(mOpenXprt = mTransport.Entry<OpenFn>("Open_Xprt"))) return -1;
  if (!(mCloseXprt = mTransport.Entry<CloseFn>("Close_Xprt"))) return -1;
  if (!(mWriteXprt = mTransport.Entry<WriteFn>("Write_Xprt"))) return -1;
  mStatusXprt = mTransport.Entry<StatusXprtFn>("Status_Xprt");
  return mStatusXprt ? 0 : -1;
}

int32_t IOHandler::Open(int32_t channel) {
  if (channel != kStatusChannel) {
    if (!HasTransport()) return kPortNoTransport;
    TransportOpenParams params{};
    params.words[1] = 0;
    params.words[2] = 3;
    const int32_t answer = mOpenXprt(&params);
    return answer < 0 ? answer : 0;
  }
  if (!mStatusInitialised || !mTwGetDeviceId || !mTwGetAvailableChannel || !mTwOpenChannel) return 0;
  const std::string printer = PrinterName(false);
  int32_t size = 0;
  mTwGetDeviceId(1, printer.c_str(), nullptr, &size);
  if (size <= 0 || size > (1 << 20)) return -1;
  std::vector<uint8_t> deviceId(static_cast<size_t>(size));
  int32_t answer = mTwGetDeviceId(1, printer.c_str(), deviceId.data(), &size);
  if (answer < 0) return answer;
  size = 0;
  mTwGetAvailableChannel(1, printer.c_str(), nullptr, &size);
  if (size <= 0 || size > (1 << 20)) return -1;
  std::vector<StatusChannelEntry> channels((static_cast<size_t>(size) + sizeof(StatusChannelEntry) - 1) /
                                           sizeof(StatusChannelEntry));
  const int32_t n = mTwGetAvailableChannel(1, printer.c_str(), channels.data(), &size);
  if (n < 0) return n;
  // Never trust a count beyond the list we were given.
  const size_t usable = std::min(static_cast<size_t>(n), channels.size());
  for (size_t i = 0; i < usable; ++i) {
    if ((channels[i].flags & kStatusChannelFlags) != kStatusChannelFlags) continue;
    const int32_t handle = mTwOpenChannel(1, printer.c_str(), channels[i].channel);
    if (handle < 0) return handle;
    mStatusChannel = handle;
    break;
  }
  return n;
}

int32_t IOHandler::Close(int32_t channel) {
  if (channel != kStatusChannel) {
    if (mCloseXprt) mCloseXprt(0);
    return 0;
  }
  if (!mTwCloseChannel) return -1;
  if (mStatusChannel == 0) return 0;
  const int32_t answer = mTwCloseChannel(mStatusChannel);
  mStatusChannel = 0;
  return answer < 0 ? -1 : 0;
}

// A transport takes a block whole or refuses it. Any answer that is not negative means the block
// went out, whatever number it is (a byte count, or 0 from a transport that answers nothing), so a
// block is never sent twice. Of the refusals only a busy port is worth another try after a pause,
// and only while the job is wanted: after a cancel the block is given up at once, as the
// port-open loop gives up, so that a printer that stays busy cannot hold the host for every block
// that is left.
int32_t IOHandler::Write(const uint8_t* data, int32_t* length) {
  if (!HasTransport()) return kPortNoTransport;
  const int32_t total = length ? *length : 0;
  if (total <= 0) return 0;
  for (int busyTries = 0;; ++busyTries) {
    const int32_t answer = mWriteXprt(data, total);
    if (answer >= 0) return 0;
    if (answer != kPortBusy) return answer;
    if (busyTries >= kPortBusyWriteRetries) return kPortBusy;
    if (mWaitCancelled && mWaitCancelled()) return kPortBusy;
    platform::SleepMilliseconds(kPortBusyPauseMs);
  }
}

int32_t IOHandler::GetStatus(uint8_t* buffer) {
  if (!mTwGetStatus) return -1;
  int32_t size = kStatusReplySize;
  const int32_t answer = mTwGetStatus(mStatusChannel, buffer, &size);
  return answer < 0 ? -1 : answer;
}

}  // namespace korvane
