#include "gui/timed_wait.h"

#include <windows.h>

#include "win/message_processing.h"

namespace pemrix::gui {

void WaitProcessingMessages(std::uint32_t milliseconds) {
    const std::uint32_t start = GetTickCount();
    for (;;) {
        win::ProcessPendingMessages();
        win::ProcessPendingMessages();
        const std::uint32_t elapsed = GetTickCount() - start;
        if (WaitIsOver(start, start + elapsed, milliseconds)) return;
        win::ProcessPendingMessages();
        win::ProcessPendingMessages();
        // Without MWMO_INPUTAVAILABLE only input that came after the last
        // look wakes the wait: a quit message left queued does not spin it.
        const DWORD remaining = milliseconds - elapsed + 1;
        MsgWaitForMultipleObjectsEx(0, nullptr, remaining, QS_ALLINPUT, 0);
    }
}

}  // namespace pemrix::gui
