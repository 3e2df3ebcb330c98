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

namespace korvane {

class CBackEnd {
 public:
  CBackEnd() = default;
  virtual ~CBackEnd() = default;
  CBackEnd(const CBackEnd&) = delete;
  CBackEnd& operator=(const CBackEnd&) = delete;

  CPrinterSettings& Settings() { return mSettings; }
  const CPrinterSettings& Settings() const { return mSettings; }

  // The module's status and ink records (the PrinterStatus of the module objects).
  int AllocStatusRecords();
  int FreeStatusRecords();
  int GetStatusRecords(StatusRecord* out, InkRecord* out2);
  // Codes 0 state, 1 copies left, 2 progress, 3 printer status, 4 error code, 5 message.
  void SetStatusField(int code, int value, const char* text = nullptr);
  // The kept binary status field 32 (id, length, data); empty when none came.
  ByteSpan GetStatusField32() const;
  // The calibration file of the media; empty when there is none.
  ByteSpan LoadCalibration(int mediaNumber);

 private:
  CPrinterSettings mSettings;
};

}  // namespace korvane
