/*
 * Gives the module a private registry and current folder, loads it, resolves its five entries and
 * reads a medium's name from the printer's resources. Each step that fails leaves its reason in
 * error_ and returns with ok_ still false. Start calls through the resolved pointer, so it needs a
 * construction that succeeded.
 */
#include "support/loaded_module.h"

#include "platform/file.h"

namespace korvane::test_support {

LoadedModule::LoadedModule(const std::string& folder, const std::string& modulePath,
                           const std::string& resources)
    : folder_(folder),
      port_(folder + "/port.prn"),
      printer_(resources + "/printer/"),
      common_(resources + "/common/"),
      temp_(folder + "/") {
  if (folder.empty()) {
    error_ = "no private folder";
    return;
  }
  // Must come before RecordInstalledPrinter, whose values would otherwise go to whatever registry
  // the process had before.
  registry_ = std::make_unique<PrivateRegistry>(folder + "/registry");
  workingFolder_ = std::make_unique<ScopedWorkingFolder>(folder);
  if (!workingFolder_->ok() || !RecordInstalledPrinter(port_)) {
    error_ = "cannot prepare " + folder;
    return;
  }
  if (!library_.Load(modulePath)) {
    error_ = "cannot load " + modulePath;
    return;
  }
  start = library_.Entry<myPPAstartFn>("myPPAstart");
  end = library_.Entry<myPPAendFn>("myPPAend");
  jobStart = library_.Entry<myPPAjobstartFn>("myPPAjobstart");
  jobEnd = library_.Entry<myPPAjobendFn>("myPPAjobend");
  status = library_.Entry<myPPAstatusFn>("myPPAstatus");
  if (!start || !end || !jobStart || !jobEnd || !status) {
    error_ = "the module lacks its entry points";
    return;
  }
  // Media types are the medium's name, an underscore and the mode: the first quoted one is it.
  auto names = platform::ReadWholeFile(printer_ + "STR/STR04000.bin");
  const std::string text = names ? std::string(names->begin(), names->end()) : "";
  const size_t quote = text.find('"');
  // With the quote of "P101_720x720" at 10, the underscore is at 15 and the length is 15 - 10 - 1
  // = 4, giving P101. Without an underscore the length is huge and substr takes all the remaining
  // text.
  medium_ = quote == std::string::npos ? "" : text.substr(quote + 1, text.find('_', quote) - quote - 1);
  if (medium_.empty()) {
    error_ = "no medium in " + printer_;
    return;
  }
  ok_ = true;
}

int32_t LoadedModule::Start(PPAInterface& host) {
  std::string portName = "USB001";
  PPAStartInfo info{printer_.data(), temp_.data(), portName.data(), common_.data(), nullptr};
  host = PPAInterface{};
  host.version = 1;
  host.targetAddress = 1;
  return start(&info, &host);
}

}  // namespace korvane::test_support
