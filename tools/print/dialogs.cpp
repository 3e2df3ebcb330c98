// --dialog: opens one of the module's setting dialogs as the print server does and prints what
// it handed back. The option table is read from the resource folder's PPD, as a server keeps one.
#include "dialogs.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/file.h"

namespace korvane::print {
namespace {

// The PPD's UI groups and their options, keyword and translation ("*Key Option/Translation: ...").
std::unique_ptr<UIGroup[]> ReadOptionTable(const std::string& resources) {
  auto table = std::make_unique<UIGroup[]>(25);
  std::memset(table.get(), 0, sizeof(UIGroup) * 25);
  auto bytes = platform::ReadWholeFile(platform::JoinPath(resources, "printer/cROMs/PPDFile"));
  if (!bytes) return table;
  const std::string text(bytes->begin(), bytes->end());
  const auto copy = [](char* to, const std::string& from, size_t size) {
    std::snprintf(to, size, "%s", from.c_str());
  };
  int groups = 0;
  UIGroup* open = nullptr;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("*OpenUI ", 0) == 0 && groups < 25) {
      const std::string rest = line.substr(8, line.find(':') - 8);
      const size_t slash = rest.find('/');
      open = &table[groups++];
      copy(open->keyword, rest.substr(0, slash), sizeof open->keyword);
      copy(open->translation, slash == std::string::npos ? rest : rest.substr(slash + 1),
           sizeof open->translation);
    } else if (line.rfind("*CloseUI", 0) == 0) {
      open = nullptr;
    } else if (open && open->optionCount < 50 && line.rfind(std::string(open->keyword) + " ", 0) == 0) {
      const size_t start = std::strlen(open->keyword) + 1;
      const std::string rest = line.substr(start, line.find(':', start) - start);
      const size_t slash = rest.find('/');
      UIOption& option = open->options[open->optionCount++];
      copy(option.keyword, rest.substr(0, slash), sizeof option.keyword);
      copy(option.translation, slash == std::string::npos ? rest : rest.substr(slash + 1),
           sizeof option.translation);
    }
  }
  // The module's own reading appends the size the user defines to the page sizes, and its dialog
  // leaves that last option out: a server hands the table back as the module read it.
  for (int g = 0; g < groups; ++g) {
    UIGroup& sizes = table[g];
    if (std::strcmp(sizes.keyword, "*PageSize") != 0 || sizes.optionCount >= 50) continue;
    UIOption& custom = sizes.options[sizes.optionCount++];
    copy(custom.keyword, "UserDefined", sizeof custom.keyword);
    copy(custom.translation, "User Defined Size", sizeof custom.translation);
  }
  return table;
}

// A dialog that could not be shown answers -1: there are no dialog windows on this system.
int NotShown() {
  std::fprintf(
      stderr, "korvane-print: the dialog could not be shown; the settings dialogs appear only on Windows.\n");
  return 1;
}

}  // namespace

int ShowDialog(const platform::Library& module, const std::string& which, const std::string& resources) {
  auto table = ReadOptionTable(resources);
  if (which == "paper") {
    auto call = module.Entry<int32_t (*)(int32_t, PaperConfigValues*)>("CallPaperConfiguration");
    if (!call) return 1;
    PaperConfigValues values{};
    const int32_t result = call(0, &values);
    if (result == -1) return NotShown();
    std::printf("CallPaperConfiguration: %d; values", result);
    for (int16_t v : values.values) std::printf(" %d", v);
    std::printf("\n");
    return 0;
  }
  if (which == "printer") {
    auto call = module.Entry<int32_t (*)(PrinterSettingSelections*, UIGroup*)>("CallPrinterSetting");
    if (!call) return 1;
    PrinterSettingSelections selections{};
    for (int16_t& s : selections.selection) s = 1;
    selections.copies = 1;
    const int32_t result = call(&selections, table.get());
    if (result == -1) return NotShown();
    std::printf("CallPrinterSetting: %d; selections", result);
    for (int16_t s : selections.selection) std::printf(" %d", s);
    std::printf("; copies %d\n", selections.copies);
    return 0;
  }
  if (which == "ink") {
    auto call = module.Entry<int32_t (*)(UIGroup*)>("CallInitPrinterOptionInfo");
    if (!call) return 1;
    const int32_t result = call(table.get());
    if (result == -1) return NotShown();
    std::printf("CallInitPrinterOptionInfo: %d\n", result);
    return 0;
  }
  std::fprintf(stderr, "korvane-print: no dialog called %s (printer, paper, ink).\n", which.c_str());
  return 1;
}

}  // namespace korvane::print
