/*
 * Writes the two values under their keys in one && chain that stops at the first failure, so a
 * false result can leave the earlier steps done.
 */
#include "registry_setup.h"

#include "frame/services/first_start.h"
#include "frame/services/registry_access.h"
#include "platform/registry.h"

namespace korvane::test_support {

bool RecordInstalledPrinter(const std::string& printerName) {
  platform::RegKey update, printer;
  return platform::RegCreateKey(kUpdateKey, update) == platform::kRegOk &&
         platform::RegSetDword(update, "Updatelog", 1) == platform::kRegOk &&
         platform::RegCreateKey(kPrinterKey, printer) == platform::kRegOk &&
         platform::RegSetString(printer, "PrinterName", printerName) == platform::kRegOk;
}

}  // namespace korvane::test_support
