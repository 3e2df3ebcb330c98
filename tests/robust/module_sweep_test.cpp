// Every write of a small job into the port or the spool file failed in turn: each run ends with the
// clean run's bytes or with an error code, leaves no spool file, and the next job prints as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "failing_writes.h"
#include "module_job.h"

namespace korvane::testing {
namespace {

struct WriteSweep {
  const char* name;
  JobSpec job;
  const char* file;  // a part of the path whose writes fail
  bool everyWrite;   // else a sample: the first and last writes and even steps between
};

// A gray page in the draft mode is a few hundred writes, each of which fails in one run. The eight
// inks of a colour page at 720 dpi write ten thousand, most of them raster runs alike, so that page
// is sampled. Two copies through the spool file put port writes in the replay as well as in the page.
constexpr JobSpec kGray{Colours::kGray, 1, 0, 64, 360};
constexpr JobSpec kColour{Colours::kRgb, 1, 0, 64, 720};

constexpr JobSpec With(JobSpec job, int copies, int spool) {
  job.copies = copies;
  job.spool = spool;
  return job;
}

const WriteSweep kSweeps[] = {
    {"PortGray", kGray, "/port.prn", true},
    {"PortSpooledCopies", With(kGray, 2, 1), "/port.prn", true},
    {"SpoolOnly", With(kGray, 1, 2), "/RasterSpoolFile", true},
    {"SpoolCopies", With(kGray, 2, 1), "/RasterSpoolFile", true},
    {"PortColourSample", kColour, "/port.prn", false},
    {"SpoolColourCopiesSample", With(kColour, 2, 1), "/RasterSpoolFile", false},
};

void PrintTo(const WriteSweep& sweep, std::ostream* out) {
  *out << sweep.name;
}

class WriteFailureSweep : public ::testing::TestWithParam<WriteSweep> {};

constexpr int64_t kEachOneAtTheEnds = 24;
constexpr int64_t kStepsBetween = 32;

std::vector<int64_t> WritesToFail(int64_t total, bool everyWrite) {
  std::vector<int64_t> chosen;
  const int64_t step = everyWrite ? 1 : std::max<int64_t>(1, (total - 2 * kEachOneAtTheEnds) / kStepsBetween);
  for (int64_t n = 1; n <= total; n += n <= kEachOneAtTheEnds || n > total - kEachOneAtTheEnds ? 1 : step)
    chosen.push_back(n);
  return chosen;
}

TEST_P(WriteFailureSweep, EveryFailureEndsWithAnErrorOrTheSameBytes) {
  const WriteSweep& sweep = GetParam();
  ModuleJobs module;
  ASSERT_TRUE(module.ok()) << module.error();
  CountWrites(sweep.file);
  const JobResult clean = module.Print(sweep.job);
  const int64_t total = WritesCounted();
  FailNthWrite("", 0);
  ASSERT_TRUE(clean.printed()) << clean.answer;
  ASSERT_FALSE(clean.port.empty());
  ASSERT_GT(total, 0) << "the job wrote nothing to " << sweep.file;
  for (const int64_t n : WritesToFail(total, sweep.everyWrite)) {
    FailNthWrite(sweep.file, n);
    const JobResult run = module.Print(sweep.job);
    const bool reached = !WriteFailurePending();
    FailNthWrite("", 0);
    ASSERT_TRUE(reached) << "write " << n << " of " << total << " never came";
    EXPECT_EQ(module.Leftovers(), std::vector<std::string>{}) << "write " << n << " failed";
    EXPECT_FALSE(run.printed()) << "write " << n << " was lost, yet the job answered 0";
  }
  const JobResult after = module.Print(sweep.job);
  EXPECT_TRUE(after.printed()) << after.answer;
  EXPECT_EQ(after.port, clean.port);
}

INSTANTIATE_TEST_SUITE_P(Jobs, WriteFailureSweep, ::testing::ValuesIn(kSweeps),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvane::testing
