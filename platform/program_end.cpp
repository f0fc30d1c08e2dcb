/*
 * Tears down events, loaded windows and the platform, in that order, then ends the process with
 * the given code.
 */
#include "platform/program_end.h"

#include <windows.h>

#include "platform/platform_start.h"
#include "platform/window_events.h"
#include "platform/window_loading.h"

namespace pemrix::platform {

void EndProgram(int exit_code) {
    StopEvents();
    DestroyLoadedWindows();
    ShutDownPlatform();
    ExitProcess(static_cast<UINT>(exit_code));
}

}  // namespace pemrix::platform
