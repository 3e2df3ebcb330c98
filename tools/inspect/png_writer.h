#pragma once

#include <string>

#include "inspect.h"

namespace korvane::inspect {

// Writes the picture as an 8-bit RGB PNG; false with a reason when it cannot.
bool WritePng(const std::string& path, const Picture& picture, std::string& why);

}  // namespace korvane::inspect
