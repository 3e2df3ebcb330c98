// Any reply the printer sends, text or binary, is parsed without reading past its 256 bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "frame/services/io_handler.h"
#include "frame/services/printer_status.h"
#include "frame/services/resource_folder.h"

namespace {

class Params : public korvane::JobParamAccess {
 public:
  int32_t GetJobParam(int32_t) const override { return 0; }
  void SetJobParam(int32_t value, int32_t index) override { last = value + index; }
  int32_t last = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static korvane::CResourceFolder folder;  // no roots: message strings are simply missing
  static Params params;
  korvane::PrinterStatus status(folder, params);
  // The reply exactly as the port leaves it: the bytes, and zeros after them up to 256.
  uint8_t reply[korvane::kStatusReplySize] = {};
  std::memcpy(reply, data, size < sizeof reply ? size : sizeof reply);
  status.ParseStatusReply(reply);
  // And a reply that is shorter than the buffer the parser expects.
  status.ParseStatusReply({data, size < sizeof reply ? size : sizeof reply});
  korvane::StatusRecordImage record;
  korvane::InkRecordImage ink;
  status.GetStatusRecords(&record, &ink);
  return 0;
}
