// Preview jobs and status replies through the exports.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "expected_commands.h"
#include "module_host.h"
#include "platform/file.h"
#include "platform/system.h"

namespace korvane::testing {
namespace {

using HostJobTest = ModuleHost;

std::string ProgramFolder() {
  const std::string exe = platform::HostProgramPath();
  return exe.substr(0, exe.rfind('/'));
}

uint32_t Be32(const Bytes& b, size_t at) {
  return static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 |
         static_cast<uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

TEST_F(HostJobTest, APreviewJobWritesPageImagesInsteadOfPrinting) {
  // The preview files go below the host's program folder, in a folder named by the preview id.
  const int id = 1000 + static_cast<int>(::getpid() % 30000);
  // They lie beside the test program, so every level made here goes again on every way out.
  const std::string base = ProgramFolder() + "/PreviewDir/1";
  const test_support::MadeFolders previewFolder(base);
  ASSERT_TRUE(previewFolder.ok());
  const std::string job = base + "/" + std::to_string(id);
  const test_support::MadeFolders jobFolder(job);
  ASSERT_TRUE(jobFolder.ok());

  ASSERT_EQ(Start(2), 0);
  PPAJobInfo info{0, 0, 65536 + id};  // only the low 16 bits count
  ASSERT_EQ(ex_.jobStart(&info), 0);
  PageSpec page;
  page.fill = 200;
  page.colourName = "Gray";
  SetPage(page);
  EXPECT_EQ(RenderPage(page), 0);
  EXPECT_EQ(ex_.jobEnd(handle()), 0);
  EXPECT_TRUE(PortBytes().empty()) << "a preview job prints nothing";

  auto image = platform::ReadWholeFile(job + "/0001.RAW");
  ASSERT_TRUE(image.has_value());
  // 428 x 874 pixels of three bytes; gray 200 is 255 - 200 in each of red, green and blue.
  ASSERT_EQ(image->size(), 428u * 874u * 3u);
  EXPECT_EQ(std::count(image->begin(), image->end(), 55), static_cast<std::ptrdiff_t>(image->size()));
  auto index = platform::ReadWholeFile(job + "/PrevInfo.DAT");
  ASSERT_TRUE(index.has_value());
  ASSERT_EQ(index->size(), 81u);
  EXPECT_EQ((*index)[0], 1);
  EXPECT_EQ(Be32(*index, 1), 81u);
  EXPECT_EQ(Be32(*index, 5), 1u);
  EXPECT_EQ(Be32(*index, 9 + 8), 428u);
  EXPECT_EQ(Be32(*index, 9 + 12), 874u);

  // The same job without the preview folder's interface version prints.
  End();
  ASSERT_EQ(Start(1), 0);
  ASSERT_EQ(ex_.jobStart(&info), 0);
  SetPage(page);
  EXPECT_EQ(RenderPage(page), 0);
  EXPECT_EQ(ex_.jobEnd(handle()), 0);
  EXPECT_FALSE(PortBytes().empty());
}

TEST_F(HostJobTest, StatusComesFromThePrinterOnlyBetweenJobs) {
  const std::string reply = dir_ + "/reply";
  env_.Set("KORVANE_STATUS_REPLY", reply);
  ASSERT_TRUE(platform::WriteFileAtomically(reply, Text("ST:03;IQ:506070804F5A60;INK:5abc;")));
  ASSERT_EQ(Start(), 0);
  StatusRecord status{};
  InkRecord ink{};
  ASSERT_EQ(ex_.status(&status, 0, &ink), 0);
  EXPECT_EQ(status.printerStatus, 3);
  EXPECT_EQ(ink.black, 0x50);
  EXPECT_EQ(ink.cyan, 0x60);
  EXPECT_EQ(ink.lightCyan, 0x60);
  EXPECT_EQ(ink.lightMagenta, 0x4F);
  EXPECT_EQ(ink.blackInkType, 3);

  PPAJobInfo info{0, 0, 0};
  ASSERT_EQ(ex_.jobStart(&info), 0);
  ASSERT_TRUE(platform::WriteFileAtomically(reply, Text("ST:04;IQ:506070804F5A60;INK:5abc;")));
  ASSERT_EQ(ex_.status(&status, 0, nullptr), 0);
  EXPECT_EQ(status.printerStatus, 3) << "during a job the cached record answers";
  EXPECT_EQ(ex_.jobEnd(handle()), 0);
  ASSERT_EQ(ex_.status(&status, 0, nullptr), 0);
  EXPECT_EQ(status.printerStatus, 4);
}

TEST_F(HostJobTest, ABinaryStatusReplyReachesTheRecords) {
  const std::string reply = dir_ + "/reply";
  env_.Set("KORVANE_STATUS_REPLY", reply);
  // Field 1 (printer status) of one byte, 4; field 31 (serial) of ten bytes.
  const std::string fields = std::string("\x01\x01\x04", 3) +
                             "\x1f\x0a"
                             "AB12345678";
  std::string bytes = "@BDC ST2\r\n";
  bytes += static_cast<char>(fields.size());
  bytes += '\0';
  ASSERT_TRUE(platform::WriteFileAtomically(reply, Text(bytes + fields)));
  ASSERT_EQ(Start(), 0);
  StatusRecord status{};
  InkRecord ink{};
  ASSERT_EQ(ex_.status(&status, 0, &ink), 0);
  EXPECT_EQ(status.printerStatus, 4);
  EXPECT_EQ(std::string(ink.serial, strnlen(ink.serial, sizeof ink.serial)), "AB12345678");
}

}  // namespace
}  // namespace korvane::testing
