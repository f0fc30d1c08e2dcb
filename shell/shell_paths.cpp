#include "shell/shell_paths.h"

#include <windows.h>

#include "win/declared_functions.h"

namespace pemrix::shell {

namespace declared = win::declared;

namespace {

constexpr std::int32_t kBufferSize = 260;

// Decided by the last byte alone, even when it is the second byte of a
// two-byte character.
bool EndsInBackslash(const std::string& path) { return !path.empty() && path.back() == '\\'; }

// The CSIDL that a folder code asks SHGetSpecialFolderPathA for, or -1.
int FolderCsidl(std::int32_t code) {
    switch (code) {
        case 1: return 5;    // CSIDL_PERSONAL
        case 2: return 6;    // CSIDL_FAVORITES
        case 3: return 16;   // CSIDL_DESKTOPDIRECTORY
        case 4: return 20;   // CSIDL_FONTS
        case 5: return 11;   // CSIDL_STARTMENU
        case 6: return 2;    // CSIDL_PROGRAMS
        case 7: return 7;    // CSIDL_STARTUP
        case 8: return 26;   // CSIDL_APPDATA
        case 12: return 32;  // CSIDL_INTERNET_CACHE
        default: return -1;
    }
}

// A count of kBufferSize or more means the path did not fit and the buffer
// does not hold it.
bool FitsBuffer(std::int32_t count) { return count > 0 && count < kBufferSize; }

}  // namespace

std::string GetSpecialFolderPath(std::int32_t code) {
    std::string buffer(kBufferSize, ' ');
    if (code == 0) code = 3;
    // Whatever Windows leaves here on failure is its reason.
    SetLastError(ERROR_SUCCESS);

    bool ok = false;
    if (const int csidl = FolderCsidl(code); csidl >= 0) {
        ok = declared::SHGetSpecialFolderPathA(nullptr, buffer.data(), csidl, FALSE) != FALSE;
    } else if (code == 9) {
        ok = FitsBuffer(static_cast<std::int32_t>(declared::GetWindowsDirectoryA(buffer.data(), kBufferSize)));
    } else if (code == 10) {
        ok = FitsBuffer(static_cast<std::int32_t>(declared::GetSystemDirectoryA(buffer.data(), kBufferSize)));
    } else if (code == 11) {
        ok = FitsBuffer(static_cast<std::int32_t>(declared::GetTempPathA(kBufferSize, buffer.data())));
    }
    if (!ok) return "";

    std::string path(buffer.c_str());
    if (!EndsInBackslash(path)) path += '\\';
    return path;
}

std::string GetExtension(const std::string& path) {
    const char* extension = declared::PathFindExtensionA(path.c_str());
    if (!extension) return "";
    return std::string(extension);
}

std::string GetFileNamePart(const std::string& path, bool keepExtension) {
    const char* start = declared::PathFindFileNameA(path.c_str());
    std::string file = start ? std::string(start) : std::string();
    if (EndsInBackslash(file)) return "";
    if (keepExtension) return file;
    const std::string extension = GetExtension(file);
    return file.substr(0, file.size() - extension.size());
}

bool EnsureFolderExists(const std::string& path) {
    const std::string folder = EndsInBackslash(path) ? path : path + '\\';
    return declared::MakeSureDirectoryPathExists(folder.c_str()) != FALSE;
}

}  // namespace pemrix::shell
