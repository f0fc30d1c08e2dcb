#include <string_view>

#include "package/file_package.h"
#include "platform/ansi_text.h"
#include "platform/declared_functions.h"
#include "platform/file_io.h"

#include <windows.h>

namespace pemrix {

namespace {

// True when walking the parts of `name` (split at "\" and "/") with ".."
// cancelling the nearest earlier part ever climbs above the start.
bool ClimbsOut(std::string_view name) {
    int depth = 0;
    std::size_t part_start = 0;
    std::size_t at = 0;
    auto close_part = [&](std::size_t end) {
        const std::string_view part = name.substr(part_start, end - part_start);
        if (part.empty() || part == ".") return true;
        if (part == "..") return --depth >= 0;
        ++depth;
        return true;
    };
    while (at < name.size()) {
        const char c = name[at];
        if (c == '\\' || c == '/') {
            if (!close_part(at)) return true;
            part_start = ++at;
        } else {
            at += static_cast<unsigned char>(c) >= 0x80 ? 2 : 1;
        }
    }
    return !close_part(name.size());
}

}  // namespace

bool FilePackage::ExtractAll(const std::string& folder, std::int32_t* index, std::string* name) const {
    if (folder.empty() || entries_.empty()) return false;
    const std::int32_t count = GetCount();
    for (std::int32_t i = 1; i <= count; ++i) {
        const PackageEntry& entry = entries_[static_cast<std::size_t>(i - 1)];
        if (index) *index = i;
        std::string text = EntryNameToText(entry.NameBytes);
        const std::string path = folder + "\\" + text;
        const bool skip = ClimbsOut(text);
        if (name) *name = std::move(text);
        if (skip) continue;
        WriteFileCreatingFolders(path, entry.Content);
    }
    return true;
}

bool FilePackage::WriteFileCreatingFolders(const std::string& path, std::span<const std::uint8_t> data) const {
    const std::int32_t last = platform::FindLastChar(path, '\\');
    const std::string parent = last > 1 ? path.substr(0, static_cast<std::size_t>(last - 1)) : std::string();
    if (parent.empty() || !platform::declared::PathIsDirectoryA(parent.c_str())) {
        // Every level from the first one after a drive prefix such as "D:\"
        // down to the parent; levels that exist simply fail.
        for (std::int32_t from = 4;;) {
            const std::int32_t at = platform::FindText(path, "\\", from);
            if (at < 0) break;
            const std::string level = path.substr(0, static_cast<std::size_t>(at - 1));
            CreateDirectoryA(level.c_str(), nullptr);
            from = at + 1;
        }
    }
    return platform::WriteWholeFile(path, data);
}

}  // namespace pemrix
