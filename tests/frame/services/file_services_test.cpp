#include "frame/services/file_services.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "frame/services/memory.h"
#include "frame/services/registry_access.h"
#include "services_fixture.h"

namespace korvane {
namespace {

using testing::ServicesTest;

TEST(ByteHelpers, DigitsWordsAndNumbers) {
  EXPECT_EQ(HexDigitValue('g'), 255);
  EXPECT_EQ(HexDigitValue('F'), 15);
  EXPECT_EQ(HexDigitValue('a'), 10);
  EXPECT_EQ(HexDigitValue('9'), 9);
  uint8_t words[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // Six bytes are two whole words.
  EXPECT_EQ(ReverseWordBytes(words, 2, 3), words + 8);
  EXPECT_EQ(std::vector<uint8_t>(words, words + 8), (std::vector<uint8_t>{4, 3, 2, 1, 8, 7, 6, 5}));
  EXPECT_EQ(ReverseWordBytes(words, 0, 5), words);
  EXPECT_EQ(MemCompare("a", "b", 0), 1);
  EXPECT_EQ(MemCompare("ab", "ac", 2), 0);
  std::string path = "C:\\res\\STR\\E\\STR00000";
  WriteNumberAtEnd(path, 6121);
  EXPECT_EQ(path, "C:\\res\\STR\\E\\STR06121");
  WriteNumberAtEnd(path, 0);
  EXPECT_EQ(path, "C:\\res\\STR\\E\\STR06121");
}

TEST(ByteHelpers, FindBytesStaysInsideTheData) {
  const std::string reply = "xxST:0";
  const std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(reply.data()), reply.size());
  const uint8_t tag[] = {'S', 'T', ':'};
  EXPECT_EQ(FindBytes(data, tag, data.size()), data.data() + 2);
  EXPECT_EQ(FindBytes(data, tag, 2), nullptr);  // position 2 is not among positions 0 and 1
  const uint8_t longer[] = {'0', 'x'};
  EXPECT_EQ(FindBytes(data, longer, data.size()), nullptr);
}

TEST(PathPieces, SplitAndParent) {
  std::string drive, folder, name, extension;
  SplitPath("C:\\Korvane\\bin\\host.exe", &drive, &folder, &name, &extension);
  EXPECT_EQ(drive, "C:");
  EXPECT_EQ(folder, "\\Korvane\\bin\\");
  EXPECT_EQ(name, "host");
  EXPECT_EQ(extension, ".exe");
  EXPECT_EQ(ParentPath("/opt/korvane/bin/host"), "/opt/korvane/bin/");
  EXPECT_FALSE(HostProgramFolder().empty());
  EXPECT_NE(HostProgramFolder().back(), '/');
}

std::string PaperTable(int16_t n, std::initializer_list<std::pair<int32_t, int32_t>> entries) {
  std::string bytes;
  auto be = [&](uint32_t v, int size) {
    for (int i = size - 1; i >= 0; --i) bytes += static_cast<char>(v >> (8 * i));
  };
  be(static_cast<uint16_t>(n), 2);
  for (const auto& [w, h] : entries) {
    be(static_cast<uint32_t>(w), 4);
    be(static_cast<uint32_t>(h), 4);
  }
  return bytes;
}

TEST_F(ServicesTest, PaperSizesAreBigEndianAndTheLastTwoAreNotLookedUp) {
  Put(printer_, "cROMs\\Paper_Size",
      PaperTable(5, {{595, 842}, {842, 1191}, {0x12345, 0x10203}, {1, 1}, {2, 2}}));
  int32_t w = 0;
  int32_t h = 0;
  EXPECT_EQ(GetPaperSize(folder_, w, h, 1), 0);
  EXPECT_EQ(std::make_pair(w, h), std::make_pair(595, 842));
  EXPECT_EQ(GetPaperSize(folder_, w, h, 3), 0);
  EXPECT_EQ(std::make_pair(w, h), std::make_pair(0x12345, 0x10203));
  EXPECT_EQ(GetPaperSize(folder_, w, h, 4), -1);
  EXPECT_EQ(GetPaperSize(folder_, w, h, 0), -1);
  // A table that claims more entries than it holds has none past its end.
  Put(printer_, "cROMs\\Paper_Size", PaperTable(40, {{595, 842}}));
  EXPECT_EQ(GetPaperSize(folder_, w, h, 2), -1);
}

TEST_F(ServicesTest, FileAccessLogsOpensWhileTheSwitchIsOn) {
  const test_support::ScopedWorkingFolder here(dir_);
  ASSERT_TRUE(here.ok());
  const std::string missing = dir_ + "/nothing.ppd";
  EXPECT_EQ(FileAccessOpen(missing), nullptr);
  EXPECT_EQ(Read(dir_ + "/FileAccess.Log"), "<missing>");  // switch off: no log

  RegKey key;
  ASSERT_EQ(CreateRegKey(kDebugKey, key), 0);
  ASSERT_EQ(SetRegDword(key, "FileAccess", 1), 0);
  EXPECT_EQ(FileAccessOpen(missing), nullptr);
  Put(dir_, "/present", "x");
  FileAccessHandle handle = FileAccessOpen(dir_ + "/present");
  ASSERT_NE(handle, nullptr);
  char c = 0;
  EXPECT_EQ(FileAccessRead(1, &c, handle), 1);
  EXPECT_EQ(FileAccessRead(1, &c, handle), 0);
  EXPECT_EQ(FileAccessRead(0, &c, handle), -1);
  FileAccessClose(handle);
  const std::string log = Read(dir_ + "/FileAccess.Log");
  EXPECT_EQ(log.find(missing + "\r\nOpen Failed!!\r\n"), 0u);
  EXPECT_NE(log.find("present("), std::string::npos);
  EXPECT_NE(log.find(")\r\nOpen Read Write\r\n"), std::string::npos);
  EXPECT_NE(log.find(") Close\r\n"), std::string::npos);
}

// A file that carries the read-only mark is opened for reading only, even by a process that may
// write it (the tests may well run as the superuser), and the log says why: note 1.
TEST_F(ServicesTest, AFileMarkedReadOnlyIsOpenedForReadingOnly) {
  const test_support::ScopedWorkingFolder here(dir_);
  ASSERT_TRUE(here.ok());
  RegKey key;
  ASSERT_EQ(CreateRegKey(kDebugKey, key), 0);
  ASSERT_EQ(SetRegDword(key, "FileAccess", 1), 0);
  const std::string marked = dir_ + "/marked.ppd";
  Put(dir_, "/marked.ppd", "kept");
  ASSERT_EQ(::chmod(marked.c_str(), 0444), 0);
  FileAccessHandle handle = FileAccessOpen(marked);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(std::fwrite("lost", 1, 4, handle), 0u);  // no write through a read-only handle
  char text[5] = {};
  EXPECT_EQ(FileAccessRead(4, text, handle), 4);
  EXPECT_STREQ(text, "kept");
  FileAccessClose(handle);
  const std::string log = Read(dir_ + "/FileAccess.Log");
  EXPECT_NE(log.find(marked + "("), std::string::npos);
  EXPECT_NE(log.find(")\r\nOpen Read Only 1\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("Open Read Write"), std::string::npos) << log;
  EXPECT_EQ(Read(marked), "kept");
  ASSERT_EQ(::chmod(marked.c_str(), 0644), 0);
}

TEST_F(ServicesTest, EmptyingAFolderKeepsLinkTargetsAndDotFolders) {
  const test_support::TempFolder outsideFolder("korvane-outside");
  ASSERT_TRUE(outsideFolder.ok());
  const std::string& outside = outsideFolder.path();
  Put(outside, "/keep", "mine");
  const std::string spool = dir_ + "/SpoolDir";
  Put(spool, "/job.prn", "x");
  Put(spool, "/sub/deeper/page", "x");
  Put(spool, "/.hidden/stays", "x");
  ASSERT_EQ(::symlink(outside.c_str(), (spool + "/link").c_str()), 0);
  ASSERT_EQ(::symlink((outside + "/keep").c_str(), (spool + "/filelink").c_str()), 0);

  EXPECT_EQ(EmptyFolder(spool, true), 0);
  EXPECT_TRUE(platform::IsDirectory(spool));
  EXPECT_EQ(Read(outside + "/keep"), "mine");
  EXPECT_FALSE(platform::IsLink(spool + "/link"));
  EXPECT_FALSE(platform::FileExists(spool + "/job.prn"));
  EXPECT_FALSE(platform::IsDirectory(spool + "/sub"));
  EXPECT_TRUE(platform::FileExists(spool + "/.hidden/stays"));

  EXPECT_EQ(EmptyFolder(dir_ + "/nowhere", false), kDeleteFailed);
  EXPECT_EQ(EmptyFolder(spool + "/.hidden", false), 0);
  EXPECT_FALSE(platform::IsDirectory(spool + "/.hidden"));
}

}  // namespace
}  // namespace korvane
