// The printer's data files. A file is named by an index into ResourcePathTable and, for the
// numbered families, a number written into the digits of its name. Reads look in the common
// folder first, so a copy placed there overrides the printer's own file.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "frame/services/memory.h"

namespace korvane {

enum class ResourceTreatment : uint8_t { kNotRead, kNumbered, kPlain };

struct ResourcePath {
  const char* relative;
  ResourceTreatment treatment;
};

inline constexpr int kResourcePathCount = 34;
extern const std::array<ResourcePath, kResourcePathCount> ResourcePathTable;

// The indexes that the module reads.
enum ResourceIndex : int32_t {
  kResRoot = 0,
  kResStringTable = 2,
  kResWeaveFile = 3,
  kResDeviceCaps = 4,
  kResMediaInfo = 6,
  kResOptionInfo = 7,
  kResPaperSize = 8,
  kResDataBlocks = 11,
  kResIcc = 13,
  kResIccUser = 14,
  kResDataBlocksRgb = 24,
  kResOptionInfoMat = 26,
  kResPpdFile = 27,
  kResOptionInfoEdited = 28,
  kResOptionInfoMatEdited = 29,
  kResLut = 30,
  kResOddEven = 32,
};

class CResourceFolder {
 public:
  virtual ~CResourceFolder() = default;

  // Roots are plain prefixes: each ends with a separator. All four must be strings.
  int32_t SetRoots(const char* inPtr, const char* inTempPtr, const char* vpThString, const char* inCommonPtr);
  int32_t FreeRoots();

  // Root (common or printer) followed by the table's path; nothing when a root is unset or the
  // index lies outside the table.
  std::optional<std::string> MakeResourcePath(int32_t inFolderIndex, bool common) const;
  std::optional<std::string> MakeResourceFilePath(int32_t inFolderIndex, bool common,
                                                  std::string_view name) const;
  std::optional<std::string> MakeNumberedPath(int32_t inFolderIndex, bool common, int32_t number) const;

  // The whole file, zero-terminated (size() excludes the zero); empty when neither folder has it.
  MemBlock ReadResourceFile(int32_t inFolderIndex, int32_t number) const;
  // The file at path with number written into it when non-zero; "File Open Error" on standard error
  // when it does not open.
  static MemBlock ReadNumberedFile(std::string path, int32_t number);
  // String n (from 1) of string table `table`: 0 with the text in out, or -1. Out is untouched when
  // n is below 1 or the table is missing; a missing string leaves it empty.
  int32_t ReadQuotedString(std::string& out, int32_t table, int32_t n) const;

  // The standard file calls, binary unless the mode says otherwise.
  static std::FILE* Open(const std::string& path, const char* mode);
  static int32_t Close(std::FILE* file);
  static size_t Read(void* buffer, size_t size, size_t count, std::FILE* file);
  static size_t Write(const void* data, size_t size, size_t count, std::FILE* file);
  static int32_t Seek(std::FILE* file, int64_t offset, int origin);
  static int32_t Remove(const std::string& path);
  static int64_t FileSize(std::FILE* file);
  // The next line without its line end, by the rules of the PPD and table readers; null at the end.
  static char* ReadLine(std::FILE* file, char* buffer, int32_t size);

  const std::string* PrinterRoot() const { return mPrinter ? &*mPrinter : nullptr; }
  const std::string* CommonRoot() const { return mCommon ? &*mCommon : nullptr; }

 private:
  std::optional<std::string> mPrinter;  // inPtr
  std::optional<std::string> mTemp;     // inTempPtr, kept only
  std::optional<std::string> mVpTh;     // kept only
  std::optional<std::string> mCommon;   // inCommonPtr
};

// Writes number into the digits that stand before the path's last four characters (its extension),
// right-aligned against it.
void WriteNumberIntoPath(std::string& path, int32_t number);

// Scans the quoted strings of a string table: strings are numbered from 1 in file order, a doubled
// quote inside a string stands for one quote. 0 with string n in out, -1 when it is missing (out
// then holds what the scan of the missing string had read: usually nothing).
int32_t FindQuotedString(std::string_view table, int32_t n, std::string& out);

}  // namespace korvane
