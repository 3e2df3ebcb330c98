// One print job through the module's exports: the job's settings, its pages one after another, and
// one guard that ends the job however the printing ends.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "document.h"
#include "host.h"

namespace korvane::print {

struct JobRequest {
  float modeH = 720, modeV = 720;    // the print mode, dpi
  float paperW = 595, paperH = 842;  // points, for pages without a size of their own
  std::string mediaType;             // e.g. P101_720x720, or empty for the module's default
  int copies = 1;
  int spool = 0;                      // 0 direct, 1 direct with spooled extra copies, 2 spool only
  int preview = 0;                    // the preview id, or 0
  std::vector<std::string> commands;  // external command texts, sent in order before the pages
  bool match = false;                 // colours through the module's matching
  bool trailer = false;               // draw the trailer snippet on document pages
  int bandHeight = 0;                 // 0: the module's own
  bool outputIsPipe = false;          // a failed port write then means the reader went away
};

// Tells the module of the user's cancel while it is busy in a long call (a page, a file sent): a
// thread beside the caller calls myPPAstatus with the cancel flag once interrupted is set, as a
// print server does from its own thread, and then ends. Stop, or the end of the watcher, joins it.
class CancelWatcher {
 public:
  CancelWatcher(const Exports& exports, const std::atomic<bool>& interrupted);
  ~CancelWatcher() { Stop(); }
  CancelWatcher(const CancelWatcher&) = delete;
  CancelWatcher& operator=(const CancelWatcher&) = delete;
  void Stop();

 private:
  std::thread thread_;
  std::atomic<bool> done_{false};
};

// Prints the pages as one job. Empty when every page reached the printer; otherwise the one
// sentence that says why not. interrupted: set when the user cancels.
std::string PrintJob(Host& host, const JobRequest& request, std::vector<std::unique_ptr<PageSource>>& pages,
                     const std::atomic<bool>& interrupted);

}  // namespace korvane::print
