/*
 * Builds the paths of resource files from root folders and a fixed table, and reads those files
 * whole, by line or by quoted string. SetRoots must come first, as MakeResourcePath names nothing
 * without the printer and common roots. ReadResourceFile takes a table index, tries the common
 * folder and then the printer folder, and writes a number into the name where the table asks for
 * it. ReadQuotedString builds on it to fetch one message out of a string table.
 */
#include "frame/services/resource_folder.h"

#include <cstring>

#include "platform/file.h"

namespace korvane {

namespace {
using T = ResourceTreatment;
}  // namespace

// The position of a row is the folder index that callers pass, so rows must not be moved or
// removed. The treatment tells ReadResourceFile whether to use the name as it stands, write a
// number into it or skip it.
const std::array<ResourcePath, kResourcePathCount> ResourcePathTable = {{
    {"", T::kNotRead},
    {"", T::kNotRead},
    {"STR\\STR00000.bin", T::kNumbered},
    {"PREC\\0000.BIN", T::kNumbered},
    {"cROMs\\cROMs", T::kPlain},
    {"cROMs\\Init.ps", T::kPlain},
    {"cROMs\\MediaInfo", T::kPlain},
    {"cROMs\\OptionInfo", T::kPlain},
    {"cROMs\\Paper_Size", T::kPlain},
    {"cROMs\\startup.ps", T::kPlain},
    {"cROMs\\DEMO.bin", T::kPlain},
    {"VpTh\\", T::kNumbered},
    {"Color\\cal\\cal00001.bin", T::kNumbered},
    {"Color\\icc\\", T::kNotRead},
    {"Color\\icc_\\", T::kNotRead},
    {"Color\\sheet\\", T::kNotRead},
    {"Color\\tmp\\", T::kNotRead},
    {"Media\\Paper_SN", T::kPlain},
    {"Media\\Thick\\", T::kNotRead},
    {"Media\\Card\\", T::kNotRead},
    {"Color\\PaperConfig\\", T::kNotRead},
    {"PREC\\8Color\\0000.BIN", T::kNumbered},
    {"PREC\\4Color\\0000.BIN", T::kNumbered},
    {"cROMs\\MI_Table", T::kPlain},
    {"VpTh2\\", T::kNumbered},
    {"cROMs\\MediaInfoMat", T::kPlain},
    {"cROMs\\OptionInfoMat", T::kPlain},
    {"cROMs\\PPDFile", T::kNotRead},
    {"cROMs\\OptionInfo_", T::kPlain},
    {"cROMs\\OptionInfoMat_", T::kPlain},
    {"Color\\lut\\", T::kNotRead},
    {"Color\\cal\\", T::kNotRead},
    {"cROMs\\KTR", T::kPlain},
    {"V+Th\\", T::kNumbered},
}};

// Overwrites the characters just before the extension, so the path keeps its length: 21000 turns
// "STR00000.bin" into "STR21000.bin", and 7 turns it into "STR00007.bin".
void WriteNumberIntoPath(std::string& path, int32_t number) {
  const std::string digits = std::to_string(number);
  // The digits end where the extension (its dot and three letters) begins.
  if (path.size() < 4) return;
  const size_t end = path.size() - 4;
  const size_t n = std::min(digits.size(), end);
  path.replace(end - n, n, digits.substr(digits.size() - n));
}

int32_t CResourceFolder::SetRoots(const char* inPtr, const char* inTempPtr, const char* vpThString,
                                  const char* inCommonPtr) {
  // A null pointer becomes an unset root, which differs from an empty one: MakeResourcePath
  // refuses the first and accepts the second.
  auto copy = [](const char* text) { return text ? std::optional<std::string>(text) : std::nullopt; };
  mPrinter = copy(inPtr);
  mTemp = copy(inTempPtr);
  mVpTh = copy(vpThString);
  mCommon = copy(inCommonPtr);
  return 0;
}

int32_t CResourceFolder::FreeRoots() {
  mPrinter.reset();
  mTemp.reset();
  mVpTh.reset();
  mCommon.reset();
  return 0;
}

std::optional<std::string> CResourceFolder::MakeResourcePath(int32_t inFolderIndex, bool common) const {
  // Both roots must be set even though one is used, and the index is checked here for the callers
  // that go on to read the table.
  if (!mPrinter || !mCommon || inFolderIndex < 0 || inFolderIndex >= kResourcePathCount) return std::nullopt;
  // The parts are joined as they are, so a root must end with its own separator.
  return (common ? *mCommon : *mPrinter) + ResourcePathTable[static_cast<size_t>(inFolderIndex)].relative;
}

std::optional<std::string> CResourceFolder::MakeResourceFilePath(int32_t inFolderIndex, bool common,
                                                                 std::string_view name) const {
  auto path = MakeResourcePath(inFolderIndex, common);
  if (path) path->append(name);
  return path;
}

std::optional<std::string> CResourceFolder::MakeNumberedPath(int32_t inFolderIndex, bool common,
                                                             int32_t number) const {
  auto path = MakeResourcePath(inFolderIndex, common);
  if (path) WriteNumberIntoPath(*path, number);
  return path;
}

namespace {

MemBlock ReadWhole(const std::string& path) {
  auto bytes = platform::ReadWholeFile(path);
  if (!bytes) return {};
  // The block is one byte longer than the file, so an empty file still asks for memory; the size
  // recorded below is that of the file alone.
  auto* block = static_cast<uint8_t*>(MemAlloc(bytes->size() + 1, true));
  if (!block) return {};
  // An empty vector may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!bytes->empty()) std::memcpy(block, bytes->data(), bytes->size());
  return MemBlock(block, bytes->size());
}

}  // namespace

MemBlock CResourceFolder::ReadResourceFile(int32_t inFolderIndex, int32_t number) const {
  // The common folder comes first, so a file there hides the printer folder's file of the same
  // name.
  for (const bool common : {true, false}) {
    auto path = MakeResourcePath(inFolderIndex, common);
    if (!path) return {};
    // The lookup stays in bounds because MakeResourcePath gave no path for an index out of range.
    const ResourceTreatment treatment = ResourcePathTable[static_cast<size_t>(inFolderIndex)].treatment;
    if (treatment == ResourceTreatment::kNotRead || inFolderIndex < 2) continue;
    if (treatment == ResourceTreatment::kNumbered) WriteNumberIntoPath(*path, number);
    // A folder path names no file; reading it would only find the folder.
    if (platform::IsDirectory(*path)) continue;
    if (MemBlock block = ReadWhole(*path)) return block;
  }
  return {};
}

MemBlock CResourceFolder::ReadNumberedFile(std::string path, int32_t number) {
  // Number 0 means the path is used as given.
  if (number != 0) WriteNumberIntoPath(path, number);
  MemBlock block = platform::IsDirectory(path) ? MemBlock() : ReadWhole(path);
  if (!block) std::fprintf(stderr, "File Open Error:%s\n", path.c_str());
  return block;
}

// Counts strings from 1. In a table holding "a" "b""c", string 2 comes out as b"c: the doubled
// quote adds one quote and reading goes on. Two strings therefore need something between them, or
// they would be read as one.
int32_t FindQuotedString(std::string_view table, int32_t n, std::string& out) {
  if (n < 1) return -1;
  // Each string scanned empties out first, so a string that turns out missing leaves out empty, or
  // holding the segments read before its quote went unclosed.
  size_t at = 0;
  for (int32_t i = 0; i < n; ++i) {
    out.clear();
    const size_t open = table.find('"', at);
    if (open == std::string_view::npos) return -1;
    size_t from = open + 1;
    for (;;) {
      const size_t close = table.find('"', from);
      if (close == std::string_view::npos) return -1;
      out.append(table.substr(from, close - from));
      // The next string is searched for behind this closing quote, which would otherwise be taken
      // for an opening one.
      at = close + 1;
      // A doubled quote is one quote, and the second opens the string's next segment.
      if (close + 1 < table.size() && table[close + 1] == '"') {
        out += '"';
        from = close + 2;
        continue;
      }
      break;
    }
  }
  return 0;
}

int32_t CResourceFolder::ReadQuotedString(std::string& out, int32_t table, int32_t n) const {
  if (n < 1) return -1;
  const MemBlock file = ReadResourceFile(kResStringTable, table);
  if (!file) return -1;
  // The view points into file, which lives until the return; the string itself is copied into out.
  return FindQuotedString(std::string_view(file.text(), file.size()), n, out);
}

// A failed open gives null, which the wrappers below accept: they answer as for a failed call and
// do not pass it to the C library.
std::FILE* CResourceFolder::Open(const std::string& path, const char* mode) {
  return std::fopen(platform::NativePath(path).c_str(), mode);
}

int32_t CResourceFolder::Close(std::FILE* file) {
  return file ? std::fclose(file) : EOF;
}

size_t CResourceFolder::Read(void* buffer, size_t size, size_t count, std::FILE* file) {
  return file ? std::fread(buffer, size, count, file) : 0;
}

size_t CResourceFolder::Write(const void* data, size_t size, size_t count, std::FILE* file) {
  return file ? std::fwrite(data, size, count, file) : 0;
}

int32_t CResourceFolder::Seek(std::FILE* file, int64_t offset, int origin) {
  return file ? std::fseek(file, static_cast<long>(offset), origin) : -1;
}

int32_t CResourceFolder::Remove(const std::string& path) {
  return std::remove(platform::NativePath(path).c_str());
}

// Measures by seeking to the end, then puts the position back so that the caller can go on reading
// where it was.
int64_t CResourceFolder::FileSize(std::FILE* file) {
  if (!file) return -1;
  const long here = std::ftell(file);
  if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
  const long size = std::ftell(file);
  std::fseek(file, here, SEEK_SET);
  return size;
}

// Reads a line and drops its ending. For "a\r\n" it stores 'a' and '\r', takes the '\n' as the
// second half of the ending, and puts the closing zero over the '\r', which leaves "a".
char* CResourceFolder::ReadLine(std::FILE* file, char* buffer, int32_t size) {
  if (!file || size <= 1) return nullptr;
  int32_t stored = 0;
  while (stored < size - 1) {
    const int c = std::fgetc(file);
    if (c == EOF) break;
    buffer[stored++] = static_cast<char>(c);
    if (c == '\r' || c == '\n') break;
  }
  if (stored == 0) return nullptr;
  const int next = std::fgetc(file);
  if (next == EOF) {
    // A last line without its line feed is not returned.
    if (buffer[stored - 1] != '\n') return nullptr;
  } else if (next != '\n') {
    // The character belongs to the next line, so it goes back to the stream.
    std::ungetc(next, file);
  }
  buffer[stored - 1] = '\0';
  return buffer;
}

}  // namespace korvane
