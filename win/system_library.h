#pragma once

#include <windows.h>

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

// A function's address as a pointer of its own declared type: pass
// decltype(Name).
template <typename Fn>
Fn* AddressAs(FARPROC address) {
    return reinterpret_cast<Fn*>(reinterpret_cast<void*>(address));
}

}  // namespace pemrix::win
