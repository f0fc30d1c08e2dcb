#pragma once

#include <windows.h>

#include <string>

namespace pemrix::product {

// The folder of the running program's own file, without a final "\". The
// programs find what travels with them there, whatever the current folder is:
// the installer starts the product with its own folder as the current one.
inline std::string OwnFolder() {
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    // Walk by characters: a trail byte of a double-byte character can be "\".
    const char* last_separator = nullptr;
    for (const char* p = path.c_str(); *p != '\0'; p = CharNextA(p)) {
        if (*p == '\\') last_separator = p;
    }
    if (last_separator == nullptr) return {};
    return path.substr(0, static_cast<std::size_t>(last_separator - path.c_str()));
}

}  // namespace pemrix::product
