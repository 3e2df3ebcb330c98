// The three dialog exports. Each works on its own copy of what the host hands over, checked
// before anything indexes with it, and hands back only what the user confirmed.
#include <algorithm>
#include <array>
#include <memory>

#include "frame/module.h"
#include "frame/printer_settings.h"
#include "frame/services/language.h"
#include "frame/services/printer_status.h"
#include "frame/ui/dialog_rules.h"
#include "frame/ui/dialogs.h"

namespace korvane {
namespace {

constexpr int32_t kNotShown = -1;

// Loaded for the length of one export, whichever way it returns.
class LanguageScope {
 public:
  explicit LanguageScope(const CResourceFolder& folder) { LoadLanguageLibrary(folder); }
  ~LanguageScope() { FreeLanguageLibrary(); }
  LanguageScope(const LanguageScope&) = delete;
  LanguageScope& operator=(const LanguageScope&) = delete;
};

// The dialog option table, kept until the next printer setting dialog overwrites it.
korvane::UIGroup* DialogOptionTable() {
  static const auto table = std::make_unique<korvane::UIGroup[]>(kPpdGroupCount);
  return table.get();
}

const korvane::UIGroup* HostTable(const ::UIGroup* host) {
  static_assert(sizeof(::UIGroup) == sizeof(korvane::UIGroup));
  return reinterpret_cast<const korvane::UIGroup*>(host);
}

int32_t BlackInkType() {
  return Module().settings ? Module().settings->GetJobParam(kBlackInkType) : 0;
}

}  // namespace
}  // namespace korvane

extern "C" {

KORVANE_EXPORT int32_t CallPrinterSetting(PrinterSettingSelections* host, UIGroup* hostTable) {
  using namespace korvane;
  ModuleObjects& module = Module();
  if (!host || !hostTable || !module.resourceFolder || !module.settings) return kNotShown;
  BuildHiddenGroupList(*module.resourceFolder);
  LanguageScope language(*module.resourceFolder);
  korvane::UIGroup* table = DialogOptionTable();
  CopyOptionTable(HostTable(hostTable), table);
  std::array<int32_t, kSettingEntryCount> selection{};
  for (int entry = 0; entry < kSettingEntryCount; ++entry) {
    selection[static_cast<size_t>(entry)] = SelectionFromHost(table, entry, host->selection[entry]);
  }
  int32_t copies = host->copies;
  const int32_t result =
      ShowPrinterSettingDialog(*module.resourceFolder, table, BlackInkType(), selection, copies);
  if (result == 1) {
    for (int entry = 0; entry < kSettingEntryCount; ++entry) {
      host->selection[entry] = static_cast<int16_t>(selection[static_cast<size_t>(entry)] + 1);
    }
    host->copies = static_cast<int16_t>(copies);
  }
  return result;
}

KORVANE_EXPORT int32_t CallPaperConfiguration(int32_t media, PaperConfigValues* host) {
  using namespace korvane;
  ModuleObjects& module = Module();
  if (!host || !module.resourceFolder || !module.settings) return kNotShown;
  LanguageScope language(*module.resourceFolder);
  std::array<int32_t, kPaperValueCount> values{};
  std::copy(std::begin(host->values), std::end(host->values), values.begin());
  const int32_t result = ShowPaperConfigDialog(*module.resourceFolder, *module.settings, media, values);
  if (result == 1) {
    for (int i = 0; i < kPaperValueCount; ++i)
      host->values[i] = static_cast<int16_t>(values[static_cast<size_t>(i)]);
  }
  return result;
}

KORVANE_EXPORT int32_t CallInitPrinterOptionInfo(UIGroup* hostTable) {
  using namespace korvane;
  ModuleObjects& module = Module();
  if (!module.settings || !module.resourceFolder) return -1;
  if (!hostTable) return -1;
  LanguageScope language(*module.resourceFolder);
  auto table = std::make_unique<korvane::UIGroup[]>(kPpdGroupCount);
  CopyOptionTable(HostTable(hostTable), table.get());
  if (table[0].optionCount < 2) {
    StoreInkCombination(0);
    return 0;
  }
  // The printer that reports its inks settles the combination; the reply sets the black ink type.
  InkRecordImage ink{};
  bool answered = false;
  if (module.status) {
    std::lock_guard<std::mutex> lock(module.statusLock);
    module.status->QueryPrinterStatus(module.ioHandler.get(), nullptr, &ink);
    answered = ink.hasInkData == 1;
  }
  const int32_t result = ShowInkSettingDialog(table.get(), answered, BlackInkType());
  return result == kNotShown ? kNotShown : 0;
}

}  // extern "C"
