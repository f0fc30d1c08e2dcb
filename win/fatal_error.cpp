/*
 * Blocks on a message box with no owner window, then ends the process, so the call never returns.
 */
#include "win/fatal_error.h"

#include <windows.h>

namespace pemrix::win {

void FatalError(const char* message) {
    MessageBoxA(nullptr, message, "Pemrix", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
    ExitProcess(static_cast<UINT>(-1));
}

}  // namespace pemrix::win
