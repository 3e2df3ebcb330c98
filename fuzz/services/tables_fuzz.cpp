// The printer's tables as the frame reads them at job start: a copy of the default resource folder
// with one file replaced by the input, then the device, media, option, paper and string tables read
// through, the PPD parsed, and an external command from the input's head applied to the job.
//
// Input: a byte that picks the file, a byte that gives the command's length, the command, the file.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "frame/module.h"
#include "frame/printer_settings.h"
#include "frame/services/file_services.h"
#include "frame/services/resource_folder.h"
#include "korvane/korvane.h"
#include "platform/file.h"

extern "C" int32_t RIP_ExternalCommand(EngineRecord* engine, char* text, int32_t length, void*, void*,
                                       PrivateHandle* privateHandle);

namespace {

namespace fs = std::filesystem;

constexpr const char* kFiles[] = {
    "cROMs/cROMs",      "cROMs/MediaInfo",  "cROMs/OptionInfo", "cROMs/OptionInfoMat",
    "cROMs/Paper_Size", "cROMs/PPDFile",    "STR/STR01000.bin", "STR/STR04000.bin",
    "STR/STR05000.bin", "STR/STR05001.bin", "STR/STR06000.bin", "STR/STR21000.bin",
};
constexpr int kFileCount = sizeof kFiles / sizeof kFiles[0];

// The default folder lies beside the build's programs; KORVANE_RESOURCES names another.
fs::path DefaultFolder() {
  if (const char* named = std::getenv("KORVANE_RESOURCES")) return named;
  return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "resources" / "printer";
}

struct Folder {
  std::string root;
  std::vector<std::vector<uint8_t>> originals;
  Folder() {
    root = korvane::platform::TempFolder() + "/korvane-tables-fuzz-" + std::to_string(::getpid()) + "/";
    fs::create_directories(root);
    fs::copy(DefaultFolder(), root, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    for (const char* name : kFiles)
      originals.push_back(korvane::platform::ReadWholeFile(root + name).value_or(std::vector<uint8_t>()));
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Folder folder;
  if (size < 2) return 0;
  const int file = data[0] % kFileCount;
  const size_t commandLength = std::min<size_t>(data[1], size - 2);
  std::vector<char> command(data + 2, data + 2 + commandLength);
  korvane::platform::WriteFileAtomically(folder.root + kFiles[file],
                                         {data + 2 + commandLength, size - 2 - commandLength});

  korvane::ModuleObjects& module = korvane::Module();
  module.resourceFolder = std::make_unique<korvane::CResourceFolder>();
  module.resourceFolder->SetRoots(folder.root.c_str(), folder.root.c_str(), "VpThString.",
                                  folder.root.c_str());
  korvane::CPrinterSettings settings;
  if (settings.LoadPrinterTables(korvane::kJobParamCount * 4, 1) == 0) {
    korvane::DeviceCaps caps{};
    settings.GetDeviceCaps(caps);
    settings.GetPlaneCount();
    for (int i = -1; i <= settings.MediaCount() + 1; ++i) {
      korvane::MediaInfoEntry media{};
      settings.GetMediaInfo(i, media);
      korvane::OptionInfoEntry option{};
      settings.GetOptionInfo(settings.MapMediaIndex(i) - 1, option);
      int16_t byte = 0;
      settings.GetOptionInfoByte(i, i & 7, byte);
    }
    std::string name;
    for (int i = 0; i < 4; ++i) settings.GetPageSizeName(i, name);
    RIP_ExternalCommand(nullptr, command.data(), static_cast<int32_t>(command.size()), nullptr, nullptr,
                        nullptr);
  }
  settings.FreePrinterTables();
  int32_t width = 0, height = 0;
  for (int16_t k = 0; k < 8; ++k) korvane::GetPaperSize(*module.resourceFolder, width, height, k);
  std::string text;
  for (const int32_t table : {1000, 4000, 5000, 5001, 6000, 21000}) {
    for (int32_t n = 0; n < 6; ++n) module.resourceFolder->ReadQuotedString(text, table, n);
  }
  module.resourceFolder.reset();
  korvane::platform::WriteFileAtomically(folder.root + kFiles[file], folder.originals[file]);
  return 0;
}
