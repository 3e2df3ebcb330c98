#include "ghostscript.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/file.h"

extern char** environ;

namespace korvane::print {
namespace {

// Options of every run: no prompts, no pause between pages, nothing but errors on the console, and
// what a document writes to its standard output kept apart from the raster.
const std::vector<std::string> kCommon = {"-q",        "-dSAFER",         "-dBATCH",
                                          "-dNOPAUSE", "-dNOINTERPOLATE", "-sstdout=%stderr"};

// The raster comes through a descriptor of its own, so nothing a document prints can reach it.
constexpr int kRasterDescriptor = 3;

// The child that runs now, so that a cancel can end it; a cancel that comes while a child starts
// is seen by the start.
std::atomic<pid_t> gRunning{-1};
std::atomic<bool> gCancelled{false};

// The environment of a child: ours, with the temporary folder pointed at the job's own.
std::vector<std::string> ChildEnvironment(const std::string& temp) {
  std::vector<std::string> out;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.rfind("TMPDIR=", 0) == 0 || entry.rfind("TEMP=", 0) == 0 || entry.rfind("TMP=", 0) == 0)
      continue;
    out.push_back(entry);
  }
  for (const char* name : {"TMPDIR=", "TEMP=", "TMP="}) out.push_back(name + temp);
  return out;
}

// A child whose output is the read end of a pipe; standard input is empty.
class Child {
 public:
  // How the pipe is joined to the child: its standard output and errors together (a scan), or
  // the raster descriptor alone, with the child's standard output sent to our standard error.
  enum class Route { kConsole, kRaster };

  Child() = default;
  ~Child() { Wait(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool Start(const std::string& program, const std::vector<std::string>& args, const std::string& temp,
             Route route) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    argv.reserve(all.size() + 1);
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = ChildEnvironment(temp);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (route == Route::kConsole) {
      posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
      posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    } else {
      posix_spawn_file_actions_adddup2(&actions, 2, 1);
      posix_spawn_file_actions_adddup2(&actions, fds[1], kRasterDescriptor);
    }
    if (fds[0] != kRasterDescriptor) posix_spawn_file_actions_addclose(&actions, fds[0]);
    if (fds[1] != kRasterDescriptor || route == Route::kConsole)
      posix_spawn_file_actions_addclose(&actions, fds[1]);
    // The host ignores a closed pipe and catches interrupts; the child gets the defaults back.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    for (int signal : {SIGPIPE, SIGINT, SIGTERM}) sigaddset(&defaults, signal);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    const int spawned =
        ::posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
      ::close(fds[0]);
      pid_ = -1;
      return false;
    }
    gRunning = pid_;
    if (gCancelled) ::kill(pid_, SIGTERM);
    output_ = ::fdopen(fds[0], "rb");
    if (!output_) ::close(fds[0]);
    return output_ != nullptr;
  }
  // Hands the pipe over; the caller closes it.
  std::FILE* TakeOutput() {
    std::FILE* f = output_;
    output_ = nullptr;
    return f;
  }
  std::FILE* output() const { return output_; }
  // The exit status, once the child has ended; -1 when it did not end normally.
  int Wait() {
    if (output_) {
      std::fclose(output_);
      output_ = nullptr;
    }
    if (pid_ > 0) {
      int status = 0;
      while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
      gRunning = -1;
      pid_ = -1;
      exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return exit_;
  }

 private:
  pid_t pid_ = -1;
  std::FILE* output_ = nullptr;
  int exit_ = -1;
};

// The interpreter's first complaint, e.g. "Error: /syntaxerror in ...", or its last line.
std::string Complaint(const std::string& output) {
  std::string line;
  if (const size_t at = output.find("Error: "); at != std::string::npos) {
    line = output.substr(at, output.find('\n', at) - at);
  } else if (const size_t end = output.find_last_not_of("\r\n"); end != std::string::npos) {
    const size_t start = output.rfind('\n', end);
    const size_t first = start == std::string::npos ? 0 : start + 1;
    line = output.substr(first, end + 1 - first);
  }
  return line.empty() ? "Ghostscript gave no reason" : line;
}

const char* Device(PixelKind kind) {
  return kind == PixelKind::kGray ? "pgmraw" : kind == PixelKind::kRgb ? "ppmraw" : "pamcmyk32";
}

// A page read from the child; the child is waited for once the image is done with, and a page
// whose interpreter failed reads as ended early.
class RenderedPage final : public PageImage {
 public:
  RenderedPage(std::unique_ptr<Child> child, std::unique_ptr<PageImage> raster, std::string name)
      : child_(std::move(child)), raster_(std::move(raster)), name_(std::move(name)) {
    width_ = raster_->width();
    height_ = raster_->height();
    kind_ = raster_->kind();
  }
  ~RenderedPage() override {
    raster_.reset();  // closes the pipe first, so that a child still writing ends
    child_->Wait();
  }
  bool NextRow(std::vector<uint8_t>& row) override { return raster_ && raster_->NextRow(row); }
  std::string Failure() override {
    if (raster_) cut_ = raster_->Failure();
    raster_.reset();
    const int status = child_->Wait();
    return status == 0
               ? cut_
               : "Ghostscript stopped rendering " + name_ + " (status " + std::to_string(status) + ")";
  }

 private:
  std::unique_ptr<Child> child_;
  std::unique_ptr<PageImage> raster_;
  std::string name_, cut_;
};

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", v);
  return text;
}

}  // namespace

bool IsDocument(const std::string& path) {
  // By name first, so that a document too broken to begin properly still reaches the interpreter
  // and is refused with its reason.
  const size_t dot = path.rfind('.');
  if (dot != std::string::npos) {
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "ps" || ext == "eps" || ext == "pdf") return true;
  }
  auto file = platform::File::Open(path, platform::File::Mode::kRead);
  if (!file) return false;
  uint8_t head[4] = {};
  const int64_t n = file->Read(head);
  return (n >= 2 && head[0] == '%' && head[1] == '!') || (n >= 4 && std::memcmp(head, "%PDF", 4) == 0);
}

void CancelGhostscript() {
  gCancelled = true;
  if (const pid_t pid = gRunning; pid > 0) ::kill(pid, SIGTERM);
}

std::optional<Ghostscript> Ghostscript::Find(const std::string& temp) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "";
  size_t start = 0;
  while (start <= folders.size()) {
    const size_t end = std::min(folders.find(':', start), folders.size());
    const std::string folder = folders.substr(start, end - start);
    if (!folder.empty()) {
      const std::string candidate = folder + "/gs";
      if (::access(candidate.c_str(), X_OK) == 0 && !platform::IsDirectory(candidate))
        return Ghostscript(candidate, temp);
    }
    start = end + 1;
  }
  return std::nullopt;
}

bool Ghostscript::ScanPages(const std::string& document, std::vector<PageSize>& pages,
                            std::string& error) const {
  // Each page reports its size as it is put out; nothing is drawn.
  static constexpr const char* kReportPageSize =
      "<< /EndPage { exch pop dup 2 ne { (%%PageSize: ) print currentpagedevice /PageSize get aload pop "
      "exch =only ( ) print = } if 2 ne } bind >> setpagedevice";
  std::vector<std::string> args = kCommon;
  args.insert(args.end(), {"-sDEVICE=nullpage", "-c", kReportPageSize, "-f", document});
  Child child;
  if (!child.Start(program_, args, temp_, Child::Route::kConsole)) {
    error = "cannot start Ghostscript (" + program_ + ")";
    return false;
  }
  std::string output;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, child.output())) > 0;) output.append(buffer, n);
  const int status = child.Wait();
  pages.clear();
  const std::string tag = "%PageSize: ";
  for (size_t at = output.find(tag); at != std::string::npos; at = output.find(tag, at + 1)) {
    float w = 0, h = 0;
    if (std::sscanf(output.c_str() + at + tag.size(), "%f %f", &w, &h) == 2 && w > 0 && h > 0)
      pages.push_back(PageSize{w, h});
  }
  if (status != 0 || output.find("Error: ") != std::string::npos) {
    error = document + " cannot be interpreted: " + Complaint(output);
    return false;
  }
  if (pages.empty()) {
    error = document + " has no pages";
    return false;
  }
  return true;
}

std::unique_ptr<PageImage> Ghostscript::Render(const std::string& document, const RenderRequest& r,
                                               std::string& error) const {
  // The device is the whole medium at the page's resolution; the caller takes the printable part.
  const int64_t width = std::llround(r.mediaWidth * r.resolutionX / 72.0);
  const int64_t height = std::llround(r.mediaHeight * r.resolutionY / 72.0);
  std::vector<std::string> args = kCommon;
  args.insert(args.end(), {std::string("-sDEVICE=") + Device(r.kind), "-dFIXEDMEDIA", "-dFIXEDRESOLUTION",
                           "-r" + Number(r.resolutionX) + "x" + Number(r.resolutionY),
                           "-g" + std::to_string(width) + "x" + std::to_string(height),
                           "-dFirstPage=" + std::to_string(r.page), "-dLastPage=" + std::to_string(r.page),
                           "-sOutputFile=/dev/fd/" + std::to_string(kRasterDescriptor)});
  if (!r.endPage.empty()) {
    args.insert(args.end(), {"-c", "<< /EndPage { exch pop dup 2 ne { " + r.endPage +
                                       " } if 2 ne } bind >> setpagedevice"});
  }
  args.insert(args.end(), {"-f", document});
  auto child = std::make_unique<Child>();
  if (!child->Start(program_, args, temp_, Child::Route::kRaster)) {
    error = "cannot start Ghostscript (" + program_ + ")";
    return nullptr;
  }
  const std::string name = "page " + std::to_string(r.page) + " of " + document;
  auto raster = ReadNetpbm(child->TakeOutput(), name, error);
  if (!raster) {
    const int status = child->Wait();
    error = name + " was not rendered (Ghostscript status " + std::to_string(status) + ")";
    return nullptr;
  }
  return std::make_unique<RenderedPage>(std::move(child), std::move(raster), name);
}

}  // namespace korvane::print
