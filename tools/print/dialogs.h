#pragma once

#include <string>

#include "korvane/korvane.h"
#include "platform/library.h"

namespace korvane::print {

// Opens dialog which ("printer", "paper" or "ink") of the started module; 0 once it answered.
int ShowDialog(const platform::Library& module, const std::string& which, const std::string& resources);

}  // namespace korvane::print
