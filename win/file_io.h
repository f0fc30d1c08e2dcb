#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pemrix::win {

// The whole file, opened for reading while nobody may write it. Empty when
// it cannot be opened so or is empty; a read that stops early gives what was
// read.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path);

// The full path that Windows makes of `path` before it opens it (".." and
// "." parts resolved, trailing dots and spaces trimmed, devices named as
// such), or "" when it makes none.
std::string FullPath(const std::string& path);

// Writes `data` as the whole file at `path` (no sharing while open; one
// write, or pieces of 64 KiB for a larger content). True only when all of it
// succeeded.
//
// A file that exists is replaced in one step: the bytes go to a new file in
// the same folder first, which then takes its place. On any failure the file
// that was at `path` stays as it was and the new file is removed, so a file
// held open elsewhere is left alone and a write cut short loses nothing.
//
// A file that does not exist yet is written under its final name. A failed
// write removes it again. A process killed during the write leaves it short;
// installing again replaces it whole.
//
// A file is replaced wherever it could be written new: the temporary file
// and the rename take paths of any length.
//
// What the write needs of memory is allocated before any file is made: when
// that fails (std::bad_alloc), no file has been made or changed.
//
// On false, GetLastError() gives Windows' reason, never 0: the error of the
// step that failed, ERROR_DISK_FULL for a write that took fewer bytes than
// it was given, ERROR_WRITE_FAULT for one that failed without a reason.
bool WriteWholeFile(const std::string& path, std::span<const std::uint8_t> data);

// A write that WriteWholeFile makes into its open file: `file` is its
// HANDLE. True when the call succeeded; `written` receives the count written.
using FileWriteFunction = bool (*)(void* file, const std::uint8_t* data, std::uint32_t size,
                                   std::uint32_t& written);

// Windows' WriteFile. The write that WriteWholeFile uses unless replaced.
bool WriteToFile(void* file, const std::uint8_t* data, std::uint32_t size, std::uint32_t& written);

// Makes WriteWholeFile use `write` and returns the function used before, so
// that a test can make a write fail part-way through.
FileWriteFunction ReplaceFileWriteFunction(FileWriteFunction write);

}  // namespace pemrix::win
