// The reference host's side of the module: it loads the library, gives it a private folder and
// registry, and drives it through its exports as the print server does.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "korvane/korvane.h"
#include "platform/library.h"

namespace korvane::print {

struct Exports {
  myPPAstartFn start = nullptr;
  myPPAendFn end = nullptr;
  myPPAjobstartFn jobStart = nullptr;
  myPPAjobendFn jobEnd = nullptr;
  myPPAstatusFn status = nullptr;
  myPPAcontrolFn control = nullptr;
};

// One run's private folder: the registry, the port's output and the spool file live there, so two
// runs never meet and nothing of the user's is touched.
class PrivateFolder {
 public:
  PrivateFolder() = default;
  ~PrivateFolder();
  // The folder, with an empty folder temp/ for the document interpreter.
  bool Create(std::string& error);
  // The private registry, naming printer as what the port writes to (its "PrinterName").
  bool NamePrinter(const std::string& printer, std::string& error);
  // Makes the folder the current one, where the module keeps its spool file.
  bool Enter(std::string& error);
  const std::string& path() const { return path_; }
  std::string temp() const { return path_ + "/temp"; }

 private:
  std::string path_;
};

class Host {
 public:
  ~Host();
  // Loads the module, points its registry at the private folder and starts it.
  bool Start(const std::string& modulePath, const std::string& resources, const PrivateFolder& folder,
             bool withPreview, std::string& error);
  void Stop();

  const Exports& exports() const { return exports_; }
  PPAInterface& interface() { return interface_; }
  EngineRecord& engine() { return interface_.description.engine; }
  PrivateHandle* handle() { return interface_.privateHandle; }
  const platform::Library& module() const { return library_; }

 private:
  platform::Library library_;
  Exports exports_;
  PPAInterface interface_{};
  std::string printer_, common_, temp_, preview_;
  bool started_ = false;
};

// A page-device list built by the host, with storage for its entries and texts.
class PageDevice {
 public:
  void Pair(const char* key, float a, float b);
  void Name(const char* key, const std::string& value);
  void Bool(const char* key, bool value);
  void Integer(const char* key, int32_t value);
  PageDeviceEntry* List();

 private:
  PageDeviceEntry& Add(const char* key, int16_t type);
  std::vector<PageDeviceEntry> entries_;
  std::deque<std::string> texts_;  // entries point into these
};

}  // namespace korvane::print
