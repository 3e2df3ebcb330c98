// The module's global objects: one of each, made by myPPAstart and deleted by myPPAend.
//
// The host loads one module per printer, so these are the printer's objects. Every stage reaches the
// others through here; nothing else in the frame is global but the settings tables behind
// CPrinterSettings and the status records behind CBackEnd.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace korvane::frame {

class CResourceFolder;
class CPrinterSettings;
class CBackEnd;
class VANTO_BackEnd;
class CBackEnd_LogoSync;
class CPrinterControl;
class CBackEnd_Status;
class IOHandler;
class CPreviewWriter;

struct ModuleObjects {
  ModuleObjects();
  ~ModuleObjects();

  std::unique_ptr<CResourceFolder> resourceFolder;
  std::unique_ptr<CPrinterSettings> settings;
  std::unique_ptr<CBackEnd> statusOwner;  // the plain CBackEnd that owns the status records
  std::unique_ptr<VANTO_BackEnd> pipeline;
  std::unique_ptr<CBackEnd_LogoSync> logoSync;
  std::unique_ptr<CPrinterControl> printerControl;
  std::unique_ptr<CBackEnd_Status> status;
  std::unique_ptr<IOHandler> ioHandler;
  std::unique_ptr<CPreviewWriter> previewWriter;

  std::optional<std::string> previewFolder;  // enables preview jobs
  int16_t previewId = 0;
  int jobActive = 0;
  int jobPageCounter = 0;  // pages started since the last job end
};

ModuleObjects& Module();

}  // namespace korvane::frame
