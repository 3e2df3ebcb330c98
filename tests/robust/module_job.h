// Jobs through the built module as a print server drives it: the module is loaded once, started on
// the default resource folder, and given small pages in bands. The port writes into a private
// folder, which is also the module's current folder, so a spool file left behind shows there.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "korvane/korvane.h"
#include "support/loaded_module.h"
#include "support/page_device_list.h"
#include "support/temp_folder.h"

namespace korvane::testing {

using Bytes = std::vector<uint8_t>;

enum class Colours { kGray, kRgb };

// The page's top lines carry a ramp; the rest is paper. The printer enlarges a page below two inches.
struct JobSpec {
  Colours colours = Colours::kGray;
  int copies = 1;
  int spool = 0;                // 0 direct, 1 copies from the spool file, 2 the page only through it
  int inkedLines = 0;           // 0 inks every line
  int resolution = 720;         // dots per inch both ways: 720, or 360 for the mode with the fewest passes
  int width = 24, height = 12;  // points
};

struct JobResult {
  int32_t answer = 0;  // the first band or job-end answer that was not 0
  Bytes port;          // what reached the printer
  bool printed() const { return answer == 0; }
};

class ModuleJobs {
 public:
  // Loads the module and starts it; ok() tells whether that worked, error() why not.
  ModuleJobs();
  ~ModuleJobs();
  ModuleJobs(const ModuleJobs&) = delete;
  ModuleJobs& operator=(const ModuleJobs&) = delete;

  bool ok() const { return started_; }
  const std::string& error() const { return error_; }
  JobResult Print(const JobSpec& job);
  // Entries of the private folder other than the registry (and its lock) and the port's file.
  std::vector<std::string> Leftovers() const;
  const std::string& portPath() const { return module_.port(); }

  myPPAstatusFn status = nullptr;

 private:
  int32_t RenderPage(const JobSpec& job);

  test_support::TempFolder folder_{"korvane-robust"};
  test_support::LoadedModule module_;
  PPAInterface host_{};
  std::string error_;
  bool started_ = false;
};

}  // namespace korvane::testing
