#include "ghostscript.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Options of every run: no prompts, no pause between pages, nothing but errors on the console.
const std::vector<std::string> kCommon = {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dNOINTERPOLATE"};

// A child whose standard output is the read end of a pipe; standard input is empty.
class Child {
 public:
  Child() = default;
  ~Child() { Wait(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool Start(const std::string& program, const std::vector<std::string>& args, bool mergeErrors) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    argv.reserve(all.size() + 1);
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    if (mergeErrors) posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    const int spawned = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
      ::close(fds[0]);
      pid_ = -1;
      return false;
    }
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
  const size_t at = output.find("Error: ");
  std::string line;
  if (at != std::string::npos) {
    line = output.substr(at, output.find('\n', at) - at);
  } else {
    const size_t end = output.find_last_not_of('\n');
    const size_t start = end == std::string::npos ? 0 : output.rfind('\n', end);
    line =
        output.substr(start == std::string::npos ? 0 : start + 1,
                      end == std::string::npos ? 0 : end - (start == std::string::npos ? 0 : start + 1) + 1);
  }
  return line.empty() ? "no reason given" : line;
}

const char* Device(PixelKind kind) {
  return kind == PixelKind::kGray ? "pgmraw" : kind == PixelKind::kRgb ? "ppmraw" : "pamcmyk32";
}

// A page read from the child; the child is waited for once the image is done with, and a page
// whose interpreter failed reads as ended early.
class RenderedPage final : public PageImage {
 public:
  RenderedPage(std::unique_ptr<Child> child, std::unique_ptr<PageImage> raster)
      : child_(std::move(child)), raster_(std::move(raster)) {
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
    raster_.reset();
    const int status = child_->Wait();
    return status == 0 ? std::string()
                       : "Ghostscript stopped rendering a page (status " + std::to_string(status) + ")";
  }

 private:
  std::unique_ptr<Child> child_;
  std::unique_ptr<PageImage> raster_;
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

std::optional<Ghostscript> Ghostscript::Find() {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "";
  size_t start = 0;
  while (start <= folders.size()) {
    const size_t end = std::min(folders.find(':', start), folders.size());
    const std::string folder = folders.substr(start, end - start);
    if (!folder.empty()) {
      const std::string candidate = folder + "/gs";
      if (::access(candidate.c_str(), X_OK) == 0 && !platform::IsDirectory(candidate))
        return Ghostscript(candidate);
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
  if (!child.Start(program_, args, true)) {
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
                           "-sOutputFile=-"});
  if (!r.endPage.empty()) {
    args.insert(args.end(), {"-c", "<< /EndPage { exch pop dup 2 ne { " + r.endPage +
                                       " } if 2 ne } bind >> setpagedevice"});
  }
  args.insert(args.end(), {"-f", document});
  auto child = std::make_unique<Child>();
  if (!child->Start(program_, args, false)) {
    error = "cannot start Ghostscript (" + program_ + ")";
    return nullptr;
  }
  auto raster = ReadNetpbm(child->TakeOutput(), "page " + std::to_string(r.page) + " of " + document, error);
  if (!raster) {
    const int status = child->Wait();
    error = "page " + std::to_string(r.page) + " of " + document + " was not rendered (Ghostscript status " +
            std::to_string(status) + ")";
    return nullptr;
  }
  return std::make_unique<RenderedPage>(std::move(child), std::move(raster));
}

}  // namespace korvane::print
