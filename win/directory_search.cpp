/*
 * Start opens a FindFirstFileA search and Next steps on with FindNextFileA. Both pass over entries
 * until one passes the filter, and Next closes the search once the enumeration runs out.
 */
#include "win/directory_search.h"

namespace pemrix::win {

namespace {

// With a mask, an entry passes when any of its attribute bits is in the mask;
// FILE_ATTRIBUTE_DIRECTORY alone keeps only folders. Without a mask, only folders are dropped.
bool Passes(DWORD attributes, std::optional<std::uint32_t> mask) {
    if (mask) return (attributes & *mask) != 0;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

std::string DirectorySearch::Start(const std::string& pattern, std::optional<std::uint32_t> mask) {
    WIN32_FIND_DATAA found{};
    *handle_.put() = FindFirstFileA(pattern.c_str(), &found);
    if (!IsOpen()) return {};
    if (Passes(found.dwFileAttributes, mask)) return found.cFileName;
    return Next(mask);
}

std::string DirectorySearch::Next(std::optional<std::uint32_t> mask) {
    if (!IsOpen()) return {};
    WIN32_FIND_DATAA found{};
    while (FindNextFileA(handle_.get(), &found)) {
        if (Passes(found.dwFileAttributes, mask)) return found.cFileName;
    }
    Close();
    return {};
}

}  // namespace pemrix::win
