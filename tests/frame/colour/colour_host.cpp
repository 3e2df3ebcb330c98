#include "colour_host.h"

#include <stdlib.h>
#include <unistd.h>

#include "platform/file.h"
#include "platform/registry.h"

namespace korvane::testing {

platform::Library* ColourHost::library_ = nullptr;
CSOCAAdjustFn ColourHost::adjust_ = nullptr;

void ColourHost::SetUpTestSuite() {
  LoadModule(KORVANE_REAL_MODULE_PATH);
}

void ColourHost::LoadModule(const std::string& path) {
  library_ = new platform::Library;
  ASSERT_TRUE(library_->Load(path)) << path;
  adjust_ = library_->Entry<CSOCAAdjustFn>("CSOCAAdjust");
}

void ColourHost::TearDownTestSuite() {
  delete library_;
  library_ = nullptr;
}

std::string ColourHost::PrinterProfile(const std::string& name) {
  return std::string(KORVANE_BINARY_DIR) + "/resources/printer/Color/icc/" + name;
}

void ColourHost::SetUp() {
  ASSERT_NE(adjust_, nullptr);
  folder_ = std::make_unique<test_support::TempFolder>("korvane-colour");
  ASSERT_TRUE(folder_->ok());
  dir_ = folder_->path();
  common_ = dir_ + "/common/";
  printer_ = std::string(KORVANE_BINARY_DIR) + "/resources/printer/";
  ASSERT_TRUE(platform::MakeDirectories(common_));
  workingFolder_ = std::make_unique<test_support::ScopedWorkingFolder>(dir_);
  ASSERT_TRUE(workingFolder_->ok());
  registry_ = std::make_unique<test_support::PrivateRegistry>(dir_ + "/registry");
  // Not a first start: the clean-up of earlier versions must leave the shared printer folder alone.
  ASSERT_TRUE(test_support::RecordInstalledPrinter(dir_ + "/port.prn"));
}

void ColourHost::End() {
  if (started_) {
    auto end = library_->Entry<myPPAendFn>("myPPAend");
    EXPECT_EQ(end(), 0);
  }
  started_ = false;
}

void ColourHost::TearDown() {
  End();
  registry_.reset();
  workingFolder_.reset();
  folder_.reset();
}

void ColourHost::Start() {
  auto start = library_->Entry<myPPAstartFn>("myPPAstart");
  std::string temp = dir_ + "/", port = "USB001";
  PPAStartInfo info{printer_.data(), temp.data(), port.data(), common_.data(), nullptr};
  host_ = PPAInterface{};
  host_.version = 1;
  host_.targetAddress = 1;
  ASSERT_EQ(start(&info, &host_), 0);
  started_ = true;
  ASSERT_NE(handle(), nullptr);
  // The parameter block outlives a restart of the module; a new start begins a new job.
  NewJob();
}

void ColourHost::PutCommon(const std::string& relative, const std::vector<uint8_t>& bytes) {
  const std::string path = common_ + relative;
  ASSERT_TRUE(platform::MakeDirectories(path.substr(0, path.rfind('/'))));
  ASSERT_TRUE(platform::WriteFileAtomically(path, bytes));
}

int32_t ColourHost::Command(const std::string& text) {
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  return host_.description.externalCommand(&host_.description.engine, buffer.data(),
                                           static_cast<int32_t>(text.size()), nullptr, nullptr, handle());
}

std::vector<uint8_t> SaveProfile(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(profile, nullptr, &size);
  std::vector<uint8_t> bytes(size);
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  return bytes;
}

std::vector<uint8_t> AdobeLikeRgbProfile() {
  cmsCIExyY d65;
  cmsWhitePointFromTemp(&d65, 6504);
  const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}};
  cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
  cmsToneCurve* curves[3] = {gamma, gamma, gamma};
  auto bytes = SaveProfile(cmsCreateRGBProfile(&d65, &primaries, curves));
  cmsFreeToneCurve(gamma);
  return bytes;
}

}  // namespace korvane::testing
