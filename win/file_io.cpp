#include "win/file_io.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <memory>
#include <optional>

#include "win/ansi_text.h"
#include "win/owner.h"

namespace pemrix::win {

namespace {

std::atomic<FileWriteFunction> file_write{&WriteToFile};
std::atomic<std::uint32_t> temporary_serial{0};

}  // namespace

std::string FullPath(const std::string& path) {
    const DWORD needed = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return {};
    std::string full(needed, '\0');
    const DWORD length = GetFullPathNameA(path.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return {};
    full.resize(length);
    return full;
}

namespace {

// `path` as the full path that Windows makes of it, in the "\\?\" form that
// the wide functions take at any length; "" when Windows makes none. A path
// that names a device, or is in that form already, stays as Windows made it.
std::wstring VerbatimFullPath(const std::string& path) {
    const std::optional<std::wstring> wide = AnsiToWide(path);
    if (!wide || wide->empty()) return {};
    std::wstring full(GetFullPathNameW(wide->c_str(), 0, nullptr, nullptr), L'\0');
    if (full.empty()) return {};
    const DWORD length = GetFullPathNameW(wide->c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0 || length >= full.size()) return {};
    full.resize(length);
    if (full.starts_with(L"\\\\?\\") || full.starts_with(L"\\\\.\\")) return full;
    if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

// A new, empty file in `folder` (a verbatim path ending in "\"), open for
// writing with no sharing; its path goes to `temporary_path`. The name is
// ours alone, so it is never a device name and never an existing file. The
// path is made before each attempt: nothing allocates once the file exists.
ScopedHandle CreateTemporaryIn(const std::wstring& folder, std::wstring& temporary_path) {
    for (int attempt = 0; attempt < 32; ++attempt) {
        wchar_t name[48];
        std::swprintf(name, sizeof name / sizeof name[0], L"~pemrix-%lx-%x.tmp",
                      static_cast<unsigned long>(GetCurrentProcessId()),
                      static_cast<unsigned>(temporary_serial.fetch_add(1)));
        temporary_path = folder + name;
        ScopedHandle file(CreateFileW(temporary_path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.valid()) return file;
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
    }
    return {};
}

// Ends a failed write: the thread's last error is `error` (a write that
// failed without saying why counts as a fault of the device) and the
// result is false.
bool FailWith(DWORD error) {
    SetLastError(error != ERROR_SUCCESS ? error : ERROR_WRITE_FAULT);
    return false;
}

}  // namespace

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

bool WriteToFile(void* file, const std::uint8_t* data, std::uint32_t size, std::uint32_t& written) {
    DWORD count = 0;
    const BOOL ok = WriteFile(static_cast<HANDLE>(file), data, size, &count, nullptr);
    written = count;
    return ok != FALSE;
}

namespace {

// Contents larger than this go to the file in pieces of this size, through
// one buffer: the system then copies each piece from memory that it has
// just read, instead of reading every page of a large content for the first
// time. Under Wine on a virtual machine with shadow page tables, that first
// read cost more than the whole write; the extra copy costs little.
constexpr std::size_t kWritePiece = 64 * 1024;

// The buffer that WriteAll needs for `size` bytes: none for a content that
// goes in one write.
std::unique_ptr<std::uint8_t[]> PieceBufferFor(std::size_t size) {
    if (size <= kWritePiece) return nullptr;
    return std::unique_ptr<std::uint8_t[]>(new std::uint8_t[kWritePiece]);
}

// The write of a whole file, through the replaceable write function. `piece`
// is PieceBufferFor(data.size()); nothing here allocates. On failure the
// thread's last error says why, or is 0 when the write did not say.
bool WriteAll(HANDLE file, std::span<const std::uint8_t> data, std::uint8_t* piece) {
    const FileWriteFunction write = file_write.load();
    const auto write_piece = [&](const std::uint8_t* bytes, std::size_t size) {
        std::uint32_t written = 0;
        SetLastError(ERROR_SUCCESS);
        if (!write(file, bytes, static_cast<std::uint32_t>(size), written)) return false;
        // A write that takes less than it was given has run out of room.
        if (written != size) SetLastError(ERROR_DISK_FULL);
        return written == size;
    };
    if (data.size() <= kWritePiece) return data.empty() || write_piece(data.data(), data.size());
    for (std::size_t done = 0; done < data.size();) {
        const std::size_t size = std::min(kWritePiece, data.size() - done);
        std::memcpy(piece, data.data() + done, size);
        if (!write_piece(piece, size)) return false;
        done += size;
    }
    return true;
}

}  // namespace

FileWriteFunction ReplaceFileWriteFunction(FileWriteFunction write) { return file_write.exchange(write); }

bool WriteWholeFile(const std::string& path, std::span<const std::uint8_t> data) {
    if (path.empty()) return FailWith(ERROR_INVALID_NAME);
    if (data.size() > MAXDWORD) return FailWith(ERROR_FILE_TOO_LARGE);
    // A path that names no file, such as a folder followed by "\", fails as
    // the open of such a path would: nothing is created.
    const std::int32_t separator = std::max(FindLastChar(path, '\\'), FindLastChar(path, '/'));
    if (separator == static_cast<std::int32_t>(path.size())) return FailWith(ERROR_INVALID_NAME);
    // Allocated before any file is made: once one exists, nothing may fail
    // on the way to the write and its clean-up.
    const std::unique_ptr<std::uint8_t[]> piece = PieceBufferFor(data.size());

    // A file that does not exist yet has nothing to lose: it is written in
    // place and removed again if the write fails. This spares a fresh
    // installation the temporary file and the rename of every file.
    {
        ScopedHandle fresh(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                       nullptr));
        if (fresh.valid()) {
            if (GetFileType(fresh.get()) != FILE_TYPE_DISK) return FailWith(ERROR_INVALID_NAME);  // a device
            if (WriteAll(fresh.get(), data, piece.get()) && fresh.Close()) return true;
            const DWORD error = GetLastError();
            fresh.Close();
            DeleteFileA(path.c_str());
            return FailWith(error);
        }
        // Only a name that is taken goes on to be replaced; any other
        // refusal (no such folder or drive, a name Windows refuses, a full
        // disk) would refuse the replacement too.
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS && error != ERROR_ACCESS_DENIED) {
            return FailWith(error);
        }
    }

    // The temporary file and the rename use the verbatim form of the path:
    // the temporary's longer name must not pass the length limit of the
    // ANSI functions where the file's own name stays within it.
    const std::wstring target = VerbatimFullPath(path);
    const std::size_t folder_end = target.find_last_of(L'\\');
    if (folder_end == std::wstring::npos) return FailWith(ERROR_INVALID_NAME);
    std::wstring temporary_path;
    ScopedHandle file = CreateTemporaryIn(target.substr(0, folder_end + 1), temporary_path);
    if (!file.valid()) return FailWith(GetLastError());
    bool ok = WriteAll(file.get(), data, piece.get());
    DWORD error = ok ? ERROR_SUCCESS : GetLastError();
    if (!file.Close() && ok) {
        ok = false;
        error = GetLastError();
    }
    // The target changes only here, in one step. A target held open
    // elsewhere without sharing refuses to be replaced.
    if (ok && !MoveFileExW(temporary_path.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        ok = false;
        error = GetLastError();
    }
    if (ok) return true;
    DeleteFileW(temporary_path.c_str());
    return FailWith(error);
}

}  // namespace pemrix::win
