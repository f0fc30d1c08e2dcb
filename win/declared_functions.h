#pragma once

#include <windows.h>

#include "win/system_library.h"

namespace pemrix::win {

// Windows functions that the program calls through a table of its own, each
// bound by name on its first call; the binding is kept. A function that
// cannot be bound is a fatal error.
enum class DeclaredFunction {
    MakeSureDirectoryPathExists,
    PathFindFileNameA,
    PathFindExtensionA,
    SHGetSpecialFolderPathA,
    GetWindowsDirectoryA,
    GetSystemDirectoryA,
    GetTempPathA,
    MultiByteToWideChar,
    WideCharToMultiByte,
    PathIsDirectoryA,
    Count,
};

// The address of `function`, bound on first use; the binding leaves the
// thread's last error as it was.
FARPROC BoundAddress(DeclaredFunction function);

// True once `function` has been bound in this process.
bool IsBound(DeclaredFunction function);

// Puts `address` in place of the binding that `function` keeps (null: bound
// by name again on its next call) and gives the binding before, null when
// none was made yet.
FARPROC ReplaceBinding(DeclaredFunction function, FARPROC address);

// Binds `name` from the system library `library` the way the table does; a
// failure is fatal. The table uses it for each of its entries.
FARPROC BindByName(const char* library, const char* name);

// The same, typed by the function's own declaration: pass decltype(Name).
template <typename Fn>
Fn* BindSystemFunction(const char* library, const char* name) {
    return AddressAs<Fn>(BindByName(library, name));
}

namespace declared {

BOOL MakeSureDirectoryPathExists(PCSTR path);
LPSTR PathFindFileNameA(LPCSTR path);
LPSTR PathFindExtensionA(LPCSTR path);
BOOL SHGetSpecialFolderPathA(HWND owner, LPSTR path, int csidl, BOOL create);
UINT GetWindowsDirectoryA(LPSTR buffer, UINT size);
UINT GetSystemDirectoryA(LPSTR buffer, UINT size);
DWORD GetTempPathA(DWORD size, LPSTR buffer);
int MultiByteToWideChar(UINT code_page, DWORD flags, LPCCH text, int text_length, LPWSTR out,
                        int out_capacity);
int WideCharToMultiByte(UINT code_page, DWORD flags, LPCWCH text, int text_length, LPSTR out,
                        int out_capacity, LPCCH default_char, LPBOOL used_default);
BOOL PathIsDirectoryA(LPCSTR path);

}  // namespace declared
}  // namespace pemrix::win
