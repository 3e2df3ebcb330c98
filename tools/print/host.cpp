/*
 * Gives a run its private folder and registry, loads and starts the module, and builds the list of
 * page settings passed to it. PrivateFolder::Create must succeed before NamePrinter, Enter or
 * Host::Start, since they all work from its path. Host keeps the module's entry points and the
 * strings it was started with until Stop ends and unloads it. PageDevice collects entries first
 * and links them only in List.
 */
#include "host.h"

#include <cstring>

#include "platform/file.h"
#include "platform/registry.h"
#include "platform/system.h"

namespace korvane::print {

PrivateFolder::~PrivateFolder() {
  // An empty path means Create never made a folder, so there is nothing to delete.
  if (path_.empty()) return;
  platform::EmptyDirectory(path_);
  platform::RemoveDirectory(path_);
}

bool PrivateFolder::Create(std::string& error) {
  auto folder = platform::MakeTempDirectory(platform::TempFolder(), "korvane-print-");
  if (!folder) {
    error = "cannot make a private folder in " + platform::TempFolder();
    return false;
  }
  // Stored before the next step, so the destructor removes the folder even when temp() cannot be
  // made.
  path_ = *folder;
  if (!platform::MakeDirectory(temp())) {
    error = "cannot make " + temp();
    return false;
  }
  return true;
}

bool PrivateFolder::NamePrinter(const std::string& printer, std::string& error) {
  // The module's registry is this run's own; the first-start clean-up is marked done so that it
  // never empties folders that belong to someone else.
  platform::SetEnvironmentValue("KORVANE_REGISTRY", platform::JoinPath(path_, "registry"));
  platform::RegKey key;
  // Zero means success, and the chain stops at the first failure. The order matters because key is
  // reused: Updatelog goes under the first key, both names under the second.
  if (platform::RegCreateKey("Software\\VANTO\\Korvane\\3.21", key) != 0 ||
      platform::RegSetDword(key, "Updatelog", 1) != 0 ||
      platform::RegCreateKey("Software\\VANTO\\Korvane\\Printer", key) != 0 ||
      platform::RegSetString(key, "PrinterName", printer) != 0 ||
      platform::RegSetString(key, "DriverName", "Chromvale") != 0) {
    error = "cannot write the private registry in " + path_;
    return false;
  }
  return true;
}

// The current folder belongs to the whole process, so relative paths used after this resolve
// inside the private folder.
bool PrivateFolder::Enter(std::string& error) {
  if (!platform::SetCurrentFolder(path_)) {
    error = "cannot enter the private folder " + path_;
    return false;
  }
  return true;
}

Host::~Host() {
  Stop();
}

bool Host::Start(const std::string& modulePath, const std::string& resources, const PrivateFolder& folder,
                 bool withPreview, std::string& error) {
  if (!library_.Load(modulePath)) {
    error = "cannot load the module " + modulePath;
    return false;
  }
  exports_.start = library_.Entry<myPPAstartFn>("myPPAstart");
  exports_.end = library_.Entry<myPPAendFn>("myPPAend");
  exports_.jobStart = library_.Entry<myPPAjobstartFn>("myPPAjobstart");
  exports_.jobEnd = library_.Entry<myPPAjobendFn>("myPPAjobend");
  exports_.status = library_.Entry<myPPAstatusFn>("myPPAstatus");
  exports_.control = library_.Entry<myPPAcontrolFn>("myPPAcontrol");
  // Checked before the module is called: started_ is still false here, so Stop unloads the library
  // without calling end.
  if (!exports_.start || !exports_.end || !exports_.jobStart || !exports_.jobEnd || !exports_.status ||
      !exports_.control) {
    error = modulePath + " lacks the module's entry points";
    return false;
  }
  // Folder roots are plain prefixes: each ends with a separator.
  printer_ = platform::JoinPath(resources, "printer") + "/";
  common_ = platform::JoinPath(resources, "common") + "/";
  temp_ = folder.path() + "/";
  preview_ = folder.path() + "/preview/";
  // The module receives raw pointers into these strings, which are members so that they outlive
  // this call. The preview folder and the interface version go together: a path with version 2, or
  // null with version 1.
  PPAStartInfo start{printer_.data(), temp_.data(), const_cast<char*>("USB001"), common_.data(),
                     withPreview ? preview_.data() : nullptr};
  interface_ = PPAInterface{};
  interface_.version = withPreview ? 2 : 1;
  interface_.targetAddress = 1;
  const int32_t answer = exports_.start(&start, &interface_);
  // Set before the answer is checked, so a module that refused to start still gets its end call
  // from Stop.
  started_ = true;
  if (answer != 0) {
    error = "the module does not start with the resources in " + resources + " (code " +
            std::to_string(answer) + ")";
    return false;
  }
  return true;
}

void Host::Stop() {
  // The end call must come before Unload, because the pointer to it leads into the library.
  // Clearing started_ keeps a later Stop, such as the destructor's, from calling it again.
  if (started_) exports_.end();
  started_ = false;
  library_.Unload();
}

// The key is stored as a pointer, so its text must outlive the list; a string literal does. The
// returned reference holds only until the next Add, which may move the entries.
PageDeviceEntry& PageDevice::Add(const char* key, int16_t type) {
  entries_.push_back(PageDeviceEntry{});
  PageDeviceEntry& e = entries_.back();
  e.key = const_cast<char*>(key);
  e.type = type;
  e.accepted = -1;
  return e;
}

void PageDevice::Pair(const char* key, float a, float b) {
  PageDeviceEntry& e = Add(key, KORVANE_PD_PAIR);
  e.value.real = a;
  e.second = b;
}

void PageDevice::Name(const char* key, const std::string& value) {
  // The entry points into this copy, so the caller's string may go away. The strings in texts_
  // must stay where they are as more are added.
  texts_.push_back(value);
  Add(key, KORVANE_PD_STRING).value.text = texts_.back().data();
}

void PageDevice::Bool(const char* key, bool value) {
  Add(key, KORVANE_PD_BOOLEAN).value.integer = value ? 1 : 0;
}

void PageDevice::Integer(const char* key, int32_t value) {
  Add(key, KORVANE_PD_INTEGER).value.integer = value;
}

PageDeviceEntry* PageDevice::List() {
  // Linking waits until here because entries may move while the list grows, so call this after the
  // last addition. Writing i + 1 < size() keeps an empty list out of the loop, where size() - 1
  // would wrap round.
  for (size_t i = 0; i + 1 < entries_.size(); ++i) entries_[i].next = &entries_[i + 1];
  if (!entries_.empty()) entries_.back().next = nullptr;
  return entries_.empty() ? nullptr : entries_.data();
}

}  // namespace korvane::print
