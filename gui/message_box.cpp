#include "gui/message_box.h"

#include <vector>

#include "gui/window_events.h"

namespace pemrix::gui {

int ShowMessageBox(const WindowTemplate& owner, const std::string& text, const std::string& caption, UINT style) {
    const LoadedWindow* loaded = FindLoaded(owner);
    HWND owner_handle = loaded ? loaded->handle : nullptr;

    // The box disables its owner alone: a window that the owner owns, such
    // as the strip, would still take clicks.
    std::vector<HWND> disabled;
    for (HWND window : LoadedWindowHandles()) {
        if (IsWindowEnabled(window)) {
            EnableWindow(window, FALSE);
            disabled.push_back(window);
        }
    }

    MSG quit{};
    const bool quit_waiting = PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
    int answer = MessageBoxA(owner_handle, text.c_str(), caption.c_str(), style);
    // A box goes with its owner, unanswered: one whose owner went while it
    // was up is shown again without one.
    if (answer == 0 && owner_handle && !IsWindow(owner_handle)) {
        answer = MessageBoxA(nullptr, text.c_str(), caption.c_str(), style);
    }
    if (quit_waiting) PostQuitMessage(static_cast<int>(quit.wParam));

    for (HWND window : disabled) {
        if (IsWindow(window)) EnableWindow(window, TRUE);
    }
    return answer;
}

}  // namespace pemrix::gui
