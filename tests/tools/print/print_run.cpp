/*
 * Starts a program of the build's bin folder with fork and execve and gathers how it ended and
 * what it wrote. StartTool() settles the paths of the output files, the environment and the
 * argument arrays before the fork; the child then only redirects its descriptors and executes.
 * Wait() has to follow a successful start: it reaps the child, reads the files back and forgets
 * the pid. Print() and Inspect() wrap that sequence for one run.
 */
#include "print_run.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/file.h"

extern char** environ;

namespace korvane::testing {
namespace {

const std::string kBin = std::string(KORVANE_BINARY_DIR) + "/bin/";

std::string ReadText(const std::string& path) {
  auto bytes = platform::ReadWholeFile(path);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

}  // namespace

PrintFolder::PrintFolder() : folder_("korvane-print-tool-test") {}

std::string PrintFolder::Write(const std::string& name, const std::string& bytes) const {
  const std::string path = *this / name;
  test_support::WriteText(path, bytes);
  return path;
}

std::string PrintFolder::Read(const std::string& name) const {
  return ReadText(*this / name);
}

bool PrintFolder::Exists(const std::string& name) const {
  return platform::FileExists(*this / name);
}

bool PrintRun::Start(const std::vector<std::string>& args, const std::string& folder) {
  std::vector<std::string> all = {"--module", std::string(KORVANE_BINARY_DIR) + "/lib/libchromvale.so",
                                  "--resources", std::string(KORVANE_BINARY_DIR) + "/resources"};
  all.insert(all.end(), args.begin(), args.end());
  return StartTool("korvane-print", all, folder);
}

bool PrintRun::StartTool(const std::string& tool, const std::vector<std::string>& args,
                         const std::string& folder) {
  // Numbers the runs of this test process, so a second run in the same folder writes stdout-2 and
  // stderr-2 and leaves the first run's files alone.
  static int runs = 0;
  const std::string tag = std::to_string(++runs);
  // The child opens these paths after its chdir: a relative standardOutput lands in folder, and
  // folder itself has to be absolute.
  outPath_ = standardOutput.empty() ? folder + "/stdout-" + tag : standardOutput;
  errPath_ = folder + "/stderr-" + tag;
  std::vector<std::string> argv = {kBin + tool};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> envs;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    // An inherited entry that env also names is dropped, or the child would get the name twice and
    // might read the old value.
    if (!env.count(name)) envs.push_back(entry);
  }
  for (const auto& [name, value] : env) envs.push_back(name + "=" + value);
  // These arrays point into the strings of argv and envs, which must not change from here on. They
  // are built before the fork because allocating in the child could block on a lock that another
  // thread held.
  std::vector<char*> argp, envp;
  for (std::string& a : argv) argp.push_back(a.data());
  argp.push_back(nullptr);
  for (std::string& e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_ = ::fork();
  if (pid_ < 0) return false;
  if (pid_ == 0) {
    // The child: the test's folder, empty input, the chosen output, default signals.
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = outputDescriptor >= 0 ? outputDescriptor
                                          : ::open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // 126 tells that the set-up failed, 127 that the program could not be executed. StartTool()
    // has answered true by then, so only Wait() shows either.
    if (in < 0 || out < 0 || err < 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    // Nothing else of the test's reaches the child: the other end of a pipe would keep it open.
    for (int fd = 3; fd < 1024; ++fd) ::close(fd);
    // An ignored signal stays ignored across execve, so what the test inherited could otherwise
    // make the child deaf to Signal().
    for (int s : {SIGINT, SIGTERM, SIGPIPE}) ::signal(s, SIG_DFL);
    if (addressSpaceLimit > 0) {
      const rlimit limit{static_cast<rlim_t>(addressSpaceLimit), static_cast<rlim_t>(addressSpaceLimit)};
      ::setrlimit(RLIMIT_AS, &limit);
    }
    ::execve(argp[0], argp.data(), envp.data());
    ::_exit(127);
  }
  return true;
}

void PrintRun::Signal(int signal) const {
  // Without the check, a pid of -1 would send the signal to every process the user may signal.
  if (pid_ > 0) ::kill(pid_, signal);
}

RunResult PrintRun::Wait(double seconds) {
  RunResult r;
  if (pid_ <= 0) return r;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (::waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      // The note precedes the child's own messages, and the result's signal is then SIGKILL.
      r.errors = "(still running after " + std::to_string(seconds) + " s: killed) ";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Once reaped, the number may be given to another process; forgetting it turns a later Signal()
  // or Wait() into a no-op.
  pid_ = -1;
  if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  r.errors += ReadText(errPath_);
  // Output sent to a file the test named or to its descriptor is not read here, and out stays
  // empty.
  if (standardOutput.empty() && outputDescriptor < 0) r.out = ReadText(outPath_);
  return r;
}

RunResult Print(const std::vector<std::string>& args, const PrintFolder& folder,
                const std::map<std::string, std::string>& env) {
  PrintRun run;
  run.env = env;
  if (!run.Start(args, folder.path())) return {};
  return run.Wait();
}

RunResult Inspect(const std::vector<std::string>& args, const PrintFolder& folder) {
  PrintRun run;
  if (!run.StartTool("korvane-inspect", args, folder.path())) return {};
  return run.Wait();
}

std::string Pgm(int width, int height, const std::vector<uint8_t>& samples) {
  // The samples' count is not checked: width x height bytes are needed here, three times that in
  // Ppm(), so 200 x 200 takes 120000 there.
  return "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n" +
         std::string(samples.begin(), samples.end());
}

std::string Ppm(int width, int height, const std::vector<uint8_t>& samples) {
  return "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n" +
         std::string(samples.begin(), samples.end());
}

std::vector<pid_t> ProcessesMentioning(const std::string& text) {
  std::vector<pid_t> found;
  for (const std::string& name : platform::ListDirectory("/proc")) {
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    // A file under /proc reports no size: it is read to its end, not to the length it states.
    std::ifstream file("/proc/" + name + "/cmdline", std::ios::binary);
    std::string command((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The kernel separates arguments with null bytes; as spaces they let text span several
    // arguments.
    for (char& c : command) c = c == '\0' ? ' ' : c;
    if (command.find(text) != std::string::npos) found.push_back(static_cast<pid_t>(std::stoi(name)));
  }
  return found;
}

}  // namespace korvane::testing
