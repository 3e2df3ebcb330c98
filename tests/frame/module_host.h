// A host for the tests: a private resource folder and registry, the module loaded by dlopen, and
// helpers that negotiate a page and hand it over in bands.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frame/printer_settings.h"  // the job-parameter and parameter-block names
#include "korvane/korvane.h"
#include "platform/library.h"
#include "support/environment.h"
#include "support/page_device_list.h"
#include "support/registry_setup.h"
#include "support/temp_folder.h"

namespace korvane::testing {

using Bytes = std::vector<uint8_t>;

// The exports a host resolves by name.
struct ModuleExports {
  myPPAstartFn start;
  myPPAendFn end;
  myPPAjobstartFn jobStart;
  myPPAjobendFn jobEnd;
  myPPAstatusFn status;
  myPPAcontrolFn control;
};

using test_support::EntryList;

struct PageSpec {
  float width = 50, height = 100;  // points
  float resolutionX = 720, resolutionY = 720;
  const char* colourModel = "DeviceGray";
  int copies = 1;
  int bandHeight = 64;
  uint8_t fill = 0;                  // every byte of every band
  const char* colourName = nullptr;  // a named band is the page's last separation
};

class ModuleHost : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Writes the printer resource folder's test tables; a test may replace any before Start.
  void WriteResources();
  void Put(const std::string& relative, const Bytes& bytes, bool common = false);
  void PutText(const std::string& relative, const std::string& text, bool common = false);
  void Remove(const std::string& relative);
  void SetPrinterName(const std::string& path);

  int32_t Start(uint32_t version = 1, int32_t target = 1, const char* port = "USB001");
  void End();

  // Negotiates the page (inquire, then set) and answers the set list's entries.
  void SetPage(const PageSpec& page);
  void SetPageDevice(EntryList& list, int mode, int flag = 0);
  // Bands of the page from line 0; answers the first non-zero band answer.
  int32_t RenderPage(const PageSpec& page, int bandsToSend = -1);
  int32_t ExternalCommand(const std::string& text);
  Bytes PortBytes() const;

  EngineRecord& engine() { return host_.description.engine; }
  PrivateHandle* handle() { return host_.privateHandle; }
  int32_t Parameter(uint32_t index) {
    int32_t v = 0;
    handle()->getParameter(index, &v);
    return v;
  }

  static platform::Library* library_;
  static ModuleExports ex_;
  test_support::ScopedEnvironment env_;  // variables a test sets, put back after it
  std::unique_ptr<test_support::TempFolder> folder_;
  std::unique_ptr<test_support::ScopedWorkingFolder> workingFolder_;
  std::unique_ptr<test_support::PrivateRegistry> registry_;
  std::string dir_, printer_, common_, temp_, port_, previewDir_;
  PPAInterface host_{};
  bool started_ = false;
};

// Builders of the expected command bytes, written from the command tables.
Bytes Hex(std::initializer_list<int> bytes);
Bytes Cat(std::initializer_list<Bytes> parts);
Bytes Repeat(const Bytes& part, int times);

}  // namespace korvane::testing
