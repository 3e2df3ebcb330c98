/*
 * Connects the stage objects to the module's one PrinterStatus, and turns host error codes and
 * printer replies into an answer. AllocStatusRecords must have run for the status calls to have an
 * effect; until then they do nothing or give empty results. errorHandler feeds replies to the same
 * object and aborts the I/O handler on an error or a cancelled job.
 */
#include "frame/backend.h"

#include <cstring>

#include "frame/module.h"
#include "frame/results.h"
#include "frame/services/io_handler.h"
#include "frame/services/printer_status.h"
#include "frame/services/resource_folder.h"

namespace korvane {
namespace {

// The status parser sets the paper source and black ink type from the printer's replies.
class SettingsJobParams final : public JobParamAccess {
 public:
  int32_t GetJobParam(int32_t index) const override { return CPrinterSettings().GetJobParam(index); }
  void SetJobParam(int32_t value, int32_t index) override { CPrinterSettings().SetJobParam(value, index); }
};

}  // namespace

int CBackEnd::AllocStatusRecords() {
  ModuleObjects& module = Module();
  // PrinterStatus is built on the resource folder, so the folder has to exist first.
  if (!module.resourceFolder) return -1;
  module.statusParams = std::make_unique<SettingsJobParams>();
  module.status = std::make_unique<PrinterStatus>(*module.resourceFolder, *module.statusParams);
  return 0;
}

int CBackEnd::FreeStatusRecords() {
  // The status goes before the parameters, because it was constructed on a reference to them.
  Module().status.reset();
  Module().statusParams.reset();
  return 0;
}

int CBackEnd::GetStatusRecords(StatusRecord* out, InkRecord* out2) {
  const PrinterStatus* status = Module().status.get();
  if (!status) return 0;
  // The records are copied byte for byte below, so each image must be exactly as large as its
  // public record.
  static_assert(sizeof(StatusRecordImage) == sizeof(StatusRecord) &&
                sizeof(InkRecordImage) == sizeof(InkRecord));
  StatusRecordImage s{};
  InkRecordImage i{};
  status->GetStatusRecords(out ? &s : nullptr, out2 ? &i : nullptr);
  if (out) std::memcpy(out, &s, sizeof s);
  if (out2) std::memcpy(out2, &i, sizeof i);
  return 0;
}

void CBackEnd::SetStatusField(int code, int value, const char* text) {
  if (PrinterStatus* status = Module().status.get()) status->SetStatusField(code, value, text);
}

ByteSpan CBackEnd::GetStatusField32() const {
  const PrinterStatus* status = Module().status.get();
  return status ? status->GetStatusField32() : ByteSpan{};
}

ByteSpan CBackEnd::LoadCalibration(int mediaNumber) {
  PrinterStatus* status = Module().status.get();
  return status ? status->LoadCalibration(mediaNumber) : ByteSpan{};
}

// Code 0 means that text holds a printer reply to parse; other codes are errors that abort the
// I/O. For code 0, text must have kStatusReplySize readable bytes, as the length is not taken from
// a terminator.
int32_t errorHandler(void (*fn)(), int32_t code, char* text) {
  if (code == kErrStatusCallback) return kErrStatusCallback;
  int32_t answer = code;
  IOHandler* io = Module().ioHandler.get();
  PrinterStatus* status = Module().status.get();
  if (code == 0) {
    answer = status && text
                 ? status->ParseStatusReply({reinterpret_cast<const uint8_t*>(text), kStatusReplySize})
                 : -1;
    // Positive parser answers count as success; negative ones pass through.
    if (answer > 0) answer = 0;
  } else if (io) {
    io->Abort();
  }
  if (fn) {
    if (status) status->SetInStatusCallback(true);
    fn();
    if (status) status->SetInStatusCallback(false);
  }
  // Tested after fn has run, so a cancel made inside the callback also aborts.
  if (CPrinterSettings().IsCancelled() == 1 && io) io->Abort();
  DebugTrace("errorHandler out = %d\n", answer);
  return answer;
}

}  // namespace korvane
