#include "win/file_io.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>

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

// A new, empty file beside `path`, open for writing with no sharing; its
// name goes to `temporary_path`. The name is ours alone, so it is never a
// device name and never an existing file.
ScopedHandle CreateTemporaryBeside(const std::string& path, std::string& temporary_path) {
    const std::string full = FullPath(path);
    const std::int32_t last = FindLastChar(full, '\\');
    if (last < 1) return {};
    const std::string folder = full.substr(0, static_cast<std::size_t>(last));
    for (int attempt = 0; attempt < 32; ++attempt) {
        char name[48];
        std::snprintf(name, sizeof name, "~pemrix-%lx-%x.tmp", static_cast<unsigned long>(GetCurrentProcessId()),
                      static_cast<unsigned>(temporary_serial.fetch_add(1)));
        temporary_path = folder + name;
        ScopedHandle file(CreateFileA(temporary_path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.valid()) return file;
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
    }
    temporary_path.clear();
    return {};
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
// is PieceBufferFor(data.size()); nothing here allocates.
bool WriteAll(HANDLE file, std::span<const std::uint8_t> data, std::uint8_t* piece) {
    const FileWriteFunction write = file_write.load();
    std::uint32_t written = 0;
    if (data.size() <= kWritePiece) {
        if (data.empty()) return true;
        return write(file, data.data(), static_cast<std::uint32_t>(data.size()), written) && written == data.size();
    }
    for (std::size_t done = 0; done < data.size();) {
        const std::size_t size = std::min(kWritePiece, data.size() - done);
        std::memcpy(piece, data.data() + done, size);
        if (!write(file, piece, static_cast<std::uint32_t>(size), written) || written != size) return false;
        done += size;
    }
    return true;
}

}  // namespace

FileWriteFunction ReplaceFileWriteFunction(FileWriteFunction write) { return file_write.exchange(write); }

bool WriteWholeFile(const std::string& path, std::span<const std::uint8_t> data) {
    if (path.empty() || data.size() > MAXDWORD) return false;
    // A path that names no file, such as a folder followed by "\", fails as
    // the open of such a path would: nothing is created.
    const std::int32_t separator = std::max(FindLastChar(path, '\\'), FindLastChar(path, '/'));
    if (separator == static_cast<std::int32_t>(path.size())) return false;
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
            if (GetFileType(fresh.get()) != FILE_TYPE_DISK) return false;  // a device, not a file
            const bool ok = WriteAll(fresh.get(), data, piece.get()) && fresh.Close();
            if (!ok) {
                fresh.Close();
                DeleteFileA(path.c_str());
            }
            return ok;
        }
    }

    std::string temporary_path;
    ScopedHandle file = CreateTemporaryBeside(path, temporary_path);
    if (!file.valid()) return false;
    bool ok = WriteAll(file.get(), data, piece.get());
    ok = file.Close() && ok;
    // The target changes only here, in one step. A target held open
    // elsewhere without sharing refuses to be replaced.
    if (ok) ok = MoveFileExA(temporary_path.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
    if (!ok) DeleteFileA(temporary_path.c_str());
    return ok;
}

}  // namespace pemrix::win
