/*
 * Turns a queued left press into a caption drag of its loaded window. A press directly on such a
 * window posts the drag and is still delivered. A press on a direct child control whose kind
 * allows dragging posts the drag and is withheld.
 */
#include "gui/drag_anywhere.h"

#include "gui/window_events.h"

namespace pemrix::gui {

bool ApplyDragAnywhere(const MSG& msg) {
    if (msg.message != WM_LBUTTONDOWN || !msg.hwnd) return false;
    if (const LoadedWindow* window = FindLoadedByHandle(msg.hwnd)) {
        if (window->source->drag_anywhere) PostMessageW(window->handle, WM_NCLBUTTONDOWN, HTCAPTION, 0);
        return false;
    }
    const LoadedWindow* window = FindLoadedByHandle(GetParent(msg.hwnd));
    if (!window || !window->source->drag_anywhere) return false;
    for (const LoadedControl& control : window->controls) {
        if (control.handle != msg.hwnd) continue;
        if (!AllowsDragging(control.source->kind)) return false;
        PostMessageW(window->handle, WM_NCLBUTTONDOWN, HTCAPTION, 0);
        return true;
    }
    return false;
}

}  // namespace pemrix::gui
