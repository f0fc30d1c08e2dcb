#pragma once

#include <windows.h>

#include <string>

namespace pemrix::win {

// An installer is started from a downloads folder, where other programs and
// web pages leave files: a DLL there named like one of Windows' own would
// run inside the installer. So libraries come from the system folder only.

// Makes the system folder the only place this process loads libraries and
// their dependencies from (without the search flags of newer Windows, at
// least takes the current folder out of the search).
void RestrictLibrarySearchToSystemFolder();

// The system library `name` ("gdiplus.dll"), loaded from the system folder;
// null when it is not there.
HMODULE LoadSystemLibrary(const char* name);

// `file` as Windows should open it when it names a system file: a bare file
// name ("wshom.ocx") becomes its full path in the system folder, since a
// search for a bare name would look in the program's folder and the current
// folder first. A name with a folder or drive in it stays as given. "" when
// the system folder cannot be had.
std::wstring SystemFilePath(const std::wstring& file);

// A function's address as a pointer of its own declared type: pass
// decltype(Name).
template <typename Fn>
Fn* AddressAs(FARPROC address) {
    return reinterpret_cast<Fn*>(reinterpret_cast<void*>(address));
}

}  // namespace pemrix::win
