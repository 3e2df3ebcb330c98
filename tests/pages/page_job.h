// Runs korvane-print on a generated page and reads the job back as the printer would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "inspect.h"
#include "support/temp_folder.h"

namespace korvane::testing {

// A page image in the host's netpbm forms: 3 samples a pixel for RGB (PPM), 4 for CMYK (PAM).
struct PageFile {
  int width = 0, height = 0, channels = 3;
  std::vector<uint8_t> samples;
  static PageFile Flat(int width, int height, std::vector<uint8_t> pixel);
  std::string Netpbm() const;
};

class PageJob {
 public:
  // The command stream of the page printed in this mode, or empty with the reason in error().
  std::vector<uint8_t> Print(const PageFile& page, const std::string& mode, const std::string& extra = "");
  const std::string& error() const { return error_; }
  // A small paper keeps the page to the image and a margin, so that every mode prints quickly.
  std::string paper = "144x144";

 private:
  test_support::TempFolder folder_{"korvane-pages-test"};
  std::string error_;
};

}  // namespace korvane::testing
