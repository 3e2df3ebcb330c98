#include "module_host.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstring>

#include "base/byte_writer.h"
#include "platform/file.h"
#include "platform/registry.h"

namespace korvane::testing {

platform::Library* ModuleHost::library_ = nullptr;
ModuleExports ModuleHost::ex_{};

Bytes Hex(std::initializer_list<int> bytes) {
  Bytes out;
  for (int b : bytes) out.push_back(static_cast<uint8_t>(b));
  return out;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes Repeat(const Bytes& part, int times) {
  Bytes out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), part.begin(), part.end());
  return out;
}

void ModuleHost::SetUpTestSuite() {
  library_ = new platform::Library;
  ASSERT_TRUE(library_->Load(KORVANE_MODULE_PATH)) << KORVANE_MODULE_PATH;
  ex_.start = library_->Entry<myPPAstartFn>("myPPAstart");
  ex_.end = library_->Entry<myPPAendFn>("myPPAend");
  ex_.jobStart = library_->Entry<myPPAjobstartFn>("myPPAjobstart");
  ex_.jobEnd = library_->Entry<myPPAjobendFn>("myPPAjobend");
  ex_.status = library_->Entry<myPPAstatusFn>("myPPAstatus");
  ex_.control = library_->Entry<myPPAcontrolFn>("myPPAcontrol");
}

void ModuleHost::TearDownTestSuite() {
  delete library_;
  library_ = nullptr;
}

void ModuleHost::SetUp() {
  ASSERT_NE(ex_.start, nullptr);
  folder_ = std::make_unique<test_support::TempFolder>("korvane-frame");
  ASSERT_TRUE(folder_->ok());
  dir_ = folder_->path();
  printer_ = dir_ + "/printer/";
  common_ = dir_ + "/common/";
  temp_ = dir_ + "/";
  port_ = dir_ + "/port.prn";
  previewDir_ = dir_ + "/preview/";
  ASSERT_TRUE(platform::MakeDirectories(printer_));
  ASSERT_TRUE(platform::MakeDirectories(common_));
  workingFolder_ = std::make_unique<test_support::ScopedWorkingFolder>(dir_);
  ASSERT_TRUE(workingFolder_->ok());
  registry_ = std::make_unique<test_support::PrivateRegistry>(dir_ + "/registry");
  ASSERT_TRUE(test_support::RecordInstalledPrinter(port_));
  WriteResources();
}

void ModuleHost::TearDown() {
  End();
  registry_.reset();
  workingFolder_.reset();
  folder_.reset();
}

void ModuleHost::SetPrinterName(const std::string& path) {
  platform::RegKey key;
  ASSERT_EQ(platform::RegCreateKey("Software\\VANTO\\Korvane\\Printer", key), 0);
  ASSERT_EQ(platform::RegSetString(key, "PrinterName", path), 0);
}

void ModuleHost::Put(const std::string& relative, const Bytes& bytes, bool common) {
  const std::string path = platform::NativePath((common ? common_ : printer_) + relative);
  ASSERT_TRUE(platform::MakeDirectories(path.substr(0, path.rfind('/'))));
  ASSERT_TRUE(platform::WriteFileAtomically(path, bytes));
}

void ModuleHost::PutText(const std::string& relative, const std::string& text, bool common) {
  Put(relative, Bytes(text.begin(), text.end()), common);
}

void ModuleHost::Remove(const std::string& relative) {
  platform::RemoveFile(platform::NativePath(printer_ + relative));
}

// A 24-inch printer at 720 dpi: margins of 36/720 inch, a reach of 17280/720 inch, 8 planes.
void ModuleHost::WriteResources() {
  ByteWriter caps;
  for (int32_t v : {720, 720, 1728, 4000, 17280, 40000, 0, 0, 0, 0, 64, 2, 1, 0})
    caps.LE32(static_cast<uint32_t>(v));
  for (int v : {0, 0, 0, 0, 1, 0, 0, 0, 8, 8, 0, 0, 1, 2, 0, 8}) caps.U8(static_cast<uint8_t>(v));
  caps.LE16(0);
  caps.LE16(0);
  caps.LE32(0);
  for (int32_t v : {36, 36, 17208, 99928, 0}) caps.LE32(static_cast<uint32_t>(v));
  for (int v : {36, 36, 36, 36}) caps.LE16(static_cast<uint16_t>(v));
  ASSERT_EQ(caps.size(), 108u);
  Put("cROMs/cROMs", caps.bytes());

  // code, weave type, group, -, h, v, bits, -, mode, calibration, lists, roll, sheet
  ByteWriter media;
  media.LE16(3);
  for (const auto& e : {std::vector<int>{101, 1, 0, 0, 1, 1, 2, 0, 1, 1, 3, 5, 20},
                        std::vector<int>{102, 1, 0, 0, 2, 1, 2, 0, 2, 1, 1, 7, 52},
                        std::vector<int>{103, 1, 0, 0, 1, 2, 2, 0, 3, 1, 2, 9, 30}}) {
    for (int v : e) media.LE16(static_cast<uint16_t>(v));
  }
  Put("cROMs/MediaInfo", media.bytes());
  // density, PH, DR, SN130-71, SN5, SN128, SN133, SN1
  Put("cROMs/OptionInfo",
      Hex({3, 0xFB, 5, 3, 9, 0xFE, 2, 7, 4, 0, 6, 1, 0, 0xFC, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
  Put("cROMs/OptionInfoMat",
      Hex({3, 0, 2, 0xFD, 0, 0, 3, 1, 2, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  PutText("STR/STR05000.bin", "\"Chromvale 24\",\"Chromvale 24 Pro\",\"CV24\",\"blocks.bin\"\n");
  PutText("STR/STR05001.bin", "\"a\",\"b\",\"c\",\"Chromvale\"\n");
  PutText("STR/STR04000.bin", "\"P101Photo\",\"P102Photo\",\"M103Matte\"\n");
  PutText(
      "cROMs/PPDFile",
      "*PPD-Adobe: \"4.3\"\n*OpenUI *PageSize/Page Size: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n"
      "*PageSize A4/A4: \"\n<</PageSize [595 842]>>setpagedevice\"\n*End\n*CloseUI: *PageSize\n");
}

int32_t ModuleHost::Start(uint32_t version, int32_t target, const char* port) {
  std::string portPath = port;
  PPAStartInfo start{printer_.data(), temp_.data(), portPath.data(), common_.data(), previewDir_.data()};
  host_ = PPAInterface{};
  host_.version = version;
  host_.targetAddress = target;
  started_ = true;
  return ex_.start(&start, &host_);
}

void ModuleHost::End() {
  if (started_) {
    EXPECT_EQ(ex_.end(), 0);
  }
  started_ = false;
}

void ModuleHost::SetPageDevice(EntryList& list, int mode, int flag) {
  host_.description.setPageDevice(&engine(), list.Head(), mode, flag, handle());
}

void ModuleHost::SetPage(const PageSpec& page) {
  for (int mode = 0; mode < 2; ++mode) {
    EntryList list;
    list.Pair("PageSize", page.width, page.height);
    list.Pair("HWResolution", page.resolutionX, page.resolutionY);
    list.Name("ProcessColorModel", page.colourModel);
    list.Bool("OutputPage", true);
    SetPageDevice(list, mode);
  }
}

int32_t ModuleHost::RenderPage(const PageSpec& page, int bandsToSend) {
  const int32_t height = engine().pixelHeight, stride = engine().byteWidth;
  Bytes band(static_cast<size_t>(stride) * static_cast<size_t>(page.bandHeight));
  int sent = 0;
  for (int32_t first = 0; first < height; first += page.bandHeight) {
    if (bandsToSend >= 0 && sent++ == bandsToSend) break;
    std::fill(band.begin(), band.end(), page.fill);
    RipBandRecord record{};
    record.lineCount = std::min(page.bandHeight, height - first);
    record.data = band.data();
    record.size = record.lineCount * stride;
    record.firstLine = first;
    record.copies = page.copies;
    record.colourName = const_cast<char*>(page.colourName);
    record.lastSeparation = page.colourName ? 1 : 0;
    if (int32_t r = host_.description.renderMain(&engine(), &record, nullptr, handle()); r != 0) return r;
  }
  return 0;
}

int32_t ModuleHost::ExternalCommand(const std::string& text) {
  std::string buffer = text;
  return host_.description.externalCommand(&engine(), buffer.data(), static_cast<int32_t>(buffer.size()),
                                           nullptr, nullptr, handle());
}

Bytes ModuleHost::PortBytes() const {
  auto bytes = platform::ReadWholeFile(port_);
  return bytes ? *bytes : Bytes{};
}

}  // namespace korvane::testing
