// With any one file of the default resource folder missing, cut to half or scrambled, the reference
// host ends in time with a print or with its own message, never by a signal or a sanitizer.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/file.h"
#include "support/temp_folder.h"

extern char** environ;

namespace korvane::testing {
namespace {

namespace fs = std::filesystem;

// These are the build's own resources. The tests read and copy them but damage only the copy that
// the fixture makes.
const fs::path kResources = KORVANE_BINARY_DIR "/resources";
constexpr auto kTimeLimit = std::chrono::seconds(60);
// A sanitizer's report would otherwise end the program with 1, like an ordinary refusal.
constexpr int kSanitizerExit = 86;

// The names are relative to the resource folder, so each serves both as a test parameter and as
// the path of the same file in a copy. With the error code given, a folder that cannot be opened
// yields an empty list instead of an exception.
std::vector<std::string> ResourceFiles() {
  std::vector<std::string> files;
  std::error_code error;
  for (const auto& entry : fs::recursive_directory_iterator(kResources, error)) {
    if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), kResources).string());
  }
  // Directory iteration has no defined order, so sorting keeps the order of the tests stable.
  std::sort(files.begin(), files.end());
  return files;
}

// The defaults describe a program that never started: not exited, not timed out, code -1 and
// signal 0. The code has a meaning only when exited is true.
struct Outcome {
  bool exited = false, timedOut = false;
  int code = -1, signal = 0;
  std::string messages;
};

// Runs args[0] with standard error going to the file errors and standard output discarded, then
// polls until the program ends or the time limit passes. args[0] has to be a path, because
// posix_spawn does not search PATH.
Outcome RunProgram(const std::vector<std::string>& args, const std::string& errors) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // These strings are complete before their addresses go into env. Adding one afterwards could
  // move them and leave dangling pointers.
  std::vector<std::string> settings = {"ASAN_OPTIONS=exitcode=" + std::to_string(kSanitizerExit),
                                       "UBSAN_OPTIONS=exitcode=" + std::to_string(kSanitizerExit)};
  std::vector<char*> env;
  for (std::string& s : settings) env.push_back(s.data());
  for (char** e = environ; *e; ++e) {
    const std::string_view entry(*e);
    // Inherited values of the two variables are dropped, since a name that occurs twice in an
    // environment leaves open which entry counts. Searching backwards from position 0 makes rfind
    // a plain prefix test.
    if (entry.rfind("ASAN_OPTIONS=", 0) != 0 && entry.rfind("UBSAN_OPTIONS=", 0) != 0) env.push_back(*e);
  }
  env.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Truncation matters because the runs of one test share this file; old messages would otherwise
  // be taken for the new run's.
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  Outcome outcome;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns an error number, and then there is no child to wait for. The caller sees
  // exited false together with signal 0.
  if (spawned != 0) return outcome;
  const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    // SIGKILL cannot be caught, so the blocking wait that follows returns soon and reaps the
    // child. Messages stay empty in this case.
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      outcome.timedOut = true;
      return outcome;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  outcome.exited = WIFEXITED(status);
  outcome.code = outcome.exited ? WEXITSTATUS(status) : -1;
  outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  auto text = platform::ReadWholeFile(errors);
  if (text) outcome.messages.assign(text->begin(), text->end());
  return outcome;
}

// Builds a binary Netpbm image in memory. The size is also spelled out in the header text and must
// agree with kWidth and kHeight; with three channels, 40 * 24 * 3 = 2880 sample bytes follow.
std::vector<uint8_t> Netpbm(const char* magic, int channels) {
  constexpr int kWidth = 40, kHeight = 24;
  const std::string header = std::string(magic) + "\n40 24\n255\n";
  std::vector<uint8_t> bytes(header.begin(), header.end());
  // As 37 is odd, the samples pass through all 256 values before repeating: 0, 37, 74 and so on,
  // with i = 7 giving 259 % 256 = 3.
  for (int i = 0; i < kWidth * kHeight * channels; ++i) bytes.push_back(static_cast<uint8_t>(i * 37 % 256));
  return bytes;
}

enum class Damage { kMissing, kHalf, kScrambled };
constexpr Damage kDamages[] = {Damage::kMissing, Damage::kHalf, Damage::kScrambled};
// Indexed by the value of Damage, so the order must follow the enum.
constexpr const char* kDamageNames[] = {"missing", "cut to half", "scrambled"};

// One byte in eight replaced, so that headers often survive and the damage reaches the contents.
std::vector<uint8_t> Scrambled(std::vector<uint8_t> bytes, const std::string& name) {
  // Seeding from the file's name gives each file its own pattern and repeats it on the next run
  // with the same standard library, so a failure can be reproduced.
  std::mt19937 random(static_cast<uint32_t>(std::hash<std::string>{}(name)&0xFFFFFFFFu) ^ 20261229u);
  for (uint8_t& b : bytes) {
    if (random() % 8 == 0) b = static_cast<uint8_t>(random());
  }
  return bytes;
}

class DamagedResources : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.ok());
    fs::copy(kResources, dir_ / "resources", fs::copy_options::recursive);
    for (const auto& [file, magic, channels] :
         {std::tuple{"gray.pgm", "P5", 1}, std::tuple{"colour.ppm", "P6", 3}}) {
      ASSERT_TRUE(platform::WriteFileAtomically((dir_ / file).string(), Netpbm(magic, channels)));
    }
  }
  // Must stay ahead of dir_, which is initialised from its path.
  test_support::TempFolder folder_{"korvane-damaged"};
  const fs::path dir_{folder_.path()};
};

// Without this check an unreadable or nearly empty resource folder would leave the parameterised
// test with little or nothing to run.
TEST(DamagedResourcesFolder, HasFilesToDamage) {
  EXPECT_GT(ResourceFiles().size(), 20u) << kResources;
}

TEST_P(DamagedResources, EachDamageEndsWithAPrintOrAMessage) {
  const fs::path file = dir_ / "resources" / GetParam();
  const auto original = platform::ReadWholeFile(file.string());
  ASSERT_TRUE(original.has_value());
  for (const Damage damage : kDamages) {
    // Each damage starts from the original bytes held in memory, not from the previous damage. For
    // kMissing the removal is all there is to do.
    fs::remove(file);
    if (damage == Damage::kHalf) {
      // The division rounds down: five bytes become two, and a file of one byte becomes empty.
      const std::vector<uint8_t> half(original->begin(), original->begin() + original->size() / 2);
      ASSERT_TRUE(platform::WriteFileAtomically(file.string(), half));
    } else if (damage == Damage::kScrambled) {
      ASSERT_TRUE(platform::WriteFileAtomically(file.string(), Scrambled(*original, GetParam())));
    }
    for (const char* page : {"gray.pgm", "colour.ppm"}) {
      const std::string output = (dir_ / "out.prn").string();
      // A print left by the previous run would otherwise satisfy the size check below.
      fs::remove(output);
      const Outcome run =
          RunProgram({KORVANE_BINARY_DIR "/bin/korvane-print", (dir_ / page).string(), "-o", output,
                      "--paper", "72x48", "--resources", (dir_ / "resources").string()},
                     (dir_ / "errors.txt").string());
      const std::string what = GetParam() + " " + kDamageNames[static_cast<int>(damage)] + ", " + page;
      // Checked before exited, which is false after a timeout too and would be reported as a
      // signal.
      ASSERT_FALSE(run.timedOut) << what << ": still running after " << kTimeLimit.count() << " s";
      ASSERT_TRUE(run.exited) << what << ": ended by signal " << run.signal << "\n" << run.messages;
      // A sanitizer's exit code of 86 fails here, with its report in the messages.
      EXPECT_TRUE(run.code == 0 || run.code == 1) << what << ": exit " << run.code << "\n" << run.messages;
      if (run.code == 0) {
        EXPECT_GT(fs::file_size(output), 0u) << what << ": a print with no bytes";
      } else if (run.code == 1) {
        EXPECT_NE(run.messages.find("korvane-print: "), std::string::npos) << what << ": no message";
      }
    }
  }
  ASSERT_TRUE(platform::WriteFileAtomically(file.string(), *original));
}

INSTANTIATE_TEST_SUITE_P(EveryFile, DamagedResources, ::testing::ValuesIn(ResourceFiles()),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name) {
                             // GoogleTest wants names of letters, digits and underscores, and
                             // wants them unique: a/b.c becomes a_b_c, so a second file a_b.c
                             // would clash. The cast keeps negative char values away from isalnum.
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace korvane::testing
