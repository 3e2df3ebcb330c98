#include "frame/services/profile_search.h"

#include <array>
#include <utility>

#include "frame/services/resource_folder.h"
#include "platform/file.h"
#include "platform/system.h"

namespace korvane {

int32_t CheckUseProfile(const CResourceFolder& folder, const char* name, std::string& path) {
  if (!name) return -1;
  if (!*name) return 0;
  // The user's profiles in "icc_" before the printer's own, the common folder before the printer's.
  constexpr std::array<std::pair<int32_t, bool>, 4> kPlaces = {
      {{kResIccUser, true}, {kResIcc, true}, {kResIccUser, false}, {kResIcc, false}}};
  for (const auto& [index, common] : kPlaces) {
    auto candidate = folder.MakeResourceFilePath(index, common, name);
    if (!candidate) continue;
    path = platform::NativePath(*candidate);
    // A profile is a file; a name that leads to a folder names none.
    if (platform::FileExists(path)) return 1;
  }
  // Profiles installed for every program on the machine.
  const std::string system = platform::SystemFolder();
  if (system.empty()) return 0;
  path = system + "\\spool\\drivers\\Color\\" + name;
  return platform::FileExists(path) ? 1 : 0;
}

}  // namespace korvane
