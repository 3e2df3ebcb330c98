// korvane-print (or korvane-inspect) as a child process: arguments without a shell, an environment
// of the test's choosing, standard output and errors kept, and signals sent to it alone.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace korvane::testing {

struct RunResult {
  int status = -1;  // the exit status, or -1 when it ended by a signal
  int signal = 0;   // the signal that ended it, or 0
  std::string out, errors;
};

// A scratch folder that goes with the test, with the files a job needs.
class PrintFolder {
 public:
  PrintFolder();
  const std::string& path() const { return folder_.path(); }
  std::string operator/(const std::string& name) const { return folder_ / name; }
  // Writes a file below the folder, making its folders first; answers its path.
  std::string Write(const std::string& name, const std::string& bytes) const;
  // The file's text, or empty when it cannot be read.
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;

 private:
  test_support::TempFolder folder_;
};

class PrintRun {
 public:
  // Environment entries set for the child (NAME -> value) on top of the test's own.
  std::map<std::string, std::string> env;
  // Where the child's standard output goes: a file, or, when empty, a file that Result() reads.
  std::string standardOutput;
  // A descriptor for standard output in place of a file (the write end of a pipe), or -1.
  int outputDescriptor = -1;
  // The child's address space in bytes, or 0 for no limit.
  int64_t addressSpaceLimit = 0;

  // Starts korvane-print with the build's module and resources and these arguments.
  bool Start(const std::vector<std::string>& args, const std::string& folder);
  // Starts any program of the build's bin folder.
  bool StartTool(const std::string& tool, const std::vector<std::string>& args, const std::string& folder);
  pid_t pid() const { return pid_; }
  void Signal(int signal) const;
  // Waits at most seconds for the end; a child still running then is killed and reported as such.
  RunResult Wait(double seconds = 120);

 private:
  pid_t pid_ = -1;
  std::string outPath_, errPath_;
};

// Runs korvane-print to its end in folder.
RunResult Print(const std::vector<std::string>& args, const PrintFolder& folder,
                const std::map<std::string, std::string>& env = {});
RunResult Inspect(const std::vector<std::string>& args, const PrintFolder& folder);

// Netpbm files with these samples, row after row.
std::string Pgm(int width, int height, const std::vector<uint8_t>& samples);
std::string Ppm(int width, int height, const std::vector<uint8_t>& samples);

// Processes whose command line holds text: none must be left behind a job.
std::vector<pid_t> ProcessesMentioning(const std::string& text);

}  // namespace korvane::testing
