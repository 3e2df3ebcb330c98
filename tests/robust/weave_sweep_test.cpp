// Every allocation of a small weave job failed in turn, in memory and with the line store spilled to
// a file, and every write into that file: each run ends with the clean run's command stream or with
// an error, leaves no spill file behind, and the next job prints the same stream again.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <string>

#include "failing_writes.h"
#include "platform/file.h"
#include "support/temp_folder.h"
#include "weave/memory.h"
#include "weave_fixture.h"

namespace korvane::weave::test {
namespace {

constexpr uint32_t kFlags = kWeaveStyle2 | kWeaveThreshold253 | kWeaveEdgeAndReset | kWeaveTwoBits;
const TestMode kMode{1440, 720, 2, 4, 2};
constexpr int kLines = 120;
constexpr int kBytesPerLine = 16;
constexpr int kPlanes = 8;

// Sends the spill file to the test's own folder, where Empty can notice one left behind.
class SpillFolderEnvironment : public TestEnvironment {
 public:
  SpillFolderEnvironment(DataFiles files, std::string folder)
      : TestEnvironment(std::move(files)), folder_(std::move(folder)) {}
  std::string TempFolder() override { return folder_; }

 private:
  std::string folder_;
};

struct JobRun {
  bool printed = false;
  std::vector<uint8_t> stream;
};

// Prints one fixed page from open to close with the given memory limit. The context works with env
// through the sink, so env has to outlive WeaveClose.
JobRun PrintPage(const DataFiles& files, const std::string& folder, uint64_t memory) {
  JobRun run;
  SpillFolderEnvironment env(files, folder);
  env.memory = memory;
  WeavePageWindow window{kLines, -1, nullptr};
  WeavePageDescriptor page{1, &window};
  WeaveOpenArgs args;
  args.kind = 8;
  args.horizontalResolution = kMode.h;
  args.verticalResolution = kMode.v;
  args.flags = kFlags;
  args.bytesPerLine = kBytesPerLine;
  args.pageLines = kLines;
  args.sink.environment = &env;
  args.page = &page;
  WeaveContext* context = nullptr;
  // A refused open counts as a failed run: printed stays false and the stream empty.
  if (!WeaveOpen(&context, args)) return run;
  // The arguments are the same for every run, which is what makes the streams of two runs
  // comparable.
  const Page dots = RandomPage(kPlanes, 2, kBytesPerLine, kLines, 11u, 0.3);
  bool ok = true;
  // Lines go in one at a time, and the first refusal stops the loop. The descriptors point
  // straight into dots, which therefore stays alive until the context is closed.
  for (int line = 0; line < kLines && ok; ++line) {
    RasterLineDesc desc;
    desc.bytesPerLine = kBytesPerLine;
    desc.firstLine = line;
    desc.lineCount = 1;
    for (int s = 0; s < kPlanes; ++s) desc.planes[s] = dots.data[s][line].data();
    const LineSource source{1, &desc};
    ok = WeaveWriteLines(context, &source, false, true, false) != 0;
  }
  // The closing call carries no lines and is made only if all of them were accepted.
  if (ok) ok = WeaveWriteLines(context, nullptr, true, true, false) != 0;
  if (!ok) {
    // An EXPECT rather than an ASSERT, so the context is still closed after a missing error code.
    EXPECT_NE(WeaveGetError(context), 0) << "a refused line must leave its error";
  }
  WeaveClose(context);
  run.printed = ok;
  // Taken after WeaveClose, so that anything sent while closing is part of the comparison.
  run.stream = std::move(env.out);
  return run;
}

bool Empty(const std::string& folder) {
  return std::filesystem::is_empty(folder);
}

// The parameter is the memory limit in bytes that PrintPage hands to the environment.
class WeaveAllocationSweep : public ::testing::TestWithParam<uint64_t> {
 protected:
  void SetUp() override {
    DataOptions options;
    options.modes = {kMode};
    files_ = MakeWeaveData(options);
    ASSERT_TRUE(spill_.ok());
  }
  DataFiles files_;
  test_support::TempFolder spill_{"korvane-weave-sweep"};
  // Initialised from spill_, so it must come after it. The slash at the end makes it a prefix to
  // which a file name can be added directly.
  const std::string folder_ = spill_.path() + "/";
};

// Fails allocation 1, then 2, and so on, until a run ends with the failure still pending. If a job
// makes five allocations, the run with n = 6 never reaches its failure and ends the loop.
TEST_P(WeaveAllocationSweep, EveryFailureEndsWithAnErrorOrTheSameStream) {
  const JobRun clean = PrintPage(files_, folder_, GetParam());
  ASSERT_TRUE(clean.printed);
  ASSERT_FALSE(clean.stream.empty());
  ASSERT_TRUE(Empty(folder_));
  int64_t n = 1;
  int failedRuns = 0;
  for (;; ++n) {
    WeaveFailNthAllocation(n);
    const JobRun run = PrintPage(files_, folder_, GetParam());
    // Has to be read before the next line disarms the failure, or every run would seem to have
    // reached it.
    const bool reached = !WeaveAllocFailurePending();
    WeaveFailNthAllocation(0);
    if (!reached) break;
    EXPECT_TRUE(Empty(folder_)) << "allocation " << n << " failed and a spill file stayed";
    // A run may get by without the memory it was refused, but then its stream must not differ.
    if (run.printed) {
      EXPECT_EQ(run.stream, clean.stream) << "allocation " << n << " failed, yet the job printed otherwise";
    } else {
      ++failedRuns;
    }
  }
  // n ends one above the number of allocations, so this asks for at least two.
  EXPECT_GT(n, 2);
  EXPECT_GT(failedRuns, 0);
  // Shows whether the failed runs left anything in the process that changes a later job.
  const JobRun after = PrintPage(files_, folder_, GetParam());
  EXPECT_TRUE(after.printed);
  EXPECT_EQ(after.stream, clean.stream);
}

// Ample memory, and so little that the line store spills to its file.
INSTANTIATE_TEST_SUITE_P(Memory, WeaveAllocationSweep,
                         ::testing::Values(uint64_t{1} << 32, uint64_t{16} << 10));

// Every write into the spill file failed in turn: the lines it held are lost, so each run fails,
// and none leaves its file behind.
TEST(WeaveSpill, EveryFailedSpillWriteFailsTheJobAndLeavesNoFile) {
  DataOptions options;
  options.modes = {kMode};
  const DataFiles files = MakeWeaveData(options);
  const test_support::TempFolder spill("korvane-weave-spill-writes");
  ASSERT_TRUE(spill.ok());
  const std::string folder = spill.path() + "/";
  constexpr uint64_t kLittleMemory = uint64_t{16} << 10;
  // The counter is armed only around the clean run, and the total must be read before FailNthWrite
  // resets it.
  testing::CountWrites(folder);
  const JobRun clean = PrintPage(files, folder, kLittleMemory);
  const int64_t total = testing::WritesCounted();
  testing::FailNthWrite("", 0);
  ASSERT_TRUE(clean.printed);
  ASSERT_GT(total, 1) << "the line store did not spill";
  for (int64_t n = 1; n <= total; ++n) {
    testing::FailNthWrite(folder, n);
    const JobRun run = PrintPage(files, folder, kLittleMemory);
    // Each n lies within the clean run's total, so a failure still pending means that this run
    // wrote less often than the clean one.
    const bool reached = !testing::WriteFailurePending();
    testing::FailNthWrite("", 0);
    ASSERT_TRUE(reached) << "spill write " << n << " of " << total << " never came";
    // Stricter than the allocation sweep, which also accepts a run that prints the same stream.
    EXPECT_FALSE(run.printed) << "spill write " << n << " failed, yet the job printed";
    EXPECT_TRUE(Empty(folder)) << "spill write " << n << " failed and the file stayed";
  }
  const JobRun after = PrintPage(files, folder, kLittleMemory);
  EXPECT_TRUE(after.printed);
  EXPECT_EQ(after.stream, clean.stream);
}

// The process number makes it unlikely that the folder exists, and the small memory limit makes
// the job need its spill file. The last check makes sure that the job did not create the folder
// itself.
TEST(WeaveSpill, AFolderThatCannotTakeTheSpillFileFailsTheJobCleanly) {
  DataOptions options;
  options.modes = {kMode};
  const std::string missing =
      platform::TempFolder() + "/korvane-no-such-folder-" + std::to_string(::getpid()) + "/";
  const JobRun run = PrintPage(MakeWeaveData(options), missing, uint64_t{16} << 10);
  EXPECT_FALSE(run.printed);
  EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace
}  // namespace korvane::weave::test
