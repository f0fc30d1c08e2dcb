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

// The one place that picks the picture, by state priority.
HBITMAP PictureShown(const ImageButtonPictures& pictures, ImageButtonState state, bool enabled);

// Paints the picture that a button's state picks (null when there is none)
// over the button's client area.
using ButtonPainter = void (*)(HWND window, HDC dc, HBITMAP picture);

// What a button window is made from, passed as its creation parameter and
// copied: its pictures, and how it paints them (null: at their natural size
// from the top left corner).
struct ButtonCreation {
    ImageButtonPictures pictures;
    ButtonPainter paint = nullptr;
};

// The window procedure of every button driven by ImageButtonMachine: the
// image button's class and the skin kit's button register it. The machine
// holds the mouse capture it asks for, and the button repaints at once on
// every change of state or of its enabled flag. A click reaches the parent
// as WM_COMMAND with MAKEWPARAM(id, BN_CLICKED) and the button as lParam.
LRESULT CALLBACK ButtonWindowProc(HWND window, UINT message, WPARAM w, LPARAM l);

// The image button as a child window; it repaints at once on every change
// of state or of its enabled flag. A click reaches the parent as WM_COMMAND
// with MAKEWPARAM(id, BN_CLICKED). The pictures are borrowed.
HWND CreateImageButton(HWND parent, RECT bounds, UINT id, const ImageButtonPictures& pictures);

}  // namespace pemrix::gui
