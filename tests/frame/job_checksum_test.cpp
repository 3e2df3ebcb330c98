// Whole jobs through korvane-print and the real module, each held to a checksum of its command
// stream. The figures guard against change only: any speed work must leave every byte in place.
//
// Two pages: ramps built here, and the benchmark's grainy photograph (korvane-bench-page), whose
// grain of its own in every channel takes the block conversion and the diffusion down the paths
// that photographs take, in every colour model and every print mode.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/file.h"
#include "support/temp_folder.h"

namespace korvane::testing {
namespace {

constexpr int kWidth = 400, kHeight = 300;  // pixels at 720 dpi: 40 x 30 points of paper

// Smooth ramps in each channel with a little grain, so that every ink and both the diffused and the
// dithered planes see tones from paper to solid.
std::vector<uint8_t> Page(int channels) {
  const std::string header = channels == 1   ? "P5\n400 300\n255\n"
                             : channels == 3 ? "P6\n400 300\n255\n"
                                             : "P7\nWIDTH 400\nHEIGHT 300\nDEPTH 4\nMAXVAL 255\n"
                                               "TUPLTYPE CMYK\nENDHDR\n";
  std::vector<uint8_t> page(header.begin(), header.end());
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      const uint32_t grain = (x * 2654435761u ^ y * 40503u) >> 28;
      for (int c = 0; c < channels; ++c) {
        const uint32_t ramp = c % 2 == 0 ? x * 255 / (kWidth - 1) : y * 255 / (kHeight - 1);
        page.push_back(static_cast<uint8_t>((ramp * (c + 1) + grain) & 255));
      }
    }
  }
  return page;
}

uint64_t Fnv1a(const std::vector<uint8_t>& bytes) {
  uint64_t h = 14695981039346656037ull;
  for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

enum class Source { kRamps, kGrainy };

struct Job {
  const char* name;
  int channels;
  const char* mode;
  uint64_t checksum;
  Source source = Source::kRamps;
};

void PrintTo(const Job& job, std::ostream* out) {
  *out << job.name;
}

class JobChecksumTest : public ::testing::TestWithParam<Job> {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.ok()); }
  test_support::TempFolder folder_{"korvane-checksum-test"};
  const std::string& dir_ = folder_.path();
};

TEST_P(JobChecksumTest, CommandStreamIsUnchanged) {
  const Job& job = GetParam();
  const std::string page = dir_ + "/page." + (job.channels == 1 ? "pgm" : job.channels == 3 ? "ppm" : "pam");
  if (job.source == Source::kRamps) {
    ASSERT_TRUE(platform::WriteFileAtomically(page, Page(job.channels)));
  } else {
    const char* kind = job.channels == 1 ? "gray" : job.channels == 3 ? "rgb" : "cmyk";
    const std::string make = std::string(KORVANE_BINARY_DIR) + "/bin/korvane-bench-page " + kind + " " +
                             std::to_string(kWidth) + " " + std::to_string(kHeight) + " grainy >" + page;
    const int made = std::system(make.c_str());
    ASSERT_TRUE(WIFEXITED(made) && WEXITSTATUS(made) == 0) << make;
  }
  // The page is drawn one pixel per page dot: at the mode's resolution, which a page holds up to 720,
  // so that it reaches the module as it stands.
  const std::string mode = job.mode;
  const size_t x = mode.find('x');
  const std::string dpi = std::to_string(std::min(std::stoi(mode.substr(0, x)), 720)) + "x" +
                          std::to_string(std::min(std::stoi(mode.substr(x + 1)), 720));
  const std::string command = std::string(KORVANE_BINARY_DIR) + "/bin/korvane-print " + page + " -o " + dir_ +
                              "/out.prn --paper 40x30 --mode " + job.mode + " --dpi " + dpi + " --module " +
                              KORVANE_REAL_MODULE_PATH + " --resources " + KORVANE_BINARY_DIR +
                              "/resources 2>" + dir_ + "/stderr";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  auto out = platform::ReadWholeFile(dir_ + "/out.prn");
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(Fnv1a(*out), job.checksum)
      << std::hex << "0x" << Fnv1a(*out) << std::dec << " from " << out->size() << " bytes";
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, JobChecksumTest,
    ::testing::Values(Job{"Rgb720", 3, "720x720", 0x1dedc7b63e1986bull},
                      Job{"Cmyk720", 4, "720x720", 0xece091f5c36d759cull},
                      Job{"Gray720", 1, "720x720", 0xe86d01a92259e874ull},
                      Job{"Rgb1440", 3, "1440x720", 0x8da6fec8463aa101ull},
                      Job{"Gray2880", 1, "2880x1440", 0xf0eb28de15bd8d1eull},
                      Job{"GrainyRgb720", 3, "720x720", 0x810a654757d1da6bull, Source::kGrainy},
                      Job{"GrainyRgb360", 3, "360x360", 0x84cad7e97cae1ef6ull, Source::kGrainy},
                      Job{"GrainyRgb720x360", 3, "720x360", 0x7c721d5c40dad4a1ull, Source::kGrainy},
                      Job{"GrainyRgb1440", 3, "1440x720", 0xa03aac0c36dd4a3cull, Source::kGrainy},
                      Job{"GrainyRgb2880", 3, "2880x720", 0xfa1a77a84d10c676ull, Source::kGrainy},
                      Job{"GrainyRgb720x1440", 3, "720x1440", 0x4de7ffe078b2e56bull, Source::kGrainy},
                      Job{"GrainyRgb2880x1440", 3, "2880x1440", 0x75bf072dbc53ab9ull, Source::kGrainy},
                      Job{"GrainyCmyk720", 4, "720x720", 0x7344c1e55e7ef77aull, Source::kGrainy},
                      Job{"GrainyCmyk360", 4, "360x360", 0xa5704cc201ad6c37ull, Source::kGrainy},
                      Job{"GrainyCmyk720x360", 4, "720x360", 0xa79b2a0bedb6af69ull, Source::kGrainy},
                      Job{"GrainyCmyk1440", 4, "1440x720", 0xd804b1b4406c90d9ull, Source::kGrainy},
                      Job{"GrainyCmyk2880", 4, "2880x720", 0x3e44d4ed9e6ecb78ull, Source::kGrainy},
                      Job{"GrainyCmyk720x1440", 4, "720x1440", 0x8b7d015568e8381eull, Source::kGrainy},
                      Job{"GrainyCmyk2880x1440", 4, "2880x1440", 0xffa80dbfcc376f58ull, Source::kGrainy},
                      Job{"GrainyGray720", 1, "720x720", 0xab4e8617ca1eb4d4ull, Source::kGrainy},
                      Job{"GrainyGray360", 1, "360x360", 0x1bf7e09f2377dab0ull, Source::kGrainy},
                      Job{"GrainyGray720x360", 1, "720x360", 0xc61b91ab654e2c4full, Source::kGrainy},
                      Job{"GrainyGray1440", 1, "1440x720", 0xf301a968f9153aeaull, Source::kGrainy},
                      Job{"GrainyGray2880", 1, "2880x720", 0x4e1559c8df6a1c61ull, Source::kGrainy},
                      Job{"GrainyGray720x1440", 1, "720x1440", 0x3fc18b0615cd458aull, Source::kGrainy},
                      Job{"GrainyGray2880x1440", 1, "2880x1440", 0x8824d55706e154ecull, Source::kGrainy}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvane::testing
