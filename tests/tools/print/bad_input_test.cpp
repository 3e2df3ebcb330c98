// korvane-print refuses what it cannot print in one sentence, with exit status 1, and leaves no
// private folder, no output file where none was and no half job that looks whole.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "print_fixture.h"

namespace korvane::testing {
namespace {

class BadInput : public PrintToolFixture {
 protected:
  // korvane-print in half a GiB of address space: an A1 band of 65536 lines needs a GiB.
  RunResult RunTight(const std::vector<std::string>& args) {
    PrintRun run;
    run.env = {{"TMPDIR", temp()}, {"KORVANE_STATUS_REPLY", ""}};
    run.addressSpaceLimit = int64_t{512} << 20;
    if (!run.Start(args, folder_.path())) return {};
    return run.Wait();
  }
};

struct Refusal {
  const char* name;
  std::string file;  // the page's bytes
  const char* says;  // what the sentence must hold
};

const std::string kPage = Pgm(4, 3, std::vector<uint8_t>(12, 0x80));

TEST_F(BadInput, DamagedPagesAreRefusedBeforeAnythingIsPrinted) {
  const Refusal cases[] = {
      // Ten rows of 3 bytes promised, three and a third held: the fourth line is where it ends.
      {"short", Pgm(3, 10, std::vector<uint8_t>(10, 0)), "page.pnm ends at line 4 of its 10"},
      {"pam without pixels", "P7\nWIDTH 4\nHEIGHT 4\nDEPTH 4\nMAXVAL 255\nTUPLTYPE CMYK\nENDHDR\n",
       "page.pnm ends at line 1 of its 4"},
      {"gigabytes", "P6\n999999999 999999999\n255\n", "asks for 999999999 x 999999999 pixels"},
      {"wider than a page", "P5\n70000 1\n255\n", "more than a page holds"},
      {"token without end", "P5\n" + std::string(100000, '7'), "broken header"},
      {"plain gray", "P2\n2 1\n255\n0 255\n", "is a plain-text PGM (P2)"},
      {"plain colour", "P3\n1 1\n255\n0 0 0\n", "is a plain-text PPM (P3)"},
      {"rgb pam", "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 3\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\nabc", "tuple type RGB"},
      {"sixteen bits", "P5\n1 1\n65535\nab", "8-bit samples"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    folder_.Write("page.pnm", c.file);
    RunResult r = Run({"page.pnm", "-o", "out.prn"});
    EXPECT_EQ(r.status, 1) << r.errors;
    EXPECT_TRUE(OneSentence(r.errors)) << r.errors;
    EXPECT_NE(r.errors.find(c.says), std::string::npos) << r.errors;
    EXPECT_FALSE(folder_.Exists("out.prn")) << "a refused job leaves no output file";
    EXPECT_TRUE(LeftInTemp().empty());
    // Refused before the job starts: an earlier job in the output file is not touched.
    folder_.Write("out.prn", "an earlier job");
    r = Run({"page.pnm", "-o", "out.prn"});
    EXPECT_TRUE(OneSentence(r.errors)) << r.errors;
    EXPECT_EQ(folder_.Read("out.prn"), "an earlier job");
    platform::RemoveFile(folder_ / "out.prn");
  }
}

TEST_F(BadInput, AnEndlessInputIsRefusedAtOnce) {
  // Zero bytes are no whitespace: the first token would never end.
  const RunResult r = Run({"/dev/zero", "-o", "out.prn"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errors, "korvane-print: /dev/zero is not a PGM, PPM or PAM file.\n");
}

TEST_F(BadInput, OptionsThatCannotBeHonouredSayWhy) {
  folder_.Write("page.pgm", kPage);
  ASSERT_TRUE(platform::MakeDirectory(folder_ / "folder"));
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"page.pgm", "-o", "out.prn", "--mode", "1440x1440"},
       "the mode 1440x1440 is not offered for P101; the modes are 360x360 720x360 720x720 1440x720 2880x720 "
       "720x1440 2880x1440"},
      {{"page.pgm", "-o", "out.prn", "--media", "Z999"},
       "the media Z999 is not known; the media are P101 P102"},
      {{"page.pgm", "-o", "out.prn", "--preview", "32768"}, "the preview id 32768 is outside 1 to 32767"},
      {{"page.pgm", "-o", "out.prn", "--preview", "65537"}, "the preview id 65537 is outside 1 to 32767"},
      {{"page.pgm", "-o", "out.prn", "--preview", "-1"}, "the preview id -1 is outside 1 to 32767"},
      {{"page.pgm", "-o", "out.prn", "--dpi", "0"}, "the resolution 0 is not of the form N or HxV"},
      {{"page.pgm", "-o", "out.prn", "--dpi", "720x"}, "the resolution 720x is not of the form N or HxV"},
      {{"--send", "folder", "-o", "out.prn"}, "folder is a folder, not a file to send"},
      {{"--send", "missing.prn", "-o", "out.prn"}, "the file missing.prn to send cannot be found"},
      {{"page.pgm", "-o", "folder"}, "folder is a folder"},
      {{"--dialog", "printer"}, "the settings dialogs appear only on Windows"},
      {{"--dialog", "paper"}, "the settings dialogs appear only on Windows"},
      {{"--dialog", "ink"}, "the settings dialogs appear only on Windows"},
      {{"--status"}, "no printer answers the status query"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[c.args.size() - 1]);
    const RunResult r = Run(c.args);
    EXPECT_NE(r.status, 0) << r.errors;
    EXPECT_NE(r.errors.find(c.says), std::string::npos) << r.errors;
    EXPECT_FALSE(folder_.Exists("out.prn"));
    EXPECT_TRUE(LeftInTemp().empty());
  }
}

TEST_F(BadInput, ARelativePathToSendIsTheCallersFolder) {
  // The host works in a private folder: the path must be taken before it moves there.
  const std::string bytes = "\x1b@ a job as it stands";
  folder_.Write("job.prn", bytes);
  const RunResult r = Run({"--send", "job.prn", "-o", "out.prn"});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(folder_.Read("out.prn"), bytes);
}

TEST_F(BadInput, AClosedOutputPipeEndsWithASentence) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  folder_.Write("page.pgm", kPage);
  PrintRun run;
  run.env = {{"TMPDIR", temp()}};
  run.outputDescriptor = fds[1];
  ASSERT_TRUE(run.Start({"page.pgm", "-o", "-"}, folder_.path()));
  ::close(fds[1]);
  ::close(fds[0]);  // the reader goes away before the job is written
  const RunResult r = run.Wait();
  EXPECT_EQ(r.signal, 0) << "no death by SIGPIPE";
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.errors.find("the output pipe was closed before the job was written"), std::string::npos)
      << r.errors;
  EXPECT_TRUE(LeftInTemp().empty());
}

TEST_F(BadInput, ANamedPipeWhoseReaderLeavesFailsTheJobAndStays) {
  // Only a file that the job made is removed again: a pipe or a device named by -o stays.
  const std::string fifo = folder_ / "printer";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  folder_.Write("page.pgm", kPage);
  PrintRun run;
  run.env = {{"TMPDIR", temp()}, {"KORVANE_STATUS_REPLY", ""}};
  ASSERT_TRUE(run.Start({"page.pgm", "-o", "printer"}, folder_.path()));
  // The first bytes arrive, then the reader goes away.
  char first[16];
  ssize_t got = -1;
  for (int i = 0; i < 3000 && got <= 0; ++i) {
    got = ::read(reader, first, sizeof first);
    if (got <= 0) ::usleep(10000);
  }
  EXPECT_GT(got, 0) << "the job never reached the pipe";
  ::close(reader);
  const RunResult r = run.Wait();
  EXPECT_EQ(r.status, 1) << r.errors;
  EXPECT_NE(r.errors.find("the output pipe was closed before the job was written"), std::string::npos)
      << r.errors;
  struct stat st {};
  EXPECT_TRUE(::lstat(fifo.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) << "the pipe was removed";
  EXPECT_TRUE(LeftInTemp().empty());
}

TEST_F(BadInput, DashWritesTheJobToStandardOutput) {
  folder_.Write("page.pgm", kPage);
  ASSERT_EQ(Run({"page.pgm", "-o", "file.prn"}).status, 0);
  PrintRun run;
  run.env = {{"TMPDIR", temp()}};
  run.standardOutput = folder_ / "stdout.prn";
  ASSERT_TRUE(run.Start({"page.pgm", "-o", "-"}, folder_.path()));
  const RunResult r = run.Wait();
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(folder_.Read("stdout.prn"), folder_.Read("file.prn"));
  EXPECT_GT(folder_.Read("file.prn").size(), 1000u);
}

TEST_F(BadInput, AFailedJobLeavesNoNewFileAndNamesAnOldOneIncomplete) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // A sanitizer's operator new aborts where the library's throws, and its shadow memory cannot
  // live under an address-space limit: the case runs in the plain build (`make plain`, part of
  // `make test`).
  GTEST_SKIP() << "needs a build without a sanitizer: its operator new never throws bad_alloc";
#endif
  // The port fails on its first write: /dev/full takes nothing. A job whose pages cannot be had
  // fails once the output is open: a band height the memory cannot hold.
  folder_.Write("page.pgm", Pgm(2000, 400, std::vector<uint8_t>(800000, 0x40)));
  const std::vector<std::string> huge = {"page.pgm",      "-o",   "out.prn", "--paper", "A1",
                                         "--band-height", "65536"};
  RunResult r = RunTight(huge);
  EXPECT_EQ(r.status, 1) << r.errors;
  EXPECT_EQ(r.signal, 0) << "no abort";
  EXPECT_EQ(r.errors, "korvane-print: there is not enough memory for this job.\n");
  EXPECT_FALSE(folder_.Exists("out.prn"));
  EXPECT_TRUE(LeftInTemp().empty()) << "the private folder goes with the failed job";

  folder_.Write("out.prn", "an earlier job");
  r = RunTight(huge);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.errors.find("korvane-print: out.prn is incomplete.\n"), std::string::npos) << r.errors;
  EXPECT_TRUE(LeftInTemp().empty());
}

}  // namespace
}  // namespace korvane::testing
