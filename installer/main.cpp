#include <windows.h>

#include "installer/program_start.h"
#include "gui/platform_start.h"
#include "win/system_library.h"

namespace {

// Runs as the loader attaches the process, before the run-time library's
// start-up and every constructor: nothing can load a library before the
// search is restricted to the system folder.
void NTAPI RestrictLibrarySearchOnAttach(PVOID, DWORD reason, PVOID) {
    if (reason == DLL_PROCESS_ATTACH) pemrix::win::RestrictLibrarySearchToSystemFolder();
}

}  // namespace

// The loader calls the callbacks of the ".CRT$XL?" sections in name order;
// the run-time library's own sit in ".CRT$XLC" and later.
extern "C" __attribute__((section(".CRT$XLB"), used)) const PIMAGE_TLS_CALLBACK pemrix_restrict_library_search =
    RestrictLibrarySearchOnAttach;

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const int exit_code = pemrix::installer::ProgramStart();
    pemrix::gui::ShutDownPlatform();
    return exit_code;
}
