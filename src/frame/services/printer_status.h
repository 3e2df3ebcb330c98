// The cached printer status and ink levels that the host reads, and the parser of the printer's
// status replies (a text form and a binary "@BDC ST2" form).
//
// The pipeline writes the job fields while another host thread may copy them, so each field is an
// atomic; there is still no lock and no thread of our own. No reply field is read past the reply.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "frame/services/memory.h"

namespace korvane {

class CResourceFolder;
class IOHandler;

// The host's StatusRecord (276 bytes) and InkRecord (36 bytes), as GetStatusRecords writes them.
struct StatusRecordImage {
  int32_t state;
  int32_t copiesLeft;
  int32_t progress;
  int32_t printerStatus;
  int32_t errorCode;
  char message[256];
};
static_assert(sizeof(StatusRecordImage) == 276);

struct InkRecordImage {
  int32_t hasInkData;
  int32_t inkCount;
  int32_t blackInkType;  // kBlackInkPhoto or kBlackInkMatte
  uint8_t
      levels[8];  // cyan, magenta, yellow, black, light cyan, light magenta, light black, light light black
  uint8_t field13;
  uint8_t unused[3];
  char serial[12];
};
static_assert(sizeof(InkRecordImage) == 36);

enum StatusFieldCode : int32_t {
  kStatusState = 0,
  kStatusCopiesLeft = 1,
  kStatusProgress = 2,
  kStatusPrinterStatus = 3,
  kStatusErrorCode = 4,
  kStatusMessage = 5,
};

enum InkSlot : int {
  kInkCyan,
  kInkMagenta,
  kInkYellow,
  kInkBlack,
  kInkLightCyan,
  kInkLightMagenta,
  kInkLightBlack,
  kInkLightLightBlack
};

inline constexpr int32_t kBlackInkPhoto = 3;
inline constexpr int32_t kBlackInkMatte = 1;
inline constexpr int32_t kJobParamPaperSource = 0;
inline constexpr int32_t kJobParamBlackInk = 15;
inline constexpr int32_t kErrorMessageTable = 21000;
inline constexpr int kSerialLength = 10;

// The job parameters a reply sets (paper source, black ink type), and the one calibration reads.
class JobParamAccess {
 public:
  virtual ~JobParamAccess() = default;
  virtual int32_t GetJobParam(int32_t index) const = 0;
  virtual void SetJobParam(int32_t value, int32_t index) = 0;
};

class PrinterStatus {
 public:
  PrinterStatus(const CResourceFolder& folder, JobParamAccess& params) : mFolder(folder), mParams(params) {}

  // Copies the records into the host's (either may be null); answers 0.
  int32_t GetStatusRecords(StatusRecordImage* status, InkRecordImage* ink) const;
  // Codes 0 to 4 set that field; code 5 empties the message (value non-zero) or copies text into it.
  void SetStatusField(int32_t code, int32_t value, const char* text);

  // Asks the printer through the port object (null: no printer) and copies the records; answers 0.
  // While the port-status callback runs its own function the printer is not asked again.
  int32_t QueryPrinterStatus(IOHandler* io, StatusRecordImage* status, InkRecordImage* ink);
  void SetInStatusCallback(bool inside) { mInStatusCallback = inside; }

  // reply holds kStatusReplySize bytes. -1 for no reply or a malformed one, 0 for an ignored reply,
  // else the parser's answer (the printer's error code for a text reply).
  int32_t ParseStatusReply(std::span<const uint8_t> reply);
  int32_t ParseTextStatus(std::span<const uint8_t> reply);
  int32_t ParseBinaryStatus(std::span<const uint8_t> reply);

  // The kept binary field 32 (id, length byte, data), empty when none came.
  std::span<const uint8_t> GetStatusField32() const { return mField32; }
  // The calibration file for this printer and media, read afresh; empty when there is none.
  std::span<const uint8_t> LoadCalibration(int32_t mediaNumber);
  // The registry key of that calibration; empty when the serial may not name a key.
  std::string CalibrationKey(int32_t mediaNumber) const;
  std::string PrinterSerial() const { return mSerial; }

 private:
  void ApplyInkInfo(std::span<const uint8_t> data);
  void SetPrinterSerial(std::span<const uint8_t> data);
  void KeepField32(std::span<const uint8_t> field);
  void SetPaperSource(std::span<const uint8_t> data);
  void SetErrorMessage(int32_t code);

  const CResourceFolder& mFolder;
  JobParamAccess& mParams;

  std::atomic<int32_t> mState{0};
  std::atomic<int32_t> mCopiesLeft{0};
  std::atomic<int32_t> mProgress{0};
  std::atomic<int32_t> mPrinterStatus{0};
  std::atomic<int32_t> mErrorCode{0};
  char mMessage[256] = {};

  std::atomic<int32_t> mHasInkData{0};
  std::atomic<int32_t> mInkCount{0};
  std::atomic<int32_t> mBlackInkType{0};
  std::array<std::atomic<uint8_t>, 8> mLevels{};
  std::atomic<uint8_t> mField13{0};
  std::string mSerial;

  std::vector<uint8_t> mField32;
  std::vector<uint8_t> mCalibration;
  std::atomic<bool> mInStatusCallback{false};
};

}  // namespace korvane
