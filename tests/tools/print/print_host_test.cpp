// The reference host's documents: PostScript and PDF rendered page by page, the job trailer drawn
// on them, colours matched by the module, and the failures that must stop a job.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file.h"
#include "support/temp_folder.h"

extern char** environ;

namespace korvane::testing {
namespace {

const std::string kBin = std::string(KORVANE_BINARY_DIR) + "/bin/";
const std::string kResources = std::string(KORVANE_BINARY_DIR) + "/resources";

// Two pages of two sizes: A4 with a red square, A5 with a blue one.
const char* kTwoPages =
    "%!PS-Adobe-3.0\n%%Pages: 2\n%%Page: 1 1\n<< /PageSize [595 842] >> setpagedevice\n"
    "/Helvetica findfont 40 scalefont setfont 72 700 moveto (Page one A4) show\n"
    "1 0 0 setrgbcolor 72 400 200 200 rectfill showpage\n"
    "%%Page: 2 2\n<< /PageSize [420 595] >> setpagedevice\n"
    "0 0 1 setrgbcolor 72 100 200 200 rectfill showpage\n%%EOF\n";
// Two blank pages: every dot they print is the trailer's.
const char* kBlankPages =
    "%!PS\n<< /PageSize [595 842] >> setpagedevice showpage\n<< /PageSize [420 595] >> setpagedevice "
    "showpage\n";

struct Result {
  int status = -1;
  std::string errors;
};

class PrintHost : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.ok()); }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    EXPECT_TRUE(platform::MakeDirectories(path.substr(0, path.rfind('/'))));
    EXPECT_TRUE(platform::WriteFileAtomically(path, std::vector<uint8_t>(text.begin(), text.end())));
    return path;
  }
  // Runs a program without a shell; its standard output goes to out when given.
  Result Run(std::vector<std::string> args, const std::string& out = "", const char* path = nullptr) {
    const std::string errors = dir_ + "/errors.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.empty() ? "/dev/null" : out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      if (path && std::string(*e).rfind("PATH=", 0) == 0) continue;
      env.emplace_back(*e);
    }
    if (path) env.push_back(std::string("PATH=") + path);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    Result r;
    if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
      int status = 0;
      ::waitpid(pid, &status, 0);
      r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    auto bytes = platform::ReadWholeFile(errors);
    if (bytes) r.errors.assign(bytes->begin(), bytes->end());
    return r;
  }
  Result Print(const std::vector<std::string>& extra, const char* path = nullptr) {
    std::vector<std::string> args = {kBin + "korvane-print", "-o", dir_ + "/job.prn", "--mode", "360x360"};
    args.insert(args.end(), extra.begin(), extra.end());
    return Run(args, "", path);
  }
  // The inspector's report of the job.
  std::string Inspect() {
    const std::string report = dir_ + "/report.json";
    EXPECT_EQ(Run({kBin + "korvane-inspect", dir_ + "/job.prn", "--json"}, report).status, 0);
    auto bytes = platform::ReadWholeFile(report);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
  }
  // The text after each occurrence of key, up to the next stop character.
  static std::vector<std::string> After(const std::string& text, const std::string& key, char stop) {
    std::vector<std::string> found;
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
      const size_t begin = at + key.size();
      found.push_back(text.substr(begin, text.find(stop, begin) - begin));
    }
    return found;
  }
  static std::vector<std::string> Papers(const std::string& report) {
    return After(report, "\"paper\": [", ']');
  }
  static std::vector<int> BlackDots(const std::string& report) {
    std::vector<int> dots;
    for (const std::string& d : After(report, "\"black\": {\"dots\": ", ',')) dots.push_back(std::stoi(d));
    return dots;
  }
  // The first row of every pass that prints a dot.
  static std::vector<int> PrintingPassRows(const std::string& report) {
    std::vector<int> rows;
    for (const std::string& pass : After(report, "{\"offset\": ", '}')) {
      const auto y = After(pass, "\"y\": ", ',');
      const auto dots = After(pass, "\"dots\": ", ',');
      if (!y.empty() && !dots.empty() && std::stoi(dots[0]) > 0) rows.push_back(std::stoi(y[0]));
    }
    return rows;
  }
  // A resource folder whose common part overrides the build's printer folder.
  std::string Resources() {
    const std::string folder = dir_ + "/resources";
    EXPECT_TRUE(platform::MakeDirectories(folder + "/common"));
    EXPECT_EQ(::symlink((kResources + "/printer").c_str(), (folder + "/printer").c_str()), 0);
    return folder;
  }
  test_support::TempFolder folder_{"korvane-print-test"};
  const std::string& dir_ = folder_.path();
};

bool HaveGhostscript() {
  return ::access("/usr/bin/gs", X_OK) == 0 || ::access("/usr/local/bin/gs", X_OK) == 0;
}

TEST_F(PrintHost, ATwoPageDocumentPrintsEachPageOnItsOwnSize) {
  // The set-up installs Ghostscript, so its absence fails these tests rather than skipping them.
  ASSERT_TRUE(HaveGhostscript()) << "Ghostscript is not installed; scripts/setup installs it";
  const std::string ps = Write("two.ps", kTwoPages);
  ASSERT_EQ(Print({ps, "--trailer", "1"}).status, 0);
  // 360 dpi: A4 is 595 x 842 points, 2975 x 4210 dots; A5 420 x 595, 2100 x 2975.
  const std::string report = Inspect();
  EXPECT_EQ(Papers(report), (std::vector<std::string>{"2975, 4210", "2100, 2975"}));
  // The same pages as PDF, matched by the module's colour links.
  const std::string pdf = dir_ + "/two.pdf";
  ASSERT_EQ(Run({"/usr/bin/gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite",
                 "-sOutputFile=" + pdf, ps})
                .status,
            0);
  ASSERT_EQ(Print({pdf, "--match", "--trailer", "1"}).status, 0);
  const std::string matched = Inspect();
  EXPECT_EQ(Papers(matched), (std::vector<std::string>{"2975, 4210", "2100, 2975"}));
  EXPECT_NE(matched, report);
}

TEST_F(PrintHost, TheTrailerIsDrawnAtTheTopOfEachPage) {
  // The set-up installs Ghostscript, so its absence fails these tests rather than skipping them.
  ASSERT_TRUE(HaveGhostscript()) << "Ghostscript is not installed; scripts/setup installs it";
  const std::string ps = Write("blank.ps", kBlankPages);
  ASSERT_EQ(Print({ps}).status, 0);
  EXPECT_EQ(BlackDots(Inspect()), (std::vector<int>{0, 0}));
  ASSERT_EQ(Print({ps, "--trailer", "1"}).status, 0);
  const std::string report = Inspect();
  const auto dots = BlackDots(report);
  ASSERT_EQ(dots.size(), 2u);
  EXPECT_GT(dots[0], 1000);
  EXPECT_GT(dots[1], 1000);
  // Position 1 sets the line 16 points below the top edge: every pass that prints lies in the top
  // inch of 360 rows.
  const auto rows = PrintingPassRows(report);
  EXPECT_FALSE(rows.empty());
  for (int y : rows) EXPECT_LT(y, 360);
}

TEST_F(PrintHost, AMediaNameWithParenthesesAndABackslashStaysInTheTrailer) {
  // The set-up installs Ghostscript, so its absence fails these tests rather than skipping them.
  ASSERT_TRUE(HaveGhostscript()) << "Ghostscript is not installed; scripts/setup installs it";
  const std::string resources = Resources();
  // The trailer's mode text is the media's text of table 6112: an unbalanced parenthesis and a
  // backslash would end the PostScript string or escape its close, were they not escaped.
  Write("resources/common/STR/STR06112.bin", "\"Glossy (A\\B) paper ((, 360x360 dpi\"\n");
  const std::string ps = Write("blank.ps", kBlankPages);
  const Result plain = Print({ps, "--trailer", "1"});
  ASSERT_EQ(plain.status, 0) << plain.errors;
  const auto usual = BlackDots(Inspect());
  const Result r = Print({ps, "--trailer", "1", "--resources", resources});
  ASSERT_EQ(r.status, 0) << r.errors;
  const auto dots = BlackDots(Inspect());
  ASSERT_EQ(dots.size(), 2u);
  EXPECT_GT(dots[0], 1000);
  EXPECT_NE(dots, usual);
}

TEST_F(PrintHost, BrokenDocumentsAndDamagedProfilesStopTheJobWithTheirReason) {
  // The set-up installs Ghostscript, so its absence fails these tests rather than skipping them.
  ASSERT_TRUE(HaveGhostscript()) << "Ghostscript is not installed; scripts/setup installs it";
  const Result broken = Print({Write("broken.ps", "%!PS\n/Helvetica findfont 12 scalefont setfont (open\n")});
  EXPECT_NE(broken.status, 0);
  EXPECT_NE(broken.errors.find("cannot be interpreted: Error: /syntaxerror"), std::string::npos)
      << broken.errors;

  // A document that breaks only on a raster device: the page scan passes, its rendering does not.
  const Result late = Print({Write("late.ps",
                                   "%!PS\n/Helvetica findfont 12 scalefont setfont 72 72 moveto (x) show\n"
                                   "currentpagedevice /OutputDevice get /nullpage ne { nosuchoperator } if "
                                   "showpage\n")});
  EXPECT_NE(late.status, 0);
  EXPECT_NE(late.errors.find("was not rendered"), std::string::npos) << late.errors;

  const std::string resources = Resources();
  auto profile = platform::ReadWholeFile(kResources + "/printer/Color/icc/Chromvale_101.icc");
  ASSERT_TRUE(profile);
  Write("resources/common/Color/icc_/Chromvale_101.icc",
        std::string(profile->begin(), profile->begin() + 300));
  const Result damaged = Print({Write("two.ps", kTwoPages), "--match", "--resources", resources});
  EXPECT_NE(damaged.status, 0);
  EXPECT_NE(damaged.errors.find("refuses the profiles"), std::string::npos) << damaged.errors;
}

TEST_F(PrintHost, WithoutGhostscriptRasterPagesStillPrint) {
  std::string pgm = "P5\n8 4\n255\n" + std::string(32, '\x80');
  const Result raster = Print({Write("gray.pgm", pgm)}, "/nonexistent");
  EXPECT_EQ(raster.status, 0) << raster.errors;
  const Result ps = Print({Write("two.ps", kTwoPages)}, "/nonexistent");
  EXPECT_NE(ps.status, 0);
  EXPECT_NE(ps.errors.find("needs Ghostscript"), std::string::npos) << ps.errors;
}

}  // namespace
}  // namespace korvane::testing
