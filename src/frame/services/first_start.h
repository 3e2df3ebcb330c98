// The first start after an installation or update clears what earlier versions left: saved
// settings and the job table in the registry, the colour manager's media choices, the spool and
// preview folders, the edited option tables and user copies of some string tables. It runs once;
// "Updatelog" = 1 under kUpdateKey records that it did.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvane {

class CResourceFolder;

inline constexpr std::string_view kUpdateKey = "Software\\VANTO\\Korvane\\3.21";

// 0 when the clean-up ran or had run before, -1 when its completion could not be recorded.
// programFolder is where SpoolDir and PreviewDir lie (the host's program folder).
int32_t CleanUpAfterUpdate(const CResourceFolder& folder, const std::string& programFolder);
int32_t CleanUpAfterUpdate(const CResourceFolder& folder);

}  // namespace korvane
