#pragma once

#include <cstdint>
#include <string>

namespace pemrix::shell {

// The folder that `code` names, ending in "\", or "" on failure:
//   1 documents, 2 favourites, 3 desktop (also 0), 4 fonts, 5 Start menu,
//   6 its Programs, 7 Startup, 8 application data, 9 Windows, 10 system,
//   11 temporary files, 12 Internet cache.
// A missing special folder is never created, and "" names no folder: a
// caller must not make a path of it, which would be one in the current
// folder. On "", GetLastError() gives Windows' reason where it gave one,
// otherwise 0.
std::string GetSpecialFolderPath(std::int32_t code = 0);

// The last component of `path`, without its extension unless
// `keepExtension`; "" when the path ends in "\".
std::string GetFileNamePart(const std::string& path, bool keepExtension = false);

// The extension of the last component of `path`, dot included, or "".
std::string GetExtension(const std::string& path);

// Creates every missing folder of `path`, the last component included.
// Levels made before a failure stay. On false, GetLastError() gives
// Windows' reason for the level that could not be made.
bool EnsureFolderExists(const std::string& path);

}  // namespace pemrix::shell
