// korvane-dialog-driver: starts the module as the reference host does and drives its setting
// dialogs by hand, from a second thread, printing one line per check.
//
//   korvane-dialog-driver MODULE RESOURCES CASE     CASE: printer, printer-cancel, paper,
//                                                   paper-cancel, ink, ink-reported, pictures
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "fixture.h"
#include "platform/file.h"
#include "platform/library.h"
#include "platform/system.h"

namespace korvane::dialogs {

bool gPictures = false;

std::string Fixture::String(int32_t id) const {
  const char* text = language ? language(id) : nullptr;
  return text ? text : "(no string " + std::to_string(id) + ")";
}

// The dialog as Wine's screen holds it, frame included, as a 24-bit BMP file.
bool WritePicture(HWND dialog, const std::string& path) {
  RECT r{};
  ::GetWindowRect(dialog, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return false;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = h;  // bottom-up, as the file keeps its rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = ::GetDC(nullptr);
  HBITMAP picture = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!picture) {
    ::ReleaseDC(nullptr, screen);
    return false;
  }
  HDC memory = ::CreateCompatibleDC(screen);
  HGDIOBJ old = ::SelectObject(memory, picture);
  ::BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  ::GdiFlush();
  const uint32_t stride = (static_cast<uint32_t>(w) * 3 + 3) & ~3u;
  const uint32_t size = stride * static_cast<uint32_t>(h);
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info.bmiHeader;
  file.bfSize = file.bfOffBits + size;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&file), sizeof file);
  out.write(reinterpret_cast<const char*>(&info.bmiHeader), sizeof info.bmiHeader);
  out.write(static_cast<const char*>(bits), size);
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
  ::DeleteObject(picture);
  ::ReleaseDC(nullptr, screen);
  return static_cast<bool>(out);
}

void PauseForPicture(const Fixture& fixture, HWND dialog, const char* name) {
  if (!gPictures) return;
  ::SendMessageW(dialog, WM_NCACTIVATE, TRUE, 0);  // drawn as the window the user works in
  Pause(500);                                      // the last repaints
  const std::string base = fixture.resources + "/../shot";
  if (!WritePicture(dialog, base + ".bmp")) return;
  {
    std::ofstream ready(base + ".ready.part", std::ios::binary);
    ready << name << '\n';
  }
  std::rename((base + ".ready.part").c_str(), (base + ".ready").c_str());
  // The picture is taken away outside; that is done when the marker file appears.
  for (int waited = 0; waited < 30000 && !platform::FileExists(base + ".done"); waited += 20) Pause(20);
  std::remove((base + ".done").c_str());
}

namespace {

// The PPD's UI groups as a print server's table: "*OpenUI *Key/Translation: ..." and the option
// lines "*Key Option/Translation: ..." of each group, in the file's order.
std::unique_ptr<UIGroup[]> ReadOptionTable(const std::string& ppdPath) {
  auto table = std::make_unique<UIGroup[]>(kGroupCount);
  std::memset(table.get(), 0, sizeof(UIGroup) * kGroupCount);
  std::ifstream in(ppdPath);
  std::string line;
  int groups = 0;
  UIGroup* open = nullptr;
  const auto split = [](const std::string& part, char* keyword, char* translation) {
    const size_t slash = part.find('/');
    std::snprintf(keyword, 64, "%s", part.substr(0, slash).c_str());
    std::snprintf(translation, 64, "%s",
                  (slash == std::string::npos ? part : part.substr(slash + 1)).c_str());
  };
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("*OpenUI ", 0) == 0 && groups < kGroupCount) {
      open = &table[groups++];
      split(line.substr(8, line.find(':', 8) - 8), open->keyword, open->translation);
    } else if (line.rfind("*CloseUI", 0) == 0) {
      open = nullptr;
    } else if (open && open->optionCount < 50 && line.rfind(std::string(open->keyword) + " ", 0) == 0) {
      const size_t start = std::strlen(open->keyword) + 1;
      UIOption& option = open->options[open->optionCount++];
      split(line.substr(start, line.find(':', start) - start), option.keyword, option.translation);
    }
  }
  // The module's reader appends the user's own size to the page sizes, and a server hands the
  // table back as the module read it.
  for (int g = 0; g < groups; ++g) {
    UIGroup& group = table[g];
    if (std::strcmp(group.keyword, "*PageSize") == 0 && group.optionCount < 50) {
      UIOption& custom = group.options[group.optionCount++];
      std::snprintf(custom.keyword, 64, "%s", "UserDefined");
      std::snprintf(custom.translation, 64, "%s", "User Defined Size");
    }
  }
  return table;
}

int Run(const std::string& module, const std::string& resources, const std::string& which) {
  print::PrivateFolder folder;
  std::string error;
  if (!folder.Create(error) ||
      !folder.NamePrinter(platform::JoinPath(platform::TempFolder(), "korvane-dialogs.prn"), error) ||
      !folder.Enter(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  print::Host host;
  if (!host.Start(module, resources, folder, false, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  // The printer holds matte black: the ink information and the paper defaults must follow it.
  char command[] = "P1,";
  host.interface().description.externalCommand(&host.engine(), command, 3, nullptr, nullptr, host.handle());

  platform::Library english;
  Fixture fixture;
  fixture.host = &host;
  fixture.resources = resources;
  fixture.table = ReadOptionTable(resources + "/printer/cROMs/PPDFile");
  fixture.uiThread = ::GetCurrentThreadId();
  if (english.Load(resources + "/common/KorvanE.dll"))
    fixture.language = english.Entry<Fixture::LanguageStringFn>("KorvanLanguageString");

  Checks checks;
  if (which == "printer" || which == "printer-cancel") {
    DrivePrinterSetting(checks, fixture, which == "printer");
  } else if (which == "paper" || which == "paper-cancel") {
    DrivePaperConfig(checks, fixture, which == "paper");
  } else if (which == "ink" || which == "ink-reported") {
    DriveInkSetting(checks, fixture, which == "ink-reported");
  } else if (which == "pictures") {
    gPictures = true;
    DrivePrinterSetting(checks, fixture, false);
    DrivePaperConfig(checks, fixture, false);
    DriveInkSetting(checks, fixture, false);
  } else {
    std::fprintf(stderr, "no case %s\n", which.c_str());
    return 2;
  }
  host.Stop();
  std::printf("%d passed, %d failed\n", checks.passed(), checks.failed());
  return checks.failed() == 0 && checks.passed() > 0 ? 0 : 1;
}

}  // namespace
}  // namespace korvane::dialogs

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: korvane-dialog-driver MODULE RESOURCES CASE\n");
    return 2;
  }
  // A driver that loses its dialog must not hang the tests: the process ends on its own.
  std::thread([] {
    ::Sleep(90000);
    std::fprintf(stderr, "the dialogs did not finish in 90 s\n");
    std::fflush(stderr);
    ::ExitProcess(3);
  }).detach();
  return korvane::dialogs::Run(argv[1], argv[2], argv[3]);
}
