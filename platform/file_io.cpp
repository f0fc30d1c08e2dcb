/*
 * Reads or writes a whole file through Win32 handles that ScopedHandle closes. Reading sizes one
 * buffer from the file's size and fills it in a loop; writing truncates the file and makes a
 * single WriteFile call.
 */
#include "platform/file_io.h"

#include <windows.h>

#include "platform/scoped_handle.h"

namespace pemrix::platform {

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
    if (path.empty()) return {};
    ScopedHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return {};
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart <= 0) return {};
    // A Byte array has a 32-bit length.
    if (static_cast<unsigned long long>(size.QuadPart) > 0x7FFFFFFFull) return {};
    std::vector<std::uint8_t> data(static_cast<std::size_t>(size.QuadPart));
    std::size_t filled = 0;
    // ReadFile may return fewer bytes than asked, so the loop keeps reading and ends on a failure
    // or a zero-byte read, which also covers a file that shrank.
    while (filled < data.size()) {
        DWORD got = 0;
        if (!ReadFile(file.get(), data.data() + filled, static_cast<DWORD>(data.size() - filled), &got, nullptr) ||
            got == 0) {
            break;
        }
        filled += got;
    }
    data.resize(filled);
    return data;
}

bool WriteWholeFile(const std::string& path, std::span<const std::uint8_t> data) {
    if (path.empty() || data.size() > MAXDWORD) return false;
    ScopedHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                  nullptr));
    if (!file.valid()) return false;
    bool ok = true;
    if (!data.empty()) {
        DWORD written = 0;
        ok = WriteFile(file.get(), data.data(), static_cast<DWORD>(data.size()), &written, nullptr) &&
             written == data.size();
    }
    // Close runs first, so the handle is closed even when the write failed; a failed close also
    // makes the result false.
    return file.Close() && ok;
}

}  // namespace pemrix::platform
