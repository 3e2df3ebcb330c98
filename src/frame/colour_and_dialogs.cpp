// The settings dialogs arrive with their own work. Until then no dialog is shown.
#include "frame/module.h"

extern "C" {

KORVANE_EXPORT int32_t CallPrinterSetting(PrinterSettingSelections*, UIGroup*) {
  return -1;
}
KORVANE_EXPORT int32_t CallPaperConfiguration(int32_t, PaperConfigValues*) {
  return -1;
}
KORVANE_EXPORT int32_t CallInitPrinterOptionInfo(UIGroup*) {
  return korvane::Module().settings ? 0 : -1;
}

}  // extern "C"
