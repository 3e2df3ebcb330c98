// The pipeline driver: print jobs, pages and bands, and the one sink of every printer byte.
//
// It owns the halftone and weave stages and the two band buffers they share: the halftone stage
// writes a line pair's dot codes into buffers A and B, the weave stage reads them in place.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame/backend.h"
#include "platform/file.h"

namespace korvane {

class CBackEnd_HBZ;
class CBackEnd_KTX;

enum class SpoolMode : int { kDirect = 0, kDirectWithCopies = 1, kSpoolOnly = 2 };

enum class PipelineState : int16_t { kIdle = 0, kJobStarted = 1, kPageOpen = 2, kPageClosed = 3 };

inline constexpr const char* kRasterSpoolFile = "RasterSpoolFile";

class VANTO_BackEnd : public CBackEnd {
 public:
  VANTO_BackEnd();
  ~VANTO_BackEnd() override;

  int InitStages();
  void FreeStages();
  void SetIOTarget(int32_t target, int32_t ioParameter, const char* portPath);
  void ResetIOHandler();
  // True once the host has cancelled with 1: a busy port is then no longer waited for, neither by
  // the port-open loop nor by a write (the IOHandler is given this as its question).
  static bool CancelEndsPortWaits();

  int StartPrintJob(PrivateHandle* privateHandle, int spoolMode);
  int EndPrintJob(int unused, PrivateHandle* privateHandle);
  int StartPage(int changed, PrivateHandle* privateHandle);
  int EndPage(PrivateHandle* privateHandle);
  int RenderBand(const uint8_t* data, int32_t dataSize, int firstLine, int lineCount,
                 PrivateHandle* privateHandle);
  int WriteData(const uint8_t* bytes, int length);
  int ReplaySpoolFile(int count, PrivateHandle* privateHandle);
  int GetJobParam10() const;
  static int IsBlank(const uint8_t* input, size_t count);

  // The closing sequences of a print job.
  void EndJobCommand(PrivateHandle* privateHandle);
  void AbortJobCommand(PrivateHandle* privateHandle);

  PipelineState State() const { return mState; }
  // The first port failure since it was last taken; 0 when none. Taking it clears it.
  int TakePortFailure();
  // The buffer into which the halftone stage inverts a gray line pair.
  uint8_t* GrayLineBuffer() { return mGrayLineBuffer.data(); }
  size_t GrayLineBufferSize() const { return mGrayLineBuffer.size(); }
  size_t BandBufferSize() const { return mBandBufferSize; }

 private:
  void DropSpoolFile();
  int OpenPort();
  void KeepPortFailure(int code);

  std::vector<uint8_t> mCopyBuffer;
  uint8_t* mBandBuffers[2] = {nullptr, nullptr};
  std::vector<uint8_t> mBandStorage[2];
  size_t mBandBufferSize = 0;
  std::vector<uint8_t> mGrayLineBuffer;
  std::optional<platform::File> mSpoolFile;
  SpoolMode mSpoolMode = SpoolMode::kDirect;
  PipelineState mState = PipelineState::kIdle;
  int32_t mTarget = 0;
  int32_t mIoParameter = 0;
  std::string mPortPath;
  int mPortFailure = 0;
  bool mSpoolFailed = false;  // a short spool write lost this page's copies
  std::unique_ptr<CBackEnd_HBZ> mHalftone;
  std::unique_ptr<CBackEnd_KTX> mWeave;
};

}  // namespace korvane
