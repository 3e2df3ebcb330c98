// korvane-print --send: a file goes to the printer as it stands, and Ctrl-C stops it on its way.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "print_fixture.h"

namespace korvane::testing {
namespace {

class Send : public PrintToolFixture {};

// The threads of a running process.
size_t ThreadsOf(pid_t pid) {
  return platform::ListDirectory("/proc/" + std::to_string(pid) + "/task").size();
}

// Reads what is in the pipe now, waiting up to a minute for the first byte; false at its end.
bool ReadSome(int fd, std::string& into) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, 60000) <= 0) return false;
  char chunk[65536];
  const ssize_t n = ::read(fd, chunk, sizeof chunk);
  if (n <= 0) return false;
  into.append(chunk, static_cast<size_t>(n));
  return true;
}

// The printer is a pipe that the test reads, so the send can be held at any byte: korvane-print
// is interrupted once the first bytes have come, and the test reads on only when the cancel has
// reached the module (the thread that tells it has ended). By then at most what the pipe holds
// and the one block that waits for room can still come; the module looks at the cancel before
// every block of 4096 bytes, so the file stops there, far short of its end, on a block's edge.
TEST_F(Send, AnInterruptStopsTheFileOnItsWay) {
  std::string file(8 << 20, '\0');
  for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<char>(i * 7 + i / 4093);
  folder_.Write("big.prn", file);
  const std::string fifo = folder_ / "printer";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const size_t room = static_cast<size_t>(::fcntl(reader, F_GETPIPE_SZ));

  PrintRun run;
  run.env = {{"TMPDIR", temp()}, {"KORVANE_STATUS_REPLY", ""}};
  ASSERT_TRUE(run.Start({"--send", "big.prn", "-o", "printer"}, folder_.path()));
  std::string received;
  const bool sending = ReadSome(reader, received);
  const size_t threads = ThreadsOf(run.pid());
  run.Signal(SIGINT);
  ASSERT_TRUE(sending) << "nothing was sent: " << run.Wait(60).errors;
  const size_t beforeSignal = received.size();
  EXPECT_GE(threads, 2u) << "no thread beside the send tells the module of a cancel";
  const bool told = threads >= 2 && WaitUntil([&] { return ThreadsOf(run.pid()) < threads; });
  EXPECT_TRUE(told) << "the cancel never reached the module";
  while (ReadSome(reader, received)) {
  }
  ::close(reader);
  const RunResult r = run.Wait(60);

  EXPECT_EQ(r.status, 1) << r.errors;
  EXPECT_EQ(r.errors, "korvane-print: sending big.prn was cancelled.\n");
  EXPECT_LE(received.size(), beforeSignal + room + 4096) << "bytes went on after the cancel";
  EXPECT_EQ(received.size() % 4096, 0u) << "the file stops at the edge of a block";
  EXPECT_EQ(received, file.substr(0, received.size())) << "what came is the file's beginning";
  EXPECT_TRUE(LeftInTemp().empty());
  struct stat st {};
  EXPECT_TRUE(::lstat(fifo.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) << "the pipe stays";
}

}  // namespace
}  // namespace korvane::testing
