#include "gui/message_box.h"

#include <optional>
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

    // A quit message waiting in the queue would close the box at once: it is
    // held back until the box is answered. The loss of the last window posts
    // one, so the box shown again looks for it again.
    std::optional<WPARAM> quit;
    const auto show = [&](HWND owned_by) {
        MSG waiting{};
        if (PeekMessageW(&waiting, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) && !quit) quit = waiting.wParam;
        return MessageBoxA(owned_by, text.c_str(), caption.c_str(), style);
    };
    int answer = show(owner_handle);
    // A box goes with its owner, unanswered: one whose owner went while it
    // was up is shown again without one.
    if (answer == 0 && owner_handle && !IsWindow(owner_handle)) answer = show(nullptr);
    if (quit) PostQuitMessage(static_cast<int>(*quit));

    for (HWND window : disabled) {
        if (IsWindow(window)) EnableWindow(window, TRUE);
    }
    return answer;
}

}  // namespace pemrix::gui
