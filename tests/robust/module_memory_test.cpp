// A print server runs the module for months: hundreds of jobs in one process must not grow it.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "module_job.h"

namespace korvane::testing {
namespace {

// The bytes the program holds from the heap. Under AddressSanitizer freed blocks wait in quarantine
// and the resident size only tells how full that is, so its allocator is asked instead.
int64_t HeapBytesInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return static_cast<int64_t>(__sanitizer_get_current_allocated_bytes());
#else
  return static_cast<int64_t>(mallinfo2().uordblks);
#endif
}

TEST(ModuleMemory, ThreeHundredJobsDoNotGrowTheProcess) {
  ModuleJobs module;
  ASSERT_TRUE(module.ok()) << module.error();
  // Direct pages and pages whose copies come from the spool file, in turn.
  const JobSpec jobs[] = {{Colours::kGray, 1, 0}, {Colours::kGray, 2, 1}};
  const JobResult first = module.Print(jobs[0]);
  ASSERT_TRUE(first.printed()) << first.answer;
  int64_t settled = 0;
  for (int job = 1; job <= 300; ++job) {
    const JobResult run = module.Print(jobs[job % 2]);
    ASSERT_TRUE(run.printed()) << "job " << job << ": " << run.answer;
    if (job % 2 == 0) {
      ASSERT_EQ(run.port, first.port) << "job " << job;
    }
    if (job == 20) settled = HeapBytesInUse();
  }
  ASSERT_GT(settled, 0);
  // Between jobs the module holds its tables and nothing of the jobs: a kilobyte kept per job
  // would be 280 kB by now.
  const int64_t last = HeapBytesInUse();
  EXPECT_LE(last - settled, int64_t{64} << 10) << "from " << settled << " bytes after job 20 to " << last;
}

}  // namespace
}  // namespace korvane::testing
