// The module's global objects: one of each, made by myPPAstart and deleted by myPPAend.
//
// The host loads one module per printer, so these are the printer's objects. Every stage reaches the
// others through here; nothing else in the frame is global but the settings tables behind
// CPrinterSettings and the name lists handed to the host.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "korvane/korvane.h"

namespace korvane {

class CResourceFolder;
class CPrinterSettings;
class CBackEnd;
class VANTO_BackEnd;
class CBackEnd_LogoSync;
class CPrinterControl;
class PrinterStatus;
class IOHandler;
class CPreviewWriter;
class JobParamAccess;
class JobTrailerTexts;

struct ModuleObjects {
  ModuleObjects();
  ~ModuleObjects();

  std::unique_ptr<CResourceFolder> resourceFolder;
  std::unique_ptr<CPrinterSettings> settings;
  std::unique_ptr<CBackEnd> statusOwner;  // the plain CBackEnd that owns the status records
  std::unique_ptr<JobParamAccess> statusParams;
  std::unique_ptr<PrinterStatus> status;  // the status and ink records and the reply parser
  std::unique_ptr<VANTO_BackEnd> pipeline;
  std::unique_ptr<CBackEnd_LogoSync> logoSync;
  std::unique_ptr<CPrinterControl> printerControl;
  std::unique_ptr<IOHandler> ioHandler;
  std::unique_ptr<CPreviewWriter> previewWriter;
  std::unique_ptr<JobTrailerTexts> trailerTexts;
  PrivateHandle* privateHandle = nullptr;  // with its records; see CreatePrivateHandle

  std::optional<std::string> previewFolder;  // enables preview jobs
  int16_t previewId = 0;
  // The host asks for status from its own thread while a job prints. The printer is asked between
  // jobs only, one question at a time, and the records are copied under the same lock, so a reply
  // being parsed is never read half-written.
  std::atomic<int> jobActive{0};
  std::mutex statusLock;
  int jobPageCounter = 0;  // pages started since the last job end
};

ModuleObjects& Module();

// The port-status callback handed to every IOHandler.
int32_t errorHandler(void (*fn)(), int32_t code, char* text);

}  // namespace korvane
