#include "win/message_processing.h"

#include <windows.h>

#include "win/message_dispatch.h"

namespace pemrix::win {

void ProcessPendingMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        if (msg.message == WM_QUIT) return;
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return;
        if (msg.message == WM_QUIT) {
            // A quit posted between the two peeks: put it back for the loop.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        DispatchQueuedMessage(msg);
    }
}

}  // namespace pemrix::win
