// The real module started on the default resource folder, with a private common folder in which a
// test may place profiles and tables that override the printer's own.
#pragma once

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frame/printer_settings.h"  // the parameter-block names
#include "korvane/korvane.h"
#include "platform/library.h"
#include "support/environment.h"
#include "support/registry_setup.h"
#include "support/temp_folder.h"

namespace korvane::testing {

class ColourHost : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  static void LoadModule(const std::string& path);
  void SetUp() override;
  void TearDown() override;

  void Start();
  void End();
  // A file under the private common folder, made with its folders.
  void PutCommon(const std::string& relative, const std::vector<uint8_t>& bytes);
  int32_t Command(const std::string& text);
  // The next request sets the links up again, as at the start of a print job.
  void NewJob() { handle()->setParameter(kColourSetupDone, 0); }
  int32_t Adjust(ColourMatchRequest& r) { return adjust_(&r, handle()); }
  PrivateHandle* handle() { return host_.privateHandle; }
  // A profile of the default resource folder.
  static std::string PrinterProfile(const std::string& name);

  static platform::Library* library_;
  static CSOCAAdjustFn adjust_;
  std::unique_ptr<test_support::TempFolder> folder_;
  std::unique_ptr<test_support::ScopedWorkingFolder> workingFolder_;
  std::unique_ptr<test_support::PrivateRegistry> registry_;
  std::string dir_, common_, printer_;
  PPAInterface host_{};
  bool started_ = false;
};

// Profiles made here, written to memory.
std::vector<uint8_t> SaveProfile(cmsHPROFILE profile);
std::vector<uint8_t> AdobeLikeRgbProfile();

}  // namespace korvane::testing
