// What the host needs of its own process that differs between systems: interrupts, and whether an
// output is a pipe. One body per system (process_posix.cpp, without_ghostscript/process_windows.cpp).
#pragma once

#include <string>

namespace korvane::print {

// Ctrl-C and a request to terminate call handler; a reader that goes away fails the write that
// follows instead of ending the process.
void CatchInterrupts(void (*handler)(int));
// The name under which the port writes to standard output.
std::string StandardOutputName();
bool StandardOutputIsPipe();
// True when path names a pipe.
bool IsPipe(const std::string& path);
bool IsRegularFile(const std::string& path);
// True when path names anything at all: a file, a folder, a device, a pipe or a link.
bool PathExists(const std::string& path);
// True when path names a regular file that this process may read.
bool IsReadableFile(const std::string& path);

}  // namespace korvane::print
