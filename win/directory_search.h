#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "win/owner.h"

namespace pemrix::win {

// One directory search by pattern, owned like a handle. Every call, the first
// included, gives the long name (no folder part) of the next entry in the
// system's enumeration order that passes the call's filter; entries that
// fail it are passed over for good. At the end, or when the folder cannot be
// searched, the call gives "" and the search closes itself.
//
// Filter with a mask: the entry's attributes share a bit with the mask.
// Filter without one: the entry is not a folder.
class DirectorySearch {
public:
    // Closes the search this object holds, if any, and starts one on
    // `pattern` (such as "D:\folder\*.*").
    std::string Start(const std::string& pattern, std::optional<std::uint32_t> mask = std::nullopt);
    // "" at once when no search is open.
    std::string Next(std::optional<std::uint32_t> mask = std::nullopt);

    bool IsOpen() const { return handle_.valid(); }
    void Close() { handle_.Close(); }

private:
    Owner<FindHandle> handle_;
};

}  // namespace pemrix::win
