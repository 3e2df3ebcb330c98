// The option table into a whole job: the module is started once on a copy of the default resource
// folder, and each input becomes the table's edited copy, which every print-job start reads for the
// medium's density offset. A small CMYK page (or now and then an RGB one) then goes through the
// whole pipeline to the port. Whatever the table holds, the job ends with an answer.
//
// Input: one byte that picks the resolution and the colours, then the table's bytes.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "korvane/korvane.h"
#include "platform/file.h"
#include "platform/registry.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kEditedTable = "cROMs/OptionInfo_";  // read before the shipped table
constexpr int kResolutions[] = {360, 720};
constexpr float kPageWidth = 20, kPageHeight = 10;  // points: a few dozen lines at 720 dpi

// The default folder lies beside the build's programs; KORVANE_RESOURCES names another.
fs::path DefaultResources() {
  if (const char* named = std::getenv("KORVANE_RESOURCES")) return named;
  return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "resources";
}

// The host's page-device list: entries chained in order, texts kept alive beside them.
class DeviceList {
 public:
  void Pair(const char* key, float a, float b) {
    PageDeviceEntry& e = Add(key, KORVANE_PD_PAIR);
    e.value.real = a;
    e.second = b;
  }
  void Name(const char* key, const std::string& value) {
    texts_.push_back(value);
    Add(key, KORVANE_PD_STRING).value.text = texts_.back().data();
  }
  void Bool(const char* key, bool value) { Add(key, KORVANE_PD_BOOLEAN).value.integer = value ? 1 : 0; }
  PageDeviceEntry* Head() {
    for (size_t i = 0; i + 1 < entries_.size(); ++i) entries_[i].next = &entries_[i + 1];
    return entries_.empty() ? nullptr : &entries_.front();
  }

 private:
  PageDeviceEntry& Add(const char* key, int16_t type) {
    PageDeviceEntry& e = entries_.emplace_back();
    e.key = const_cast<char*>(key);
    e.type = type;
    e.accepted = -1;
    return e;
  }
  std::deque<PageDeviceEntry> entries_;
  std::deque<std::string> texts_;
};

// A private folder with the printer data, the registry and the port.
struct Host {
  std::string dir, printer, common, temp, port, media;
  PPAInterface host{};
  bool started = false;

  Host() {
    dir = korvane::platform::TempFolder() + "/korvane-options-fuzz-" + std::to_string(::getpid());
    printer = dir + "/printer/";
    common = (DefaultResources() / "common").string() + "/";
    temp = dir + "/";
    port = dir + "/port.prn";
    fs::create_directories(printer);
    fs::copy(DefaultResources() / "printer", printer, fs::copy_options::recursive);
    ::setenv("KORVANE_REGISTRY", (dir + "/registry").c_str(), 1);
    korvane::platform::RegKey key;
    if (korvane::platform::RegCreateKey("Software\\VANTO\\Korvane\\3.21", key) != 0 ||
        korvane::platform::RegSetDword(key, "Updatelog", 1) != 0 ||
        korvane::platform::RegCreateKey("Software\\VANTO\\Korvane\\Printer", key) != 0 ||
        korvane::platform::RegSetString(key, "PrinterName", port) != 0) {
      return;
    }
    // The first medium of the printer's list.
    const auto names = korvane::platform::ReadWholeFile(printer + "STR/STR04000.bin");
    const std::string text = names ? std::string(names->begin(), names->end()) : "";
    const size_t quote = text.find('"');
    media = quote == std::string::npos ? "" : text.substr(quote + 1, text.find('_', quote) - quote - 1);
    std::string portName = "USB001";
    PPAStartInfo info{printer.data(), temp.data(), portName.data(), common.data(), nullptr};
    host.version = 1;
    host.targetAddress = 1;
    started = myPPAstart(&info, &host) == 0;
  }
  ~Host() {
    if (started) myPPAend();
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    ::unsetenv("KORVANE_REGISTRY");
  }

  void Job(int resolution, bool cmyk) {
    PPAJobInfo info{0, 0, 0};
    myPPAjobstart(&info);
    EngineRecord& engine = host.description.engine;
    for (int mode = 0; mode < 2; ++mode) {
      DeviceList list;
      list.Pair("PageSize", kPageWidth, kPageHeight);
      list.Pair("HWResolution", static_cast<float>(resolution), static_cast<float>(resolution));
      list.Name("ProcessColorModel", cmyk ? "DeviceCMYK" : "DeviceRGB");
      const std::string r = std::to_string(resolution);
      list.Name("MediaType", media + "_" + r + "x" + r);
      list.Bool("OutputPage", true);
      host.description.setPageDevice(&engine, list.Head(), mode, 0, host.privateHandle);
    }
    const int32_t stride = engine.byteWidth, height = engine.pixelHeight;
    const int32_t band = engine.bandHeight > 0 ? engine.bandHeight : 64;
    if (stride > 0 && height > 0 && stride < (1 << 20)) {
      std::vector<uint8_t> lines(static_cast<size_t>(stride) * static_cast<size_t>(band));
      for (int32_t first = 0; first < height; first += band) {
        const int32_t count = std::min(band, height - first);
        // Every channel a ramp of its own, so that each ink and both screens see many levels.
        for (size_t i = 0; i < lines.size(); ++i) lines[i] = static_cast<uint8_t>(i * (1 + i % 4) + first);
        RipBandRecord record{};
        record.data = lines.data();
        record.size = count * stride;
        record.firstLine = first;
        record.lineCount = count;
        record.copies = 1;
        if (host.description.renderMain(&engine, &record, nullptr, host.privateHandle) != 0) break;
      }
    }
    myPPAjobend(host.privateHandle);
    korvane::platform::RemoveFile(port);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Host host;
  if (!host.started || size < 1) return 0;
  const int resolution = kResolutions[data[0] % 2];
  const bool cmyk = (data[0] & 0x80) == 0;
  korvane::platform::WriteFileAtomically(host.printer + kEditedTable, {data + 1, size - 1});
  host.Job(resolution, cmyk);
  korvane::platform::RemoveFile(host.printer + kEditedTable);
  return 0;
}
