// The small callbacks of the description, the external commands and file sending.
#include <algorithm>
#include <cstring>
#include <vector>

#include "frame/module.h"
#include "frame/page_geometry.h"
#include "frame/printer_control.h"
#include "frame/printer_settings.h"
#include "frame/services/io_handler.h"
#include "frame/vanto_backend.h"
#include "platform/file.h"

namespace korvane {
namespace {

constexpr size_t kCommandBufferSize = 100;  // 99 characters and the terminating zero
constexpr int kSendBlock = 4096;

// The command text as the buffer holds it: zeros past what the host gave, never past the buffer.
class CommandText {
 public:
  CommandText(const char* text, int32_t length) {
    if (!text || length <= 0) return;
    const size_t n = std::min(static_cast<size_t>(length), kCommandBufferSize - 1);
    // A text cut off by its own terminator ends there.
    for (size_t i = 0; i < n && text[i] != '\0'; ++i) buffer_[i] = text[i];
  }
  char At(size_t i) const { return i < kCommandBufferSize ? buffer_[i] : '\0'; }

 private:
  char buffer_[kCommandBufferSize] = {};
};

int Digit(char c) {
  return c - '0';
}

void RebuildTrailer(EngineRecord* engine, PrivateHandle* privateHandle) {
  if (!engine) return;
  BuildJobTrailerText(engine->colorModel);
  SetJobTrailer(engine, privateHandle);
}

int32_t ExternalCommand(EngineRecord* engine, const char* text, int32_t length,
                        PrivateHandle* privateHandle) {
  const CommandText command(text, length);
  CPrinterSettings settings;
  int32_t answer = 0;
  size_t p = 0;
  for (;;) {
    const char c = command.At(p);
    size_t end = p + 2;  // the position of the comma that must follow the token
    if (c == '1') {
      settings.GetJobParam(kBlackInkType);
      answer = command.At(p + 1) == '2' ? 1 : 0;
    } else if (c == '0' || c == '_') {
      // No effect on printing.
    } else if (c == 'O') {
      const int limit = Digit(command.At(p + 1)) * 1000 + Digit(command.At(p + 2)) * 100 +
                        Digit(command.At(p + 3)) * 10 + Digit(command.At(p + 4));
      settings.SetJobParam(limit, kLandscapeLimit);
      RebuildTrailer(engine, privateHandle);
      end = p + 5;
    } else if (command.At(p + 4) == ',') {
      end = p + 4;
    } else {
      int index = -1;
      if (c >= 'A' && c <= 'Z') index = c - 'A';
      if (c == 'a' || c == 'b') index = 26 + (c - 'a');
      if (index < 0 && !(c >= 'c' && c <= 'z')) answer = 0;
      const char v = command.At(p + 1);
      int value = 0;
      if (v >= '0' && v <= '9') {
        value = v - '0';
      } else if (v >= 'a' && v <= 'z') {
        value = 10 + (v - 'a');
      } else {
        answer = 0;
      }
      if (index >= 0) {
        settings.SetJobParam(value, index);
        RebuildTrailer(engine, privateHandle);
      }
    }
    if (command.At(end) != ',') return answer;
    p = end + 1;
  }
}

}  // namespace

int CPrinterControl::SendFile(const char* path) {
  // Printer data passes byte for byte: the file is read in binary.
  auto file = path ? platform::File::Open(path, platform::File::Mode::kRead) : std::nullopt;
  if (!file) return KORVANE_ERR_CONTROL_FILE;
  ModuleObjects& module = Module();
  IOHandler* io = module.ioHandler.get();
  VANTO_BackEnd* pipeline = module.pipeline.get();
  if (!io || !pipeline) return kPortNoTransport;
  if (int32_t opened = io->Open(kDataChannel); opened < 0) return opened;
  std::vector<uint8_t> buffer(kSendBlock, 0);
  int answer = 0;
  CPrinterSettings settings;
  while (settings.IsCancelled() == 0) {
    const int64_t count = file->Read(buffer);
    if (count > 0) answer = pipeline->WriteData(buffer.data(), static_cast<int>(count));
    // After a block that did not get through, the printer would read the rest of the file from
    // the wrong place: the send ends with the port's answer.
    if (answer != 0 || count < kSendBlock) break;
  }
  io->Flush();
  io->Close(kDataChannel);
  const int failure = pipeline->TakePortFailure();
  return failure != 0 ? failure : answer;
}

}  // namespace korvane

using namespace korvane;

extern "C" {

KORVANE_EXPORT int32_t RIP_GetTrayDetails(EngineRecord* engine, int32_t tray, TrayDetails* out) {
  if (!engine || !out || tray > static_cast<int16_t>(engine->inputTrays)) return 0;
  DeviceCaps caps{};
  CPrinterSettings().GetDeviceCaps(caps);
  out->mediaWidth = static_cast<float>(caps.mediaWidth);
  out->mediaHeight = static_cast<float>(caps.mediaHeight);
  out->mediaType = const_cast<char*>("NormalPaper");
  out->mediaColour = const_cast<char*>("White");
  out->weight = 1.0f;
  return 1;
}

KORVANE_EXPORT void* RIP_GetFeatures(void*, PageDeviceEntry* list) {
  size_t guard = 0;
  for (PageDeviceEntry* e = list; e && guard < 4096; e = e->next) ++guard;
  return nullptr;
}

KORVANE_EXPORT void* RIP_GetConfirmation(void* ignored, PageDeviceEntry* list) {
  return RIP_GetFeatures(ignored, list);
}

KORVANE_EXPORT void RIP_AdjustMatrix(void*, float* m, PrivateHandle* privateHandle) {
  if (!m) return;
  DebugTrace("%f %f %f %f %f %f\n", m[0], m[1], m[2], m[3], m[4], m[5]);
  const BorderlessInfo* info = privateHandle ? privateHandle->borderless : nullptr;
  // Only the expanded modes draw beyond the paper; the matrix then stretches to the larger page.
  if (!info || info->mode < 2 || info->pageWidth == 0.0f || info->pageHeight == 0.0f) return;
  const float sx = info->expandedWidth / info->pageWidth;
  const float sy = info->expandedHeight / info->pageHeight;
  m[0] = sx * m[0];
  m[3] = m[3] * sy;
  m[4] = 0.0f;
  m[5] = 0.0f;
  DebugTrace("%f %f %f %f %f %f\n", m[0], m[1], m[2], m[3], m[4], m[5]);
}

KORVANE_EXPORT int32_t RIP_EndPage(void*, void*, int32_t n) {
  return n == 2 ? 0 : 1;
}

KORVANE_EXPORT uint8_t* RIP_InitRaster(EngineRecord* engine, uint8_t** line) {
  if (!engine || !line || !*line) return nullptr;
  uint8_t* p = *line;
  for (int32_t i = 0; i < engine->pixelWidth; ++i, p += 4) *p = 0xFF;
  return p;
}

KORVANE_EXPORT int32_t RIP_ExternalCommand(EngineRecord* engine, char* text, int32_t length, void*, void*,
                                           PrivateHandle* privateHandle) {
  try {
    return ExternalCommand(engine, text, length, privateHandle);
  } catch (...) {
    return 0;
  }
}

KORVANE_EXPORT void RIP_BeginPage(void) {}
KORVANE_EXPORT void RIP_ErrorCallBack(void) {}
KORVANE_EXPORT void RIP_OutputCallBack(void) {}
KORVANE_EXPORT void RIP_ParameterMonitor(void) {}
KORVANE_EXPORT void RIP_Progress(void) {}

}  // extern "C"
