// The frame's file and folder services: the logged file access of the PPD reader, deletion,
// whole-file reads, path pieces and the paper-size table.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "frame/services/memory.h"

namespace korvane {

class CResourceFolder;

inline constexpr int32_t kDeleteFailed = -11014;

// While the DWORD "FileAccess" under this key is non-zero, opens and closes are appended to
// "FileAccess.Log" in the current folder. The switch is read again at every open and close.
inline constexpr std::string_view kDebugKey = "Software\\VANTO\\Korvane\\Debug";

using FileAccessHandle = std::FILE*;
// Read and write access, or read only when the file is read-only or cannot be opened for
// writing; null when it cannot be opened at all.
FileAccessHandle FileAccessOpen(const std::string& path);
// Bytes read, 0 at the end, -1 when count is not positive, the handle is null or the read fails.
int32_t FileAccessRead(int32_t count, void* buffer, FileAccessHandle handle);
// method: SEEK_SET, SEEK_CUR or SEEK_END; high is the upper half of a 64-bit distance (may be null).
int32_t FileAccessSeek(FileAccessHandle handle, int32_t distance, int32_t* high, int method);
void FileAccessClose(FileAccessHandle handle);
// The next line by the rules of CResourceFolder::ReadLine.
char* FileAccessReadLine(FileAccessHandle handle, char* buffer, int32_t size);
void AppendToLog(const std::string& path, std::string_view text);

// 0, or kDeleteFailed.
int32_t DeleteOneFile(const std::string& path);
// Deletes every file below the folder and every subfolder not beginning with "."; removes the
// folder itself unless keep. A link is removed, never followed. 0, or kDeleteFailed.
int32_t EmptyFolder(const std::string& path, bool keep);
// The whole file, zero-terminated; empty when it cannot be read.
MemBlock ReadTextFile(const std::string& path);

// Drive and folder of the host's executable, without a trailing separator.
std::string HostProgramFolder();
// The path's folder part with its trailing separator.
std::string ParentPath(std::string_view path);
// Any out may be null.
void SplitPath(std::string_view path, std::string* drive, std::string* folder, std::string* name,
               std::string* extension);

// Entry k (from 1) of the big-endian paper-size table in points: 0, or -1 when k is outside
// 1 to N - 2 or the table is missing.
int32_t GetPaperSize(const CResourceFolder& folder, int32_t& width, int32_t& height, int16_t k);

}  // namespace korvane
