/*
 * Keeps a table of Windows functions named by text and binds each one to its address on first use,
 * by loading its library and looking the name up; a name that cannot be bound goes to FatalError.
 * The wrappers in `declared` turn the cached address into the function's own pointer type and call
 * it. ReplaceBinding can put any address into a row, and putting null there makes the next call
 * bind by name again.
 */
#include "platform/declared_functions.h"

#include <string>

#include "platform/fatal_error.h"

namespace pemrix::platform {

namespace {

// One row per DeclaredFunction: the export name, the library to load, and the address once bound,
// which is null until then.
struct Declaration {
    const char* name;
    const char* library;  // as declared; null means "find it in shell32"
    FARPROC address;
};

// Rows are indexed by the DeclaredFunction value, so their order must follow that enumeration;
// LoadLibraryA adds ".dll" to a name with no extension, so "kernel32" and "kernel32.dll" name the
// same module.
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
// Checks only the row count against Count, not that each row sits at its own value.
static_assert(sizeof(g_table) / sizeof(g_table[0]) == static_cast<size_t>(DeclaredFunction::Count));

template <typename Fn>
Fn Bound(DeclaredFunction function) {
    // Fn must match the export's real signature and calling convention; nothing here checks that.
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(BoundAddress(function)));
}

}  // namespace

FARPROC BindByName(const char* library, const char* name) {
    // A null library means shell32.dll, and that name also appears in the error message.
    const char* file = library ? library : "shell32.dll";
    HMODULE module = LoadLibraryA(file);
    FARPROC address = module ? GetProcAddress(module, name) : nullptr;
    if (!address) {
        const std::string message = std::string("Cannot find the function ") + name + " in " + file + ".";
        FatalError(message.c_str());
    }
    return address;
}

FARPROC BoundAddress(DeclaredFunction function) {
    Declaration& entry = g_table[static_cast<size_t>(function)];
    // Binds only while the row is still null, so each function is looked up once until
    // ReplaceBinding clears it.
    if (!entry.address) entry.address = BindByName(entry.library, entry.name);
    return entry.address;
}

bool IsBound(DeclaredFunction function) {
    // Reports without binding, so it never loads a library.
    return g_table[static_cast<size_t>(function)].address != nullptr;
}

FARPROC ReplaceBinding(DeclaredFunction function, FARPROC address) {
    // An out-of-range value changes nothing and gives null; otherwise the previous address is
    // returned, which is null when the row was never bound.
    if (static_cast<size_t>(function) >= sizeof(g_table) / sizeof(g_table[0])) return nullptr;
    Declaration& entry = g_table[static_cast<size_t>(function)];
    const FARPROC previous = entry.address;
    entry.address = address;
    return previous;
}

namespace declared {

BOOL MakeSureDirectoryPathExists(PCSTR path) {
    return Bound<BOOL(WINAPI*)(PCSTR)>(DeclaredFunction::MakeSureDirectoryPathExists)(path);
}
LPSTR PathFindFileNameA(LPCSTR path) {
    return Bound<LPSTR(WINAPI*)(LPCSTR)>(DeclaredFunction::PathFindFileNameA)(path);
}
LPSTR PathFindExtensionA(LPCSTR path) {
    return Bound<LPSTR(WINAPI*)(LPCSTR)>(DeclaredFunction::PathFindExtensionA)(path);
}
BOOL SHGetSpecialFolderPathA(HWND owner, LPSTR path, int csidl, BOOL create) {
    return Bound<BOOL(WINAPI*)(HWND, LPSTR, int, BOOL)>(DeclaredFunction::SHGetSpecialFolderPathA)(
        owner, path, csidl, create);
}
UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) {
    return Bound<UINT(WINAPI*)(LPSTR, UINT)>(DeclaredFunction::GetWindowsDirectoryA)(buffer, size);
}
UINT GetSystemDirectoryA(LPSTR buffer, UINT size) {
    return Bound<UINT(WINAPI*)(LPSTR, UINT)>(DeclaredFunction::GetSystemDirectoryA)(buffer, size);
}
DWORD GetTempPathA(DWORD size, LPSTR buffer) {
    return Bound<DWORD(WINAPI*)(DWORD, LPSTR)>(DeclaredFunction::GetTempPathA)(size, buffer);
}
int MultiByteToWideChar(UINT code_page, DWORD flags, LPCCH text, int text_length, LPWSTR out,
                        int out_capacity) {
    return Bound<int(WINAPI*)(UINT, DWORD, LPCCH, int, LPWSTR, int)>(DeclaredFunction::MultiByteToWideChar)(
        code_page, flags, text, text_length, out, out_capacity);
}
int WideCharToMultiByte(UINT code_page, DWORD flags, LPCWCH text, int text_length, LPSTR out,
                        int out_capacity, LPCCH default_char, LPBOOL used_default) {
    return Bound<int(WINAPI*)(UINT, DWORD, LPCWCH, int, LPSTR, int, LPCCH, LPBOOL)>(
        DeclaredFunction::WideCharToMultiByte)(code_page, flags, text, text_length, out, out_capacity,
                                               default_char, used_default);
}
BOOL PathIsDirectoryA(LPCSTR path) {
    return Bound<BOOL(WINAPI*)(LPCSTR)>(DeclaredFunction::PathIsDirectoryA)(path);
}

}  // namespace declared
}  // namespace pemrix::platform
