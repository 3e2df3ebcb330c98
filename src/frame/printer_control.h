// Sending a file to the printer as it stands (myPPAcontrol type 0).
#pragma once

namespace korvane {

class CPrinterControl {
 public:
  virtual ~CPrinterControl() = default;
  // 0 or the last port-write answer; -10006 when the file does not open.
  int SendFile(const char* path);
};

}  // namespace korvane
