#include "frame/services/first_start.h"

#include "frame/services/file_services.h"
#include "frame/services/registry_access.h"
#include "frame/services/resource_folder.h"

namespace korvane {
namespace {

constexpr int32_t kUserStringTables[] = {6001, 6003, 6011, 6501, 6503};

}  // namespace

int32_t CleanUpAfterUpdate(const CResourceFolder& folder) {
  return CleanUpAfterUpdate(folder, HostProgramFolder());
}

int32_t CleanUpAfterUpdate(const CResourceFolder& folder, const std::string& programFolder) {
  RegKey key;
  uint32_t done = 0;
  const bool read = OpenRegKey(kUpdateKey, key) == 0 && ReadRegDword(key, "Updatelog", done, 0) == 0;
  CloseRegKey(key);
  if (read && done == 1) return 0;

  std::string driver;
  if (OpenRegKey(kPrinterKey, key) == 0 && ReadRegString(key, "DriverName", driver, "") == 0) {
    CloseRegKey(key);
    DeleteRegKeyTree(std::string(kKorvaneKey) + "\\" + driver + "_Setting");
  }
  CloseRegKey(key);

  if (OpenRegKey("Software\\VANTO\\Korvane\\ColorManager", key) == 0) {
    uint32_t value = 0;
    // Only values that exist are reset; none is created.
    if (ReadRegDword(key, "MediaCombo", value, 0) == 0) SetRegDword(key, "MediaCombo", 0);
    if (ReadRegDword(key, "MediaProfCombo", value, 0) == 0) SetRegDword(key, "MediaProfCombo", 0);
  }
  CloseRegKey(key);

  DeleteRegKeyTree("Software\\VANTO\\Korvane\\JobTable");

  EmptyFolder(programFolder + "\\" + "SpoolDir\\", true);
  EmptyFolder(programFolder + "\\" + "PreviewDir\\" + "1", true);

  for (const int32_t index : {kResOptionInfoEdited, kResOptionInfoMatEdited}) {
    if (auto path = folder.MakeResourcePath(index, false)) DeleteOneFile(*path);
  }
  for (const int32_t table : kUserStringTables) {
    if (auto path = folder.MakeNumberedPath(kResStringTable, true, table)) DeleteOneFile(*path);
  }

  if (CreateRegKey(kUpdateKey, key) != 0) return -1;
  const int32_t result = SetRegDword(key, "Updatelog", 1);
  CloseRegKey(key);
  return result == 0 ? 0 : -1;
}

}  // namespace korvane
