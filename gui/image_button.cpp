/*
 * Implements the image button. A window-free machine turns pointer events into a state and a
 * wanted mouse capture. The window procedure feeds mouse messages to it, brings the real capture
 * in line through Apply, repaints on change, and sends BN_CLICKED to the parent. Each window owns
 * a heap Button copied from its ButtonCreation, held in GWLP_USERDATA from WM_NCCREATE to
 * WM_NCDESTROY.
 */
#include "gui/image_button.h"

#include <new>

#include "gui/child_control.h"
#include "gui/gdi_object.h"

namespace pemrix::gui {

// While the left button is held, leaving keeps the capture, so the release outside still reaches
// the button; the state goes back to Normal and shows Pressed again on return.
void ImageButtonMachine::PointerMoved(bool over, bool left_held, bool enabled) {
    if (!enabled) {
        captured = false;
        return;
    }
    if (over) {
        captured = true;
        state = left_held ? ImageButtonState::Pressed : ImageButtonState::Hover;
    } else {
        state = ImageButtonState::Normal;
        if (!left_held) captured = false;
    }
}

// A press outside or on a disabled button changes nothing.
void ImageButtonMachine::LeftPressed(bool over, bool enabled) {
    if (!over || !enabled) return;
    state = ImageButtonState::Pressed;
    captured = true;
}

// The capture is given up on every release; a click needs the pointer over an enabled button.
bool ImageButtonMachine::LeftReleased(bool over, bool enabled) {
    captured = false;
    if (!over || !enabled) return false;
    state = ImageButtonState::Normal;
    return true;
}

namespace {

// Brings the real capture in line with the machine's, then repaints when
// the state changed.
void Apply(HWND window, const ImageButtonMachine& machine, ImageButtonState before) {
    // ReleaseCapture here sends this window WM_CAPTURECHANGED, whose CaptureLost leaves the
    // already false flag unchanged.
    if (machine.captured && GetCapture() != window) SetCapture(window);
    if (!machine.captured && GetCapture() == window) ReleaseCapture();
    if (machine.state != before) Repaint(window);
}

// Feeds a mouse message of a button window to `machine`, brings the mouse
// capture in line with it and repaints when the state changed. True when
// the message is one of the button's mouse messages; `clicked` then says
// whether the release clicked the button.
bool DriveButton(HWND window, ImageButtonMachine& machine, UINT message, WPARAM w, LPARAM l, bool& clicked) {
    clicked = false;
    const bool enabled = IsWindowEnabled(window) != FALSE;
    const ImageButtonState before = machine.state;
    switch (message) {
        case WM_MOUSEMOVE:
            // The cast to short keeps coordinates left of or above the window negative while the
            // button holds the capture, so they test as outside.
            machine.PointerMoved(PointerOver(window, l), (w & MK_LBUTTON) != 0, enabled);
            break;
        case WM_LBUTTONDOWN:
            machine.LeftPressed(PointerOver(window, l), enabled);
            break;
        case WM_LBUTTONUP:
            clicked = machine.LeftReleased(PointerOver(window, l), enabled);
            break;
        case WM_CAPTURECHANGED:
            // Returns before Apply, so losing the capture never takes it back or repaints.
            machine.CaptureLost();
            return true;
        default:
            return false;
    }
    Apply(window, machine, before);
    return true;
}

}  // namespace

// A disabled picture wins when present; a missing hover or pressed picture falls back to normal,
// e.g. a disabled button without a disabled picture shows its state's picture.
HBITMAP PictureShown(const ImageButtonPictures& pictures, ImageButtonState state, bool enabled) {
    if (!enabled && pictures.disabled) return pictures.disabled;
    if (state == ImageButtonState::Hover && pictures.hover) return pictures.hover;
    if (state == ImageButtonState::Pressed && pictures.pressed) return pictures.pressed;
    return pictures.normal;
}

namespace {

constexpr wchar_t kImageButtonClass[] = L"PemrixImageButton";

struct Button {
    ButtonCreation made;
    ImageButtonMachine machine;
};

// Null before WM_NCCREATE and after WM_NCDESTROY, hence the checks below.
Button* ButtonOf(HWND window) { return reinterpret_cast<Button*>(GetWindowLongPtrW(window, GWLP_USERDATA)); }

}  // namespace

LRESULT CALLBACK ButtonWindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    Button* button = ButtonOf(window);
    switch (message) {
        case WM_NCCREATE: {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(l);
            // Copies the creation data, so CreateImageButton's local may end once CreateWindowExW
            // returns; returning FALSE makes window creation fail.
            auto* made = new (std::nothrow) Button{*static_cast<const ButtonCreation*>(create->lpCreateParams), {}};
            if (!made) return FALSE;
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(made));
            break;
        }
        case WM_NCDESTROY:
            delete button;
            // Cleared so that any later message finds null instead of freed memory.
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            break;
        case WM_ERASEBKGND:
            // Reports the background as erased, so nothing is painted under the picture.
            return 1;
        case WM_PAINT: {
            const ScopedPaint paint(window);
            if (button) {
                HBITMAP picture =
                    PictureShown(button->made.pictures, button->machine.state, IsWindowEnabled(window) != FALSE);
                if (button->made.paint) {
                    button->made.paint(window, paint.get(), picture);
                } else {
                    DrawBitmap(paint.get(), picture, 0, 0);
                }
            }
            return 0;
        }
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED:
            if (button) {
                bool clicked = false;
                DriveButton(window, button->machine, message, w, l, clicked);
                if (clicked) {
                    // Sent synchronously: the parent handles the click before this message
                    // returns.
                    SendMessageW(GetParent(window), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(window), BN_CLICKED),
                                 reinterpret_cast<LPARAM>(window));
                }
            }
            return 0;
        case WM_ENABLE:
            // The disabled picture must show although the caller may go on
            // without processing messages for a while.
            Repaint(window);
            return 0;
    }
    return DefWindowProcW(window, message, w, l);
}

HWND CreateImageButton(HWND parent, RECT bounds, UINT id, const ImageButtonPictures& pictures) {
    // The static registers the class once, on the first call; a failed registration is not
    // retried.
    static const bool registered = RegisterControlClass(kImageButtonClass, ButtonWindowProc);
    (void)registered;
    // A null painter draws the picture at its natural size from the top left corner.
    ButtonCreation creation{pictures, nullptr};
    return CreateChildControl(parent, kImageButtonClass, bounds, id, &creation);
}

}  // namespace pemrix::gui
