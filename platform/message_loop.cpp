/*
 * Runs the thread's message loop until WM_QUIT and returns its exit code, with quit-on-last-window
 * turned on only while the loop runs.
 */
#include "platform/message_loop.h"

#include <windows.h>

#include "platform/message_dispatch.h"
#include "platform/window_events.h"

namespace pemrix::platform {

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
        // A GetMessageW error ends the loop with code 0.
        if (got == -1) break;
        DispatchQueuedMessage(msg);
    }
    SetQuitWhenLastWindowGoes(false);
    return code;
}

}  // namespace pemrix::platform
