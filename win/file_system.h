#pragma once

#include <string>

namespace pemrix::win {

// True when `path` names an existing file (a folder does not count).
bool FileExists(const std::string& path);

// Deletes the file at `path`; true when Windows deleted it.
bool RemoveFile(const std::string& path);

}  // namespace pemrix::win
