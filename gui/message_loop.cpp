/*
 * Pumps the GUI thread's queue, with quit-on-last-window armed only while the loop runs. It
 * returns the WM_QUIT exit code, or 0 when GetMessageW fails.
 */
#include "gui/message_loop.h"

#include <windows.h>

#include "win/message_dispatch.h"
#include "gui/window_events.h"

namespace pemrix::gui {

int RunMessageLoop() {
    SetQuitWhenLastWindowGoes(true);
    MSG msg{};
    int code = 0;
    for (;;) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            code = static_cast<int>(msg.wParam);
            break;
        }
        if (got == -1) break;
        win::DispatchQueuedMessage(msg);
    }
    SetQuitWhenLastWindowGoes(false);
    return code;
}

}  // namespace pemrix::gui
