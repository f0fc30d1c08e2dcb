/*
 * Lets ApplyDragAnywhere consume a message; only the messages it leaves are translated and
 * dispatched.
 */
#include "platform/message_dispatch.h"

#include "platform/drag_anywhere.h"

namespace pemrix::platform {

void DispatchQueuedMessage(MSG& msg) {
    if (ApplyDragAnywhere(msg)) return;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

}  // namespace pemrix::platform
