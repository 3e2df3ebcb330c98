// The port object. Printer data goes out through the port-transport library ("RkIO_Lib") and the
// printer's status replies come back through the status library ("TWAPI"); both are loaded at run
// time. The printer is the registry string "PrinterName" under kPrinterKey, not the host's port path.
//
// A port failure is a failure: Open and Write answer the transport's negative code, and a missing
// transport answers kPortNoTransport. Only a busy port is worth another try; Write waits and
// retries it a bounded number of times, the pipeline's open loop does the same for Open. Neither
// waits on once the host has cancelled: a busy printer may stay busy far longer than a user waits.
#pragma once

#include <cstdint>

#include "platform/library.h"

namespace korvane {

inline constexpr int32_t kPortReset = -1;    // the port wants a new IOHandler
inline constexpr int32_t kPortBusy = -3259;  // try again after a pause
inline constexpr int32_t kPortNoTransport = -3270;
inline constexpr int kPortBusyPauseMs = 50;
inline constexpr int kPortBusyWriteRetries = 100;

inline constexpr int32_t kDataChannel = 0;
inline constexpr int32_t kStatusChannel = 1;
inline constexpr int kStatusReplySize = 256;

// The port-status callback the IOHandler is given (errorHandler); it is kept, never called.
using PortStatusCallback = int32_t (*)(void (*fn)(), int32_t code, char* text);
// Asked after each busy answer: true when the job is cancelled and the port is not to be waited for.
using PortWaitCancelled = bool (*)();

// The transport's record passed to Init_Xprt by value; its contents are the transport's business.
struct TransportRecord {
  uint8_t bytes[72];
};
// The parameter record of Open_Xprt: the module sets words 1 and 2 to 0 and 3.
struct TransportOpenParams {
  int32_t words[8];
};
// One entry of the status library's channel list.
struct StatusChannelEntry {
  int32_t channel;
  uint16_t flags;  // bits 0 to 2 all set: a channel that carries status replies
  uint16_t unused;
};

class IOHandler {
 public:
  IOHandler(uint32_t target, PortStatusCallback callback, uint32_t ioParameter, const char* portPath);
  virtual ~IOHandler();
  IOHandler(const IOHandler&) = delete;
  IOHandler& operator=(const IOHandler&) = delete;

  // Channel 1 opens the status channel; any other the data channel.
  virtual int32_t Open(int32_t channel);
  virtual int32_t Close(int32_t channel);
  virtual int32_t Abort() { return 0; }
  // 0 when all *length bytes went to the port, else the transport's negative code.
  virtual int32_t Write(const uint8_t* data, int32_t* length);
  virtual int32_t Flush() { return 0; }
  virtual int32_t Reserved6() { return 0; }
  virtual int32_t Reserved7() { return 0; }
  // Reads a reply into the 256-byte buffer: the library's non-negative answer, or -1.
  virtual int32_t GetStatus(uint8_t* buffer);
  virtual int32_t Reserved9() { return 0; }
  virtual int32_t Reserved10() { return 0; }
  virtual int32_t Reserved11() { return 0; }
  // 0 when the transport and all its entry points are there, else -1.
  virtual int32_t LoadTransport();

  bool HasTransport() const { return mInitXprt && mDisposeXprt && mOpenXprt && mCloseXprt && mWriteXprt; }
  // Without one a busy port is waited for to the end of its retries.
  void SetWaitCancelled(PortWaitCancelled cancelled) { mWaitCancelled = cancelled; }

 private:
  using InitFn = int32_t (*)(TransportRecord, int32_t, int32_t, const char*);
  using OpenFn = int32_t (*)(TransportOpenParams*);
  using CloseFn = int32_t (*)(int32_t);
  using WriteFn = int32_t (*)(const uint8_t*, int32_t);
  using StatusXprtFn = int32_t (*)(uint8_t*, int32_t*);
  using TwPlainFn = int32_t (*)();
  using TwListFn = int32_t (*)(int32_t, const char*, void*, int32_t*);
  using TwOpenFn = int32_t (*)(int32_t, const char*, int32_t);
  using TwCloseFn = int32_t (*)(int32_t);
  using TwStatusFn = int32_t (*)(int32_t, uint8_t*, int32_t*);

  platform::Library mTransport;
  InitFn mInitXprt = nullptr;
  CloseFn mDisposeXprt = nullptr;
  OpenFn mOpenXprt = nullptr;
  CloseFn mCloseXprt = nullptr;
  WriteFn mWriteXprt = nullptr;
  StatusXprtFn mStatusXprt = nullptr;

  platform::Library mStatus;
  bool mStatusInitialised = false;
  TwPlainFn mTwInitialize = nullptr;
  TwPlainFn mTwRelease = nullptr;
  TwListFn mTwGetDeviceId = nullptr;
  TwListFn mTwGetAvailableChannel = nullptr;
  TwOpenFn mTwOpenChannel = nullptr;
  TwCloseFn mTwCloseChannel = nullptr;
  TwStatusFn mTwGetStatus = nullptr;
  int32_t mStatusChannel = 0;
  PortWaitCancelled mWaitCancelled = nullptr;
};

}  // namespace korvane
