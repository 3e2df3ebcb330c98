// Preview jobs: each page becomes one raw 24-bit RGB file, and a big-endian index of all pages
// written so far is rewritten after every page, so the folder always holds a consistent set.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace korvane {

class CResourceFolder;
struct UIGroup;

// What the index records of a page, from its EngineRecord.
struct PreviewPageInfo {
  int32_t pixelWidth = 0;
  int32_t pixelHeight = 0;
  int32_t marginLeft = 0;
  int32_t marginTop = 0;
  float mediaWidth = 0;   // points
  float mediaHeight = 0;  // points
};

inline constexpr int kPreviewRecordSize = 72;
inline constexpr int64_t kPreviewTrimLimit = 1000000;

class CPreviewWriter {
 public:
  // programFolder: where PreviewDir\1 lies, the host's program folder unless a test says otherwise.
  CPreviewWriter(const CResourceFolder& folder, const UIGroup* ppdTable, std::string programFolder);
  CPreviewWriter(const CResourceFolder& folder, const UIGroup* ppdTable);
  virtual ~CPreviewWriter();
  CPreviewWriter(const CPreviewWriter&) = delete;
  CPreviewWriter& operator=(const CPreviewWriter&) = delete;

  // Creates the job folder (its last level) and the page file: 0, or -1.
  int32_t OpenPage(int32_t previewId, int32_t page);
  // kind 'G' gray (stride bytes a row), 'R' RGB pixels of 4 bytes, anything else CMYK of 4 bytes.
  // The bytes written, or -1 when the page file is missing or took fewer.
  int32_t WriteBand(const uint8_t* data, char kind, int32_t width, int32_t stride, int32_t lines);
  // 1 when no page file is open, else 0.
  int32_t ClosePage();
  // Cuts the page file to imageBytes: -1 when that is above the limit (left as written), else 0.
  int32_t TrimPage(int64_t imageBytes);
  void AddPageEntry(const PreviewPageInfo& page, int32_t pageNumber);
  // 0, or -1 when the index cannot be written.
  int32_t WriteIndex();

  const std::string& JobFolder() const { return mJobFolder; }
  const std::string& PagePath() const { return mPagePath; }
  int32_t PagesClosed() const { return mPagesClosed; }

 private:
  std::string PaperName(int32_t width, int32_t height) const;

  const CResourceFolder& mFolder;
  const UIGroup* mPpdTable;
  std::string mProgramFolder;
  std::FILE* mPage = nullptr;
  int32_t mPagesClosed = 0;
  std::vector<uint8_t> mEntries;
  std::vector<uint8_t> mBand;
  std::string mJobFolder;
  std::string mPagePath;
  std::vector<uint8_t> mCmykTable;  // [a][b] = (255 - a) * (255 - b) / 255
};

}  // namespace korvane
