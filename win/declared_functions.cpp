/*
 * Keeps one table row per DeclaredFunction, indexed by the enum value, each holding an exported
 * name, its library and an address that starts null. Each wrapper in `declared` gets its address
 * through BoundAddress, which binds the row by name with BindByName on its first call and stores
 * the result; later calls reuse the stored address. ReplaceBinding swaps a row's address, and a
 * null address makes the next call bind by name again. A name that cannot be bound ends the
 * process through FatalError.
 */
#include "win/declared_functions.h"

#include <dbghelp.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <iterator>
#include <string>

#include "win/fatal_error.h"

namespace pemrix::win {

namespace {

// One row: the exported name, the library it is loaded from, and the address, which stays null
// until the first call binds it or ReplaceBinding puts one in place.
struct Declaration {
    const char* name;
    const char* library;  // as declared; null means "find it in shell32"
    FARPROC address;
};

// The rows must stay in the order of DeclaredFunction, because the enum value is the row index and
// the static_assert below checks only the count. Library names are passed to LoadSystemLibrary
// exactly as written, with or without ".dll".
Declaration g_table[] = {
    {"MakeSureDirectoryPathExists", "dbghelp.dll", nullptr},
    {"PathFindFileNameA", "shlwapi.dll", nullptr},
    {"PathFindExtensionA", "shlwapi.dll", nullptr},
    {"SHGetSpecialFolderPathA", nullptr, nullptr},
    {"GetWindowsDirectoryA", "kernel32.dll", nullptr},
    {"GetSystemDirectoryA", "kernel32", nullptr},
    {"GetTempPathA", "kernel32.dll", nullptr},
    {"MultiByteToWideChar", "kernel32", nullptr},
    {"WideCharToMultiByte", "kernel32.dll", nullptr},
    {"PathIsDirectoryA", "shlwapi", nullptr},
};
// An enum value added without a row, or a row added without an enum value, stops the build here.
static_assert(std::size(g_table) == static_cast<size_t>(DeclaredFunction::Count));

// The bound address as a pointer of the function's own declared type.
template <typename Fn>
Fn* Bound(DeclaredFunction function) {
    // Fn is the function type of the Windows declaration, taken with decltype by each wrapper
    // below, so the call uses that declaration's parameters and return type.
    return AddressAs<Fn>(BoundAddress(function));
}

// Count, and any value cast from outside the enum, fall outside the table; a negative value cast
// to size_t becomes huge and fails too.
bool InTable(DeclaredFunction function) { return static_cast<size_t>(function) < std::size(g_table); }

}  // namespace

// Both a library that does not load and a name that it does not export end in FatalError with a
// message naming both, so a returned address is never null.
FARPROC BindByName(const char* library, const char* name) {
    const char* file = library ? library : "shell32.dll";
    HMODULE module = LoadSystemLibrary(file);
    FARPROC address = module ? GetProcAddress(module, name) : nullptr;
    if (!address) {
        const std::string message = std::string("Cannot find the function ") + name + " in " + file + ".";
        FatalError(message.c_str());
    }
    return address;
}

// A row with no address yet is bound and stored here, so later calls return the stored address
// without a lookup by name.
FARPROC BoundAddress(DeclaredFunction function) {
    if (!InTable(function)) FatalError("Cannot find a function that was never declared.");
    Declaration& entry = g_table[static_cast<size_t>(function)];
    if (!entry.address) {
        // Binding on first use leaves the thread's last error as it was, so
        // that what the function itself leaves there is its own.
        const DWORD kept = GetLastError();
        entry.address = BindByName(entry.library, entry.name);
        SetLastError(kept);
    }
    return entry.address;
}

// Only reads the row: it never binds, and it gives false for any value outside the table.
bool IsBound(DeclaredFunction function) {
    return InTable(function) && g_table[static_cast<size_t>(function)].address != nullptr;
}

// A value outside the table changes nothing and gives null. A non-null address is later called as
// the function's declared type, so it needs that signature.
FARPROC ReplaceBinding(DeclaredFunction function, FARPROC address) {
    if (!InTable(function)) return nullptr;
    Declaration& entry = g_table[static_cast<size_t>(function)];
    const FARPROC previous = entry.address;
    entry.address = address;
    return previous;
}

namespace declared {

// Each wrapper keeps the signature of the Windows function it is named after and forwards its
// arguments unchanged, so its first call is the one that binds.
BOOL MakeSureDirectoryPathExists(PCSTR path) {
    return Bound<decltype(::MakeSureDirectoryPathExists)>(DeclaredFunction::MakeSureDirectoryPathExists)(path);
}
LPSTR PathFindFileNameA(LPCSTR path) {
    return Bound<decltype(::PathFindFileNameA)>(DeclaredFunction::PathFindFileNameA)(path);
}
LPSTR PathFindExtensionA(LPCSTR path) {
    return Bound<decltype(::PathFindExtensionA)>(DeclaredFunction::PathFindExtensionA)(path);
}
BOOL SHGetSpecialFolderPathA(HWND owner, LPSTR path, int csidl, BOOL create) {
    return Bound<decltype(::SHGetSpecialFolderPathA)>(DeclaredFunction::SHGetSpecialFolderPathA)(
        owner, path, csidl, create);
}
UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) {
    return Bound<decltype(::GetWindowsDirectoryA)>(DeclaredFunction::GetWindowsDirectoryA)(buffer, size);
}
UINT GetSystemDirectoryA(LPSTR buffer, UINT size) {
    return Bound<decltype(::GetSystemDirectoryA)>(DeclaredFunction::GetSystemDirectoryA)(buffer, size);
}
DWORD GetTempPathA(DWORD size, LPSTR buffer) {
    return Bound<decltype(::GetTempPathA)>(DeclaredFunction::GetTempPathA)(size, buffer);
}
int MultiByteToWideChar(UINT code_page, DWORD flags, LPCCH text, int text_length, LPWSTR out,
                        int out_capacity) {
    return Bound<decltype(::MultiByteToWideChar)>(DeclaredFunction::MultiByteToWideChar)(
        code_page, flags, text, text_length, out, out_capacity);
}
int WideCharToMultiByte(UINT code_page, DWORD flags, LPCWCH text, int text_length, LPSTR out,
                        int out_capacity, LPCCH default_char, LPBOOL used_default) {
    return Bound<decltype(::WideCharToMultiByte)>(DeclaredFunction::WideCharToMultiByte)(code_page, flags, text, text_length, out, out_capacity,
                                               default_char, used_default);
}
BOOL PathIsDirectoryA(LPCSTR path) {
    return Bound<decltype(::PathIsDirectoryA)>(DeclaredFunction::PathIsDirectoryA)(path);
}

}  // namespace declared
}  // namespace pemrix::win
