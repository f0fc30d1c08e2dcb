#pragma once

#include <windows.h>

namespace pemrix::gui {

enum class ImageButtonState { Normal, Hover, Pressed };

// The image button's state machine, free of windows so it can be tested on
// its own. `captured` is the mouse capture the button should hold.
struct ImageButtonMachine {
    ImageButtonState state = ImageButtonState::Normal;
    bool captured = false;

    void PointerMoved(bool over, bool left_held, bool enabled);
    void LeftPressed(bool over, bool enabled);
    // True when the release clicks the button.
    bool LeftReleased(bool over, bool enabled);
    // The capture went elsewhere (released by us or taken by the system).
    void CaptureLost() { captured = false; }
};

struct ImageButtonPictures {
    HBITMAP normal = nullptr;
    HBITMAP hover = nullptr;
    HBITMAP pressed = nullptr;
    HBITMAP disabled = nullptr;
};

// Feeds a mouse message of a button window to `machine`, brings the mouse
// capture in line with it and repaints when the state changed. True when
// the message is one of the button's mouse messages; `clicked` then says
// whether the release clicked the button.
bool DriveButton(HWND window, ImageButtonMachine& machine, UINT message, WPARAM w, LPARAM l, bool& clicked);

// The one place that picks the picture, by state priority.
HBITMAP PictureShown(const ImageButtonPictures& pictures, ImageButtonState state, bool enabled);

// The image button as a child window; it repaints at once on every change
// of state or of its enabled flag. A click reaches the parent as WM_COMMAND
// with MAKEWPARAM(id, BN_CLICKED). The pictures are borrowed.
HWND CreateImageButton(HWND parent, RECT bounds, UINT id, const ImageButtonPictures& pictures);

}  // namespace pemrix::gui
