/*
 * Exercises the file layer on real files in a temporary folder made anew for each test. The cases
 * cover path separators, emptying a folder, unique temporary names and a scratch file written out
 * of order. Each test relies on SetUp having confirmed that the folder exists.
 */
#include "platform/file.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <vector>

#include "support/temp_folder.h"

namespace korvane::platform {
namespace {

class TempDir : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.ok()); }
  test_support::TempFolder folder_{"korvane-file"};
  // This refers into folder_, so it must be declared after it.
  const std::string& dir_ = folder_.path();
};

TEST_F(TempDir, BackslashPathsReachTheFile) {
  ASSERT_TRUE(MakeDirectories(dir_ + "\\cROMs\\sub"));
  const std::vector<uint8_t> data{0x1b, 0x0d, 0x0a, 0x1a, 0x00, 0xff};  // bytes a text mode would damage
  ASSERT_TRUE(WriteFileAtomically(dir_ + "\\cROMs\\sub\\table", data));
  EXPECT_EQ(ReadWholeFile(dir_ + "/cROMs/sub/table"), data);
  EXPECT_FALSE(ReadWholeFile(dir_ + "/missing").has_value());
}

TEST_F(TempDir, EmptyingAFolderDoesNotFollowLinksOut) {
  const test_support::TempFolder outside("korvane-outside");
  ASSERT_TRUE(outside.ok());
  const std::string keep = JoinPath(outside.path(), "keep");
  ASSERT_TRUE(WriteFileAtomically(keep, std::vector<uint8_t>{1}));
  // The link sits inside the folder to be emptied and points at the folder holding keep; a delete
  // that followed it would remove keep as well.
  ASSERT_EQ(::symlink(outside.path().c_str(), JoinPath(dir_, "link").c_str()), 0);
  ASSERT_TRUE(MakeDirectory(JoinPath(dir_, "inner")));
  ASSERT_TRUE(WriteFileAtomically(JoinPath(dir_, "inner/x"), std::vector<uint8_t>{2}));

  EXPECT_TRUE(EmptyDirectory(dir_));
  EXPECT_TRUE(ListDirectory(dir_).empty());
  EXPECT_TRUE(FileExists(keep));
}

TEST_F(TempDir, TempFilesAreNewAndCarryThePrefix) {
  auto a = MakeTempFile(dir_, "KTF");
  auto b = MakeTempFile(dir_, "KTF");
  // Both names must exist before they are compared, as the next lines dereference them.
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
  EXPECT_NE(a->find("/KTF"), std::string::npos);
  EXPECT_TRUE(FileExists(*a));
}

TEST_F(TempDir, ScratchFileIsNewOpenAndWritable) {
  std::string pathA, pathB;
  auto a = File::CreateTemp(dir_, "KTF", pathA);
  auto b = File::CreateTemp(dir_, "KTF", pathB);
  ASSERT_TRUE(a && b);
  EXPECT_NE(pathA, pathB);
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(pathA.rfind(JoinPath(dir_, "KTF"), 0), 0u) << pathA;
  EXPECT_EQ(a->Size(), 0);
  // Out of order, as the line store uses it: the far end first, then the start.
  const std::vector<uint8_t> tail{'E', 'O', 'F'}, head{1, 2};
  // Writing at offset 10 of an empty file leaves a gap that reads as zeros: 10 bytes plus the 3 of
  // the tail make the 13 read back below, with the head over the first two.
  ASSERT_TRUE(a->Seek(10) && a->Write(tail));
  ASSERT_TRUE(a->Seek(0) && a->Write(head));
  std::vector<uint8_t> back(13);
  ASSERT_TRUE(a->Seek(0));
  ASSERT_EQ(a->Read(back), 13);
  EXPECT_EQ(back, (std::vector<uint8_t>{1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 'E', 'O', 'F'}));
  EXPECT_FALSE(File::CreateTemp(JoinPath(dir_, "missing"), "KTF", pathB));
}

}  // namespace
}  // namespace korvane::platform
