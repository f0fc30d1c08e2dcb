#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "package/file_package.h"
#include "win/ansi_text.h"
#include "win/declared_functions.h"
#include "win/fatal_error.h"
#include "win/file_io.h"

#include <windows.h>

namespace pemrix {

namespace {

// The parts of `name` between "\" and "/", found character by character.
std::vector<std::string_view> NameParts(std::string_view name) {
    std::vector<std::string_view> parts;
    std::size_t part_start = 0;
    std::size_t at = 0;
    while (at < name.size()) {
        const char c = name[at];
        if (c == '\\' || c == '/') {
            parts.push_back(name.substr(part_start, at - part_start));
            part_start = ++at;
        } else {
            at += static_cast<unsigned char>(c) >= 0x80 ? 2 : 1;
        }
    }
    parts.push_back(name.substr(std::min(part_start, name.size())));
    return parts;
}

// True when walking the parts of `name` (split at "\" and "/") with ".."
// cancelling the nearest earlier part ever climbs above the start.
bool ClimbsOut(std::string_view name) {
    int depth = 0;
    for (std::string_view part : NameParts(name)) {
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (--depth < 0) return true;
        } else {
            ++depth;
        }
    }
    return false;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

// Windows opens a device for these names, whatever follows the first "."
// (or a ":") and whatever spaces end them, in any letter case.
bool IsReservedDeviceName(std::string_view part) {
    std::string_view base = part.substr(0, part.find_first_of(".:"));
    while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
    for (std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
        if (EqualsIgnoringAsciiCase(base, device)) return true;
    }
    return base.size() == 4 && (EqualsIgnoringAsciiCase(base.substr(0, 3), "COM") ||
                                EqualsIgnoringAsciiCase(base.substr(0, 3), "LPT")) &&
           base[3] >= '0' && base[3] <= '9';
}

bool HasReservedDevicePart(std::string_view name) {
    for (std::string_view part : NameParts(name)) {
        if (IsReservedDeviceName(part)) return true;
    }
    return false;
}

// The full path that Windows makes of `path`, or nothing, with the thread's
// last error saying why: a path too long for the ANSI functions is the usual
// reason, and the one given where Windows gives none.
std::optional<std::string> Resolved(const std::string& path) {
    SetLastError(ERROR_SUCCESS);
    std::string full = win::FullPath(path);
    if (!full.empty()) return full;
    if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return std::nullopt;
}

// True when the full path `full` lies strictly below the folder whose full
// path, ending in "\", is `folder_prefix`.
bool LiesInside(const std::string& full, const std::string& folder_prefix) {
    return full.size() > folder_prefix.size() && full.compare(0, folder_prefix.size(), folder_prefix) == 0;
}

// Creates the missing folders of `path`, then writes `data` as the whole file.
bool WriteCreatingFolders(const std::string& path, std::span<const std::uint8_t> data) {
    const std::int32_t last = win::FindLastChar(path, '\\');
    const std::string parent = last > 1 ? path.substr(0, static_cast<std::size_t>(last - 1)) : std::string();
    if (parent.empty() || !win::declared::PathIsDirectoryA(parent.c_str())) {
        // Every level from the first one after a drive prefix such as "D:\"
        // down to the parent; levels that exist simply fail.
        for (std::int32_t from = 4;;) {
            const std::int32_t at = win::FindText(path, "\\", from);
            if (at < 0) break;
            const std::string level = path.substr(0, static_cast<std::size_t>(at - 1));
            CreateDirectoryA(level.c_str(), nullptr);
            from = at + 1;
        }
    }
    return win::WriteWholeFile(path, data);
}

}  // namespace

bool FilePackage::ExtractAll(const std::string& folder, std::int32_t* index, std::string* name,
                             ExtractFailure* failure) const {
    if (folder.empty() || entries_.empty()) return false;
    if (failure) *failure = {};
    return win::FatalOnOutOfMemory([&] {
        // An entry is written only where Windows itself would put it below the
        // folder: the path is checked as the file system will see it, after
        // Windows has resolved its ".." parts and trimmed its dots and spaces.
        // A folder or a path that Windows cannot resolve (too long for the
        // ANSI functions) cannot be written: each such entry is a failed
        // write, not a name that climbs out.
        std::optional<std::string> folder_prefix = Resolved(folder);
        const DWORD folder_error = folder_prefix ? ERROR_SUCCESS : GetLastError();
        const auto ends_in_separator = [](const std::string& full) {
            return win::FindLastChar(full, '\\') == static_cast<std::int32_t>(full.size());
        };
        if (folder_prefix && !ends_in_separator(*folder_prefix)) *folder_prefix += '\\';
        // Nothing here processes messages, but an override of
        // WriteFileCreatingFolders may change the package: the extraction
        // then stops with false.
        const std::uint64_t start = revision_;
        bool all_written = true;
        const auto failed = [&](std::int32_t i, const std::string& path, DWORD error) {
            if (all_written && failure) *failure = {i, path, error != ERROR_SUCCESS ? error : ERROR_WRITE_FAULT};
            all_written = false;
        };
        const std::int32_t count = GetCount();
        for (std::int32_t i = 1; i <= count; ++i) {
            if (revision_ != start || static_cast<std::size_t>(i) > entries_.size()) return false;
            const PackageEntry& entry = entries_[static_cast<std::size_t>(i - 1)];
            if (index) *index = i;
            std::string text = EntryNameToText(entry.NameBytes);
            const std::string path = folder + "\\" + text;
            const bool hostile_name = ClimbsOut(text) || HasReservedDevicePart(text);
            if (name) *name = std::move(text);
            if (hostile_name) continue;
            if (!folder_prefix) {
                failed(i, path, folder_error);
                continue;
            }
            const std::optional<std::string> full = Resolved(path);
            if (!full) {
                failed(i, path, GetLastError());
                continue;
            }
            // Windows put it elsewhere, or on the folder itself (the empty
            // name): skipped like a name that climbs out.
            if (!LiesInside(*full, *folder_prefix)) continue;
            if (WriteFileCreatingFolders(path, entry.Content)) continue;
            failed(i, path, GetLastError());
        }
        return all_written && revision_ == start;
    });
}

bool FilePackage::WriteFileCreatingFolders(const std::string& path, std::span<const std::uint8_t> data) const {
    return win::FatalOnOutOfMemory([&] { return WriteCreatingFolders(path, data); });
}

}  // namespace pemrix
