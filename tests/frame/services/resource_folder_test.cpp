#include "frame/services/resource_folder.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "frame/services/file_services.h"
#include "frame/services/memory.h"
#include "services_fixture.h"

namespace korvane {
namespace {

using testing::ServicesTest;

TEST_F(ServicesTest, CommonFolderOverridesThePrinterFolder) {
  Put(printer_, "cROMs\\MediaInfo", "printer");
  Put(common_, "cROMs\\MediaInfo", "common");
  MemBlock block = folder_.ReadResourceFile(kResMediaInfo, 0);
  ASSERT_TRUE(block);
  EXPECT_STREQ(block.text(), "common");
  std::remove((common_ + "cROMs/MediaInfo").c_str());
  block = folder_.ReadResourceFile(kResMediaInfo, 0);
  ASSERT_TRUE(block);
  EXPECT_STREQ(block.text(), "printer");
  EXPECT_EQ(block.size(), 7u);
}

TEST_F(ServicesTest, NumbersAreWrittenBeforeTheExtension) {
  Put(printer_, "PREC\\0012.BIN", "weave 12");
  Put(printer_, "STR\\STR06011.bin", "\"table\"");
  Put(printer_, "cROMs\\PPDFile", "ppd");
  EXPECT_STREQ(folder_.ReadResourceFile(kResWeaveFile, 12).text(), "weave 12");
  EXPECT_STREQ(folder_.ReadResourceFile(kResStringTable, 6011).text(), "\"table\"");
  // The PPD and the profile folder are opened by their own readers, never read whole here.
  EXPECT_FALSE(folder_.ReadResourceFile(kResPpdFile, 0));
  EXPECT_FALSE(folder_.ReadResourceFile(kResIcc, 5));
  EXPECT_FALSE(folder_.ReadResourceFile(34, 0));
  EXPECT_EQ(folder_.MakeNumberedPath(kResStringTable, true, 5000), common_ + "STR\\STR05000.bin");
}

TEST_F(ServicesTest, AZeroLengthFileIsOneTerminatingZero) {
  Put(printer_, "cROMs\\KTR", "");
  const MemBlock block = folder_.ReadResourceFile(kResOddEven, 0);
  ASSERT_TRUE(block);
  EXPECT_EQ(block.size(), 0u);
  EXPECT_EQ(block.data()[0], 0);
}

TEST_F(ServicesTest, WithoutRootsNothingIsFound) {
  CResourceFolder empty;
  EXPECT_FALSE(empty.MakeResourcePath(kResMediaInfo, false));
  EXPECT_FALSE(empty.ReadResourceFile(kResMediaInfo, 0));
  std::string out = "kept";
  EXPECT_EQ(empty.ReadQuotedString(out, 5000, 1), -1);
  EXPECT_EQ(out, "kept");
}

TEST_F(ServicesTest, QuotedStringsJoinDoubledQuotes) {
  Put(printer_, "STR\\STR05000.bin", "1,\"A\"\"B\"\r\n2,\"C\"\r\n");
  std::string out = "untouched";
  EXPECT_EQ(folder_.ReadQuotedString(out, 5000, 1), 0);
  EXPECT_EQ(out, "A\"B");
  EXPECT_EQ(folder_.ReadQuotedString(out, 5000, 2), 0);
  EXPECT_EQ(out, "C");
  out = "untouched";
  EXPECT_EQ(folder_.ReadQuotedString(out, 5000, 0), -1);
  EXPECT_EQ(folder_.ReadQuotedString(out, 5999, 1), -1);
  EXPECT_EQ(out, "untouched");
  EXPECT_EQ(folder_.ReadQuotedString(out, 5000, 3), -1);
  EXPECT_EQ(out, "");

  Put(printer_, "STR\\STR05001.bin", "\"one\" \"A\"\"unclosed");
  EXPECT_EQ(folder_.ReadQuotedString(out, 5001, 1), 0);
  EXPECT_EQ(folder_.ReadQuotedString(out, 5001, 2), -1);
  EXPECT_EQ(out, "A\"");  // the segments before the unclosed one
  EXPECT_EQ(folder_.ReadQuotedString(out, 5001, 3), -1);
}

// Each case: the file's bytes, the buffer size and the lines given before the reader answers null.
struct LineCase {
  std::string bytes;
  int32_t size;
  std::vector<std::string> lines;
};

TEST_F(ServicesTest, LinesEndAtCrLfOrEitherAlone) {
  const LineCase cases[] = {
      {"ab\r\ncd", 64, {"ab"}},          // a last line without its line end is not returned
      {"ab\n\ncd\n", 64, {"ab", "cd"}},  // the LF after an LF-ended line is its pair's second byte
      {"ab\r\n\r\ncd\r\n", 64, {"ab", "", "cd"}},
      {"ab\rcd\r", 64, {"ab"}},           // a lone CR at the very end is not a line feed
      {"abcdefgh\n", 5, {"abc", "efg"}},  // pieces of size - 2: one character lost at each cut
  };
  for (const LineCase& c : cases) {
    Put(dir_, "/lines", c.bytes);
    // The resource folder's reader and the logged file access must agree.
    for (const bool logged : {false, true}) {
      std::FILE* file = std::fopen((dir_ + "/lines").c_str(), "rb");
      ASSERT_NE(file, nullptr);
      std::vector<std::string> got;
      char buffer[64];
      while (const char* line = logged ? FileAccessReadLine(file, buffer, c.size)
                                       : CResourceFolder::ReadLine(file, buffer, c.size)) {
        got.push_back(line);
      }
      std::fclose(file);
      EXPECT_EQ(got, c.lines) << ::testing::PrintToString(c.bytes) << (logged ? " (file access)" : "");
    }
  }
}

}  // namespace
}  // namespace korvane
