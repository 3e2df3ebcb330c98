// What the printer made of a job, for people (text) and for scripts (JSON).
#pragma once

#include <cstdio>
#include <string>

#include "inspect.h"

namespace korvane::inspect {

void WriteText(std::FILE* out, const std::string& name, const Job& job, bool list_passes);
void WriteJson(std::FILE* out, const Job& job);

}  // namespace korvane::inspect
