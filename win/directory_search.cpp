#include "win/directory_search.h"

#include <utility>

namespace pemrix::win {

namespace {

bool Passes(DWORD attributes, std::optional<std::uint32_t> mask) {
    if (mask) return (attributes & *mask) != 0;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

DirectorySearch::DirectorySearch(DirectorySearch&& other) noexcept
    : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}

DirectorySearch& DirectorySearch::operator=(DirectorySearch&& other) noexcept {
    if (this != &other) {
        Close();
        handle_ = std::exchange(other.handle_, INVALID_HANDLE_VALUE);
    }
    return *this;
}

DirectorySearch::~DirectorySearch() { Close(); }

void DirectorySearch::Close() {
    if (IsOpen()) FindClose(std::exchange(handle_, INVALID_HANDLE_VALUE));
}

std::string DirectorySearch::Start(const std::string& pattern, std::optional<std::uint32_t> mask) {
    Close();
    WIN32_FIND_DATAA found{};
    handle_ = FindFirstFileA(pattern.c_str(), &found);
    if (!IsOpen()) return {};
    if (Passes(found.dwFileAttributes, mask)) return found.cFileName;
    return Next(mask);
}

std::string DirectorySearch::Next(std::optional<std::uint32_t> mask) {
    if (!IsOpen()) return {};
    WIN32_FIND_DATAA found{};
    while (FindNextFileA(handle_, &found)) {
        if (Passes(found.dwFileAttributes, mask)) return found.cFileName;
    }
    Close();
    return {};
}

}  // namespace pemrix::win
