// Writes that fail on demand, as on a full disc or a printer that went away: the n-th write(2) into
// a file whose path contains a given part answers ENOSPC. Every other write goes through untouched.
// This program defines write() itself, so the module it loads and the engines it links call it too.
#pragma once

#include <cstdint>
#include <string_view>

namespace korvane::testing {

// n = 0 disarms. Only one failure is armed at a time.
void FailNthWrite(std::string_view pathPart, int64_t n);
// True while the armed failure has not been reached.
bool WriteFailurePending();
// Counts the writes into such files from now on, failing none.
void CountWrites(std::string_view pathPart);
int64_t WritesCounted();

}  // namespace korvane::testing
