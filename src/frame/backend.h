// The base of every stage object, and the owner of the host's status and ink records.
//
// Each stage reaches the module-wide settings through the embedded CPrinterSettings. The status
// methods work on the module's one StatusRecord and InkRecord, which the pipeline keeps current while
// a job runs and the printer's status replies fill between jobs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/printer_settings.h"
#include "korvane/korvane.h"

namespace korvane::frame {

// Codes of SetStatusField.
enum StatusField : int {
  kStatusState = 0,
  kStatusCopiesLeft = 1,
  kStatusProgress = 2,
  kStatusPrinterStatus = 3,
  kStatusErrorCode = 4,
  kStatusMessage = 5,
};

class CBackEnd {
 public:
  CBackEnd() = default;
  virtual ~CBackEnd() = default;
  CBackEnd(const CBackEnd&) = delete;
  CBackEnd& operator=(const CBackEnd&) = delete;

  CPrinterSettings& Settings() { return mSettings; }
  const CPrinterSettings& Settings() const { return mSettings; }

  // The module's status and ink records.
  int AllocStatusRecords();
  int FreeStatusRecords();
  int GetStatusRecords(StatusRecord* out, InkRecord* out2);
  void SetStatusField(int code, int value, const char* text = nullptr);
  // The kept binary status field 32 (id, length, data), or null.
  const uint8_t* GetStatusField32() const;
  // The calibration file of the media, or null.
  const uint8_t* LoadCalibration(int mediaNumber);

  // Reply-field handlers.
  void ApplyInkInfo(ByteSpan field);
  void SetField13(ByteSpan field);
  void SetPrinterSerial(ByteSpan field);
  void KeepField32(ByteSpan field);
  void SetPaperSource(ByteSpan field);
  void ParseInkLevels(ByteSpan text);
  void ParseInkSet(ByteSpan text);

 private:
  CPrinterSettings mSettings;
};

// The trace call of the module: every trace is passed and dropped.
inline void DebugTrace(const char*, ...) {}

}  // namespace korvane::frame
