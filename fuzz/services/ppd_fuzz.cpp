// Any PPD file, and any hidden-group table, gives a table of groups that stays inside its bounds.
// The input's first byte splits it into string table 1000 and the PPD.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "frame/services/resource_folder.h"
#include "frame/ui/ppd_reader.h"
#include "platform/file.h"

namespace {

// The folder lives as long as the process and goes with it, so runs leave nothing in /tmp.
struct Folder {
  std::string root;
  Folder() {
    root = korvane::platform::TempFolder() + "/korvane-ppd-fuzz-" + std::to_string(::getpid()) + "/";
    korvane::platform::MakeDirectories(root + "cROMs");
    korvane::platform::MakeDirectories(root + "STR");
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Folder scratch;
  const std::string& root = scratch.root;
  const size_t split = size ? std::min<size_t>(data[0], size - 1) : 0;
  const std::vector<uint8_t> hidden(data + (size ? 1 : 0), data + (size ? 1 + split : 0));
  const std::vector<uint8_t> ppd(data + (size ? 1 + split : 0), data + size);
  korvane::platform::WriteFileAtomically(root + "STR/STR01000.bin", hidden);
  korvane::platform::WriteFileAtomically(root + "cROMs/PPDFile", ppd);

  korvane::CResourceFolder folder;
  folder.SetRoots(root.c_str(), root.c_str(), "VpThString.", root.c_str());
  korvane::BuildHiddenGroupList(folder);
  auto table = std::make_unique<korvane::UIGroup[]>(korvane::kPpdGroupCount);
  korvane::ParsePPDFile(folder, table.get());
  std::string text;
  int32_t count = 0;
  for (int32_t visible = 0; visible < korvane::kPpdGroupCount + 1; ++visible) {
    korvane::GetGroupKeyword(table.get(), text, visible);
    korvane::GetGroupOptionCount(table.get(), count, visible);
    korvane::GetOptionTranslation(table.get(), text, visible, count);
  }
  korvane::GetPageSizeName(table.get(), 0, text);
  return 0;
}
