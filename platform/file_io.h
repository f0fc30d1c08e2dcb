#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pemrix::platform {

// The whole file, opened for reading while nobody may write it. Empty when
// it cannot be opened so or is empty; a read that stops early gives what was
// read.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path);

// Creates or truncates `path` (no sharing while open) and writes `data` in
// one write. True only when the open, the write and the close all succeeded.
bool WriteWholeFile(const std::string& path, std::span<const std::uint8_t> data);

}  // namespace pemrix::platform
