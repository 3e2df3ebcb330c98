// Any stream, as a job: read, counted and drawn, or refused at an offset inside the stream.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "inspect.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace korvane::inspect;
  Options options;
  options.horizontal_resolution = 720;
  options.vertical_resolution = 720;
  const Job job = ReadJob(std::span<const uint8_t>(data, size), options);
  if (job.error && job.error->offset > size) std::abort();  // a missing row begins at the end
  for (const Page& page : job.pages) {
    PictureOptions picture;
    picture.max_side = 64;
    (void)DrawPage(page, picture);
  }
  return 0;
}
