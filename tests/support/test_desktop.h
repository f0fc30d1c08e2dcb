#pragma once

// Where tools/wine-run put the test's desktop and drive D:.

#include <windows.h>

#include <cstdlib>
#include <string>

namespace pemrix::test {

// The Windows path (through drive Z:, Wine's view of "/") of the Linux
// folder named by `variable`, ending in "\"; "" when it is not set.
inline std::string LinuxFolderAsWindowsPath(const char* variable) {
    const char* linux_path = std::getenv(variable);
    if (!linux_path || linux_path[0] != '/') return "";
    std::string path = std::string("Z:") + linux_path;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    if (path.back() != '\\') path += '\\';
    return path;
}

inline bool DriveDExists() { return GetFileAttributesA("D:\\") != INVALID_FILE_ATTRIBUTES; }

}  // namespace pemrix::test
