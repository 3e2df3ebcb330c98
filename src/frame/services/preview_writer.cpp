/*
 * Writes each preview page as a raw file of three-byte RGB pixels and then an index that describes
 * the pages. OpenPage sets the job folder and page path that the later calls rely on, WriteBand
 * converts and appends bands to the open file, and ClosePage counts the page. TrimPage then brings
 * the finished file to its exact length, while AddPageEntry keeps a fixed-size record per page in
 * memory. WriteIndex comes last, because it joins the count of closed pages with those records and
 * writes into the folder of the latest OpenPage.
 */
#include "frame/services/preview_writer.h"

#include <cmath>
#include <cstring>

#include "base/byte_writer.h"
#include "frame/services/file_services.h"
#include "frame/services/resource_folder.h"
#include "frame/ui/ppd_reader.h"
#include "platform/file.h"

namespace korvane {

CPreviewWriter::CPreviewWriter(const CResourceFolder& folder, const UIGroup* ppdTable,
                               std::string programFolder)
    : mFolder(folder), mPpdTable(ppdTable), mProgramFolder(std::move(programFolder)), mCmykTable(256 * 256) {
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      // Row a is the ink and column b the black: ink 55 with black 155 gives 200 * 100 / 255 = 78,
      // and full ink or full black gives 0.
      mCmykTable[static_cast<size_t>(a) * 256 + static_cast<size_t>(b)] =
          static_cast<uint8_t>((255 - a) * (255 - b) / 255);
    }
  }
}

CPreviewWriter::CPreviewWriter(const CResourceFolder& folder, const UIGroup* ppdTable)
    : CPreviewWriter(folder, ppdTable, HostProgramFolder()) {}

CPreviewWriter::~CPreviewWriter() {
  // A page still open here is closed without being counted in mPagesClosed.
  if (mPage) std::fclose(mPage);
}

int32_t CPreviewWriter::OpenPage(int32_t previewId, int32_t page) {
  if (mPage) {
    std::fclose(mPage);
    mPage = nullptr;
  }
  // Paths are built whole, not in fixed buffers: a deep program folder must still work.
  mJobFolder = mProgramFolder + "\\" + "PreviewDir\\" + "1" + "\\" + std::to_string(previewId);
  // The result is not looked at, since the folder normally exists from the second page on; a
  // folder that could not be made shows up when fopen fails.
  platform::MakeDirectory(mJobFolder);  // only the job's own level; PreviewDir\1 must exist
  char number[16];
  std::snprintf(number, sizeof number, "%04d", static_cast<int>(page));
  mPagePath = mJobFolder + "\\" + number + ".RAW";
  mPage = std::fopen(platform::NativePath(mPagePath).c_str(), "wb");
  if (!mPage) return -1;
  // Each band goes out in one write of its own, so a device that refuses it is seen at that band,
  // not lost in a buffer that only fails when the page is closed.
  std::setvbuf(mPage, nullptr, _IONBF, 0);
  return 0;
}

// Answers the bytes written, 0 for an empty band and -1 when no page is open or the write falls
// short. Only kind 'G' uses stride; the other kinds are read as tightly packed four-byte pixels.
int32_t CPreviewWriter::WriteBand(const uint8_t* data, char kind, int32_t width, int32_t stride,
                                  int32_t lines) {
  if (!data || width <= 0 || lines <= 0) return 0;
  const size_t w = static_cast<size_t>(width);
  const size_t rows = static_cast<size_t>(lines);
  mBand.assign(w * rows * 3 + 4, 0);
  uint8_t* out = mBand.data();
  if (kind == 'G') {
    // Padding at the end of a row is skipped, and a stride below width counts as width.
    const size_t rowBytes = static_cast<size_t>(std::max(stride, width));
    for (size_t y = 0; y < rows; ++y) {
      const uint8_t* row = data + y * rowBytes;
      for (size_t x = 0; x < w; ++x) {
        // Gray arrives as ink, so 0 becomes white 255.
        const uint8_t v = static_cast<uint8_t>(255 - row[x]);
        *out++ = v;
        *out++ = v;
        *out++ = v;
      }
    }
  } else if (kind == 'R') {
    for (size_t i = 0; i < w * rows; ++i) {
      // The first three bytes are written in reverse order and the fourth is dropped.
      const uint8_t* pixel = data + 4 * i;
      *out++ = pixel[2];
      *out++ = pixel[1];
      *out++ = pixel[0];
    }
  } else {
    for (size_t i = 0; i < w * rows; ++i) {
      const uint8_t* p = data + 4 * i;  // cyan, magenta, yellow, black
      // A shortcut for bare paper: the table would give 255 for each colour too.
      if ((p[0] | p[1] | p[2] | p[3]) == 0) {
        *out++ = 255;
        *out++ = 255;
        *out++ = 255;
        continue;
      }
      const size_t black = p[3];
      *out++ = mCmykTable[p[0] * 256u + black];
      *out++ = mCmykTable[p[1] * 256u + black];
      *out++ = mCmykTable[p[2] * 256u + black];
    }
  }
  // The four spare bytes at the end of mBand are not counted, so they never reach the file.
  const size_t bytes = w * rows * 3;
  if (!mPage || std::fwrite(mBand.data(), 1, bytes, mPage) != bytes) return -1;
  return static_cast<int32_t>(bytes);
}

int32_t CPreviewWriter::ClosePage() {
  if (!mPage) return 1;
  std::fclose(mPage);
  mPage = nullptr;
  ++mPagesClosed;
  return 0;
}

// Works on mPagePath, which stays set after ClosePage until the next OpenPage, so the trim belongs
// between the two. For imageBytes 3000, a file of 3600 bytes is cut and one of 2400 gains 600
// bytes of 255.
int32_t CPreviewWriter::TrimPage(int64_t imageBytes) {
  if (imageBytes > kPreviewTrimLimit) return -1;
  if (imageBytes < 0) return 0;
  const std::string native = platform::NativePath(mPagePath);
  auto bytes = platform::ReadWholeFile(native);
  if (!bytes || bytes->empty()) return 0;
  // A page whose bands fell short is filled out with paper.
  bytes->resize(static_cast<size_t>(imageBytes), 255);
  platform::WriteFileAtomically(native, *bytes);
  return 0;
}

std::string CPreviewWriter::PaperName(int32_t width, int32_t height) const {
  int32_t w = 0;
  int32_t h = 0;
  // Sizes are asked for from 1 until GetPaperSize fails, while the name is asked for with k - 1.
  // Either orientation matches.
  for (int16_t k = 1; GetPaperSize(mFolder, w, h, k) == 0; ++k) {
    if ((width == w && height == h) || (width == h && height == w)) {
      std::string name;
      GetPageSizeName(mPpdTable, k - 1, name);
      return name;
    }
  }
  return "Custom";
}

void CPreviewWriter::AddPageEntry(const PreviewPageInfo& page, int32_t pageNumber) {
  if (pageNumber < 1) return;
  // Numbers skipped on the way stay as zero records, and a number lower than an earlier one drops
  // the records after it.
  mEntries.resize(static_cast<size_t>(pageNumber) * kPreviewRecordSize, 0);
  ByteWriter record;
  record.BE32(0);
  // Multiplied in 64 bits so that large pages do not overflow a signed int; the field keeps the
  // low 32 bits.
  record.BE32(static_cast<uint32_t>(static_cast<int64_t>(page.pixelWidth) * page.pixelHeight * 3));
  record.BE32(static_cast<uint32_t>(page.pixelWidth));
  record.BE32(static_cast<uint32_t>(page.pixelHeight));
  record.BE32(static_cast<uint32_t>(page.marginLeft));
  record.BE32(static_cast<uint32_t>(page.marginLeft));
  record.BE32(static_cast<uint32_t>(page.marginTop));
  record.BE32(static_cast<uint32_t>(page.marginTop));
  // Points truncated toward zero, as the host's sizes are compared.
  const auto truncate = [](float v) {
    // Converting a NaN, an infinity or a value outside the int32_t range is undefined, so these
    // become 0; 841.89 becomes 841.
    return std::isfinite(v) && std::fabs(v) < 2e9f ? static_cast<int32_t>(v) : 0;
  };
  const int32_t w = truncate(page.mediaWidth);
  const int32_t h = truncate(page.mediaHeight);
  const std::string name = PaperName(w, h);
  // The name takes 32 bytes whatever its length: "A4" is stored as the length 2, two letters and
  // 29 zeros.
  const size_t n = std::min<size_t>(name.size(), 31);
  record.U8(static_cast<uint8_t>(n));
  record.Text(std::string_view(name).substr(0, n));
  record.Fill(0, 31 - n);
  record.BE32(static_cast<uint32_t>(w));
  record.BE32(static_cast<uint32_t>(h));
  // The copy takes kPreviewRecordSize bytes from the record, so that constant must change together
  // with the fields above.
  std::memcpy(mEntries.data() + (static_cast<size_t>(pageNumber) - 1) * kPreviewRecordSize,
              record.bytes().data(), kPreviewRecordSize);
}

int32_t CPreviewWriter::WriteIndex() {
  // A page is listed only when it was both closed and given a record, which also keeps the span
  // below inside mEntries.
  const size_t pages = std::min(static_cast<size_t>(mPagesClosed), mEntries.size() / kPreviewRecordSize);
  ByteWriter index;
  index.U8(1);
  // The total includes the 9 header bytes: the leading byte and two 32-bit numbers.
  index.BE32(static_cast<uint32_t>(9 + kPreviewRecordSize * pages));
  index.BE32(static_cast<uint32_t>(pages));
  index.Bytes(std::span<const uint8_t>(mEntries.data(), pages * kPreviewRecordSize));
  const std::string path = mJobFolder + "\\" + "PrevInfo.DAT";
  return platform::WriteFileAtomically(platform::NativePath(path), index.bytes()) ? 0 : -1;
}

}  // namespace korvane
