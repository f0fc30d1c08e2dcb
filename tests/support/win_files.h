/*
 * Helpers that let Wine-run tests inspect, write and remove files and folders through the ANSI
 * Win32 API on their own, so a check does not depend on the code under test. The free functions
 * keep no state. The two guard classes change the file system or the current folder in their
 * constructors and undo the change in their destructors, so each guard must outlive the code that
 * needs the change, and neither can be copied. FreshCurrentFolder calls RemoveTree before it
 * creates its folder and again after it restores the previous current folder.
 */
#pragma once

// File helpers for tests that run under Wine. Paths are ANSI Windows paths
// ("D:\Pemrix"): drive D: is a fresh folder of each test run.

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pemrix::test {

inline bool RunningUnderWine() {
    // Wine's ntdll exports wine_get_version, and Windows's ntdll does not, so a found export means
    // the process runs under Wine.
    return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

inline bool IsFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

inline bool IsFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // A missing path gives INVALID_FILE_ATTRIBUTES, which has every bit set, including
    // FILE_ATTRIBUTE_DIRECTORY. That is why the invalid value is ruled out before the directory
    // bit is tested.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The file's bytes, read independently of the code under test.
inline std::vector<std::uint8_t> FileBytes(const std::string& path) {
    std::vector<std::uint8_t> out;
    // Read and write sharing let the file open even while another handle still has it open for
    // writing.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    // A file that cannot be opened gives an empty vector, the same result as an empty file.
    if (file == INVALID_HANDLE_VALUE) return out;
    std::uint8_t buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) out.insert(out.end(), buffer, buffer + got);
    CloseHandle(file);
    return out;
}

inline bool PutFile(const std::string& path, const std::string& content) {
    // CREATE_ALWAYS cuts an existing file to the new content. The zero share mode keeps other
    // handles out while it is written.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(file);
    // A short write counts as failure even when WriteFile itself succeeded.
    return ok && written == content.size();
}

// Removes a folder tree, if present.
inline void RemoveTree(const std::string& path) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((path + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = found.cFileName;
            // Inside a do-while, continue jumps to the FindNextFileA condition, so the "." and
            // ".." entries still advance the search.
            if (name == "." || name == "..") continue;
            const std::string child = path + "\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(child);
            } else {
                // A read-only attribute would make DeleteFileA fail, so the attributes are reset
                // first.
                SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(child.c_str());
            }
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    // This runs whether or not the search found anything, so an empty folder is removed too.
    // Failures are ignored, and a path that names a file is left in place.
    RemoveDirectoryA(path.c_str());
}

// Every file and folder below `root`, as relative paths, sorted; folders end
// in "\".
inline std::vector<std::string> ListTree(const std::string& root, const std::string& prefix = "") {
    std::vector<std::string> out;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((root + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return out;
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            out.push_back(prefix + name + "\\");
            // The folder's own entry comes before its contents. The prefix carries the relative
            // path down, so an inner file reads "sub\inner".
            for (auto& inner : ListTree(root + "\\" + name, prefix + name + "\\")) out.push_back(std::move(inner));
        } else {
            out.push_back(prefix + name);
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    // Every level sorts its own list, and the top call sorts the whole list. For example, "b",
    // "a\x", "a\" comes out as "a\", "a\x", "b".
    std::sort(out.begin(), out.end());
    return out;
}

// Moves a folder aside for the life of the guard.
class FolderSetAside {
public:
    // aside_ is built from folder_ after the move, which works because folder_ is declared before
    // aside_.
    explicit FolderSetAside(std::string folder) : folder_(std::move(folder)), aside_(folder_ + ".aside") {
        // MoveFileA fails when the folder is missing or the ".aside" name already exists. moved_
        // then stays false and the destructor does nothing.
        moved_ = MoveFileA(folder_.c_str(), aside_.c_str()) != FALSE;
    }
    FolderSetAside(const FolderSetAside&) = delete;
    FolderSetAside& operator=(const FolderSetAside&) = delete;
    ~FolderSetAside() {
        if (moved_) MoveFileA(aside_.c_str(), folder_.c_str());
    }
    bool moved() const { return moved_; }

private:
    std::string folder_;
    std::string aside_;
    bool moved_ = false;
};

// A fresh folder `name` in the temporary folder, the current folder for the
// life of the guard, then removed.
class FreshCurrentFolder {
public:
    explicit FreshCurrentFolder(const std::string& name) {
        char temp[MAX_PATH] = {};
        const DWORD length = GetTempPathA(MAX_PATH, temp);
        // If the temporary path does not fit or the current folder cannot be read, path_ stays
        // empty and made_ false, so the destructor neither changes folder nor removes anything.
        if (length == 0 || length >= MAX_PATH || GetCurrentDirectoryA(MAX_PATH, previous_) == 0) return;
        path_ = std::string(temp) + name;
        // Clears whatever an earlier run left under the same name, so the folder starts empty.
        RemoveTree(path_);
        // made_ is true only when both creation and switching succeed. If only the switch fails,
        // path_ is still set, so the destructor removes the folder.
        made_ = CreateDirectoryA(path_.c_str(), nullptr) && SetCurrentDirectoryA(path_.c_str());
    }
    FreshCurrentFolder(const FreshCurrentFolder&) = delete;
    FreshCurrentFolder& operator=(const FreshCurrentFolder&) = delete;
    ~FreshCurrentFolder() {
        // Leaves the folder before removing it, so it is no longer the process's current folder
        // when RemoveTree deletes it.
        if (previous_[0]) SetCurrentDirectoryA(previous_);
        if (!path_.empty()) RemoveTree(path_);
    }
    bool made() const { return made_; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    // A zero first character means the previous folder was never read and must not be restored.
    char previous_[MAX_PATH] = {};
    bool made_ = false;
};

// The names, each in brackets, for failure messages: "[a][b]".
inline std::string Join(const std::vector<std::string>& names) {
    std::string out;
    // An empty list gives "", and an empty name gives "[]".
    for (const std::string& name : names) out += "[" + name + "]";
    return out;
}

}  // namespace pemrix::test
