/*
 * Thin ANSI wrappers over GetFileAttributesA and DeleteFileA; a path whose attributes cannot be
 * read counts as no file.
 */
#include "win/file_system.h"

#include <windows.h>

namespace pemrix::win {

bool FileExists(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool RemoveFile(const std::string& path) { return DeleteFileA(path.c_str()) != FALSE; }

}  // namespace pemrix::win
