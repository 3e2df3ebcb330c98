// PostScript through korvane-print: a document reaches no file outside its own, what it prints on
// its standard output stays out of the raster, and a cancel ends the interpreter with the job.
#include <signal.h>
#include <sys/stat.h>

#include "print_fixture.h"

namespace korvane::testing {
namespace {

class Documents : public PrintToolFixture {};

// The system's temporary folder for the job is this test's temp(): a file is planted there, and the
// document tries to delete it, to overwrite it and to make a new one beside it. Each attempt that
// fails says so on the console; the page is drawn either way.
TEST_F(Documents, ADocumentCannotTouchTheTemporaryFolder) {
  const std::string victim = temp() + "/planted.txt", fresh = temp() + "/made-by-document.txt";
  ASSERT_TRUE(platform::WriteFileAtomically(victim, std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
  folder_.Write("attack.ps",
                "%!PS\n"
                "{ (" +
                    victim +
                    ") deletefile } stopped { (delete refused) = flush } if\n"
                    "{ (" +
                    victim +
                    ") (w) file dup (gone) writestring closefile } stopped "
                    "{ (overwrite refused) = flush } if\n"
                    "{ (" +
                    fresh +
                    ") (w) file dup (new) writestring closefile } stopped "
                    "{ (create refused) = flush } if\n"
                    "0 setgray 0 0 72 72 rectfill showpage\n");
  const RunResult r = Run({"attack.ps", "-o", "out.prn", "--colour", "gray"});
  EXPECT_EQ(r.status, 0) << r.errors;
  auto kept = platform::ReadWholeFile(victim);
  ASSERT_TRUE(kept.has_value()) << "the planted file was deleted";
  EXPECT_EQ(std::string(kept->begin(), kept->end()), "keep") << "the planted file was overwritten";
  EXPECT_FALSE(platform::FileExists(fresh)) << "the document made a file in the temporary folder";
  for (const char* refused : {"delete refused", "overwrite refused", "create refused"})
    EXPECT_NE(r.errors.find(refused), std::string::npos) << r.errors;
  EXPECT_EQ(LeftInTemp(), std::vector<std::string>{"planted.txt"}) << "the job's own folder went with it";
  const inspect::Job job = ReadJob("out.prn");
  ASSERT_EQ(job.pages.size(), 1u);
  EXPECT_GT(job.pages[0].dots[0].total(), 0) << "the page still printed its square";
}

TEST_F(Documents, TextOnStandardOutputStaysOutOfTheRaster) {
  folder_.Write("talk.ps", "%!PS\n(a line before the page) = flush\n0 setgray 0 0 72 72 rectfill showpage\n");
  folder_.Write("quiet.ps", "%!PS\n0 setgray 0 0 72 72 rectfill showpage\n");
  const RunResult talk = Run({"talk.ps", "-o", "talk.prn", "--colour", "gray"});
  EXPECT_EQ(talk.status, 0) << talk.errors;
  EXPECT_NE(talk.errors.find("a line before the page"), std::string::npos) << "it reaches the console";
  ASSERT_EQ(Run({"quiet.ps", "-o", "quiet.prn", "--colour", "gray"}).status, 0);
  EXPECT_EQ(folder_.Read("talk.prn"), folder_.Read("quiet.prn")) << "the same page as without the text";
}

// A document that never ends keeps the interpreter busy while the host scans its pages: the signal
// goes to korvane-print alone, and it must end the interpreter too.
TEST_F(Documents, InterruptAndTerminateEndTheInterpreterAndTheJob) {
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    const std::string name = "endless-" + std::to_string(signal) + ".ps";
    const std::string path = folder_.Write(name, "%!PS\n{ } loop\n");
    PrintRun run;
    run.env = {{"TMPDIR", temp()}, {"KORVANE_STATUS_REPLY", ""}};
    ASSERT_TRUE(run.Start({name, "-o", "out.prn"}, folder_.path()));
    // Wait until the interpreter runs the document, then signal the host alone.
    const bool running = WaitUntil([&] { return !ProcessesMentioning(path).empty(); });
    run.Signal(signal);
    ASSERT_TRUE(running) << "the interpreter never started: " << run.Wait(60).errors;
    const RunResult r = run.Wait(60);
    EXPECT_EQ(r.status, 1) << r.errors;
    EXPECT_EQ(r.errors, "korvane-print: the job was cancelled.\n");
    EXPECT_TRUE(ProcessesMentioning(path).empty()) << "the interpreter was left running";
    EXPECT_TRUE(LeftInTemp().empty());
    EXPECT_FALSE(folder_.Exists("out.prn"));
  }
}

TEST_F(Documents, ACancelWhileTheModulePrintsEndsTheJob) {
  // Many bands of one line each at the finest mode: long enough to be caught in the band loop.
  PrintRun run;
  run.env = {{"TMPDIR", temp()}, {"KORVANE_STATUS_REPLY", ""}};
  ASSERT_TRUE(run.Start({"--test-page", "-o", "out.prn", "--mode", "2880x1440", "--band-height", "1"},
                        folder_.path()));
  // The module has begun to send the job once its first bytes are in the output.
  const std::string out = folder_.path() + "/out.prn";
  const bool printing = WaitUntil([&] {
    struct stat st {};
    return ::stat(out.c_str(), &st) == 0 && st.st_size > 0;
  });
  run.Signal(SIGINT);
  ASSERT_TRUE(printing) << "nothing was printed: " << run.Wait(120).errors;
  const RunResult r = run.Wait(120);
  EXPECT_EQ(r.status, 1) << r.errors;
  EXPECT_EQ(r.errors, "korvane-print: the job was cancelled.\n");
  EXPECT_TRUE(LeftInTemp().empty());
  EXPECT_FALSE(folder_.Exists("out.prn")) << "a cancelled job leaves no output of its own";
}

}  // namespace
}  // namespace korvane::testing
