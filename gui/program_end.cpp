/*
 * Tears the program down in a fixed order: events stopped, windows destroyed, platform shut down,
 * then the process exits.
 */
#include "gui/program_end.h"

#include <windows.h>

#include "gui/platform_start.h"
#include "gui/window_events.h"
#include "gui/window_loading.h"

namespace pemrix::gui {

void EndProgram(int exit_code) {
    StopEvents();
    DestroyLoadedWindows();
    ShutDownPlatform();
    ExitProcess(static_cast<UINT>(exit_code));
}

}  // namespace pemrix::gui
