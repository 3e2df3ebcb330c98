// Where the module looks for an ICC profile by its file name: the trailer names the profiles it
// finds, and colour matching builds its links from them, so both ask this one place.
#pragma once

#include <cstdint>
#include <string>

namespace korvane {

class CResourceFolder;

// Looks for the profile called name, in this order: "Color\icc_\" (the user's copies) and then
// "Color\icc\" under the common folder, the same two under the printer folder, and last the
// system's colour folder, "spool\drivers\Color\" below the system folder, where the system has
// one (Windows). 1 with path the first file found; 0 when none is there, path then holding the
// last place tried (untouched when no place could be named); -1 for a null name.
int32_t CheckUseProfile(const CResourceFolder& folder, const char* name, std::string& path);

}  // namespace korvane
