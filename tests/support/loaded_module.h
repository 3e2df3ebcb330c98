// The built module as a print server holds it, in a folder of the test's own: the folder is the
// module's current folder (where it keeps its spool file) and holds its registry, whose installed
// printer writes to the file port.prn there. The module is loaded with its life-cycle entries and
// started on a resource folder with a printer/ and a common/ folder.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "korvane/korvane.h"
#include "platform/library.h"
#include "support/environment.h"
#include "support/registry_setup.h"

namespace korvane::test_support {

class LoadedModule {
 public:
  // Prepares `folder` and loads the module at `modulePath`; ok() tells whether that worked.
  LoadedModule(const std::string& folder, const std::string& modulePath, const std::string& resources);
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }
  const std::string& folder() const { return folder_; }
  const std::string& port() const { return port_; }
  const std::string& printerFolder() const { return printer_; }
  // The first medium of the printer's list, as its media types name it: "P101" of "P101_720x720".
  const std::string& medium() const { return medium_; }

  // myPPAstart on the resource folder, with the host's interface; answers what the module answers.
  int32_t Start(PPAInterface& host);

  myPPAstartFn start = nullptr;
  myPPAendFn end = nullptr;
  myPPAjobstartFn jobStart = nullptr;
  myPPAjobendFn jobEnd = nullptr;
  myPPAstatusFn status = nullptr;

 private:
  // Made in this order and put back in the reverse one: the registry, the working folder, then
  // the module, which is unloaded first.
  std::unique_ptr<PrivateRegistry> registry_;
  std::unique_ptr<ScopedWorkingFolder> workingFolder_;
  platform::Library library_;
  std::string folder_, port_, printer_, common_, temp_, medium_, error_;
  bool ok_ = false;
};

}  // namespace korvane::test_support
