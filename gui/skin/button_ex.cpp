#include "gui/child_control.h"
#include "gui/gdi_object.h"
#include "gui/skin/kit.h"
#include "gui/skin/kit_internal.h"

namespace pemrix::skin {

using gui::PointerOver;
using gui::Repaint;

namespace {

struct ButtonState {
    ButtonSkin skin;
    bool hot = false;      // pointer over it
    bool pressing = false;  // left button went down on it and is held
};

HBITMAP PictureFor(HWND window, const ButtonState& state) {
    const ButtonSkin& skin = state.skin;
    HBITMAP chosen = skin.normal;
    if (!IsWindowEnabled(window)) chosen = skin.disabled ? skin.disabled : skin.normal;
    else if (state.pressing && state.hot && skin.pressed) chosen = skin.pressed;
    else if (state.hot && skin.hover) chosen = skin.hover;
    return chosen;
}

void PaintButton(HWND window, HDC dc, const ButtonState& state) {
    RECT client{};
    GetClientRect(window, &client);
    HBITMAP picture = PictureFor(window, state);
    const SIZE size = gui::BitmapSize(picture);
    if (size.cx <= 0 || size.cy <= 0) {
        PaintParentBackground(window, dc);
        return;
    }
    // Every state picture fills the button, whatever its own size.
    gui::ScopedMemoryDC source(dc);
    gui::ScopedSelection selected(source.get(), picture);
    SetStretchBltMode(dc, HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchBlt(dc, 0, 0, client.right, client.bottom, source.get(), 0, 0, size.cx, size.cy, SRCCOPY);
}

}  // namespace

LRESULT CALLBACK ButtonExProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    auto* state = StateOf<ButtonState>(window);
    try {
        switch (message) {
            case WM_NCCREATE: {
                const auto* create = reinterpret_cast<const CREATESTRUCTW*>(l);
                auto* created = new ButtonState{*static_cast<const ButtonSkin*>(create->lpCreateParams)};
                SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
                break;
            }
            case WM_NCDESTROY:
                delete state;
                SetWindowLongPtrW(window, GWLP_USERDATA, 0);
                break;
            case WM_ERASEBKGND:
                return 1;
            case WM_PAINT: {
                const gui::ScopedPaint paint(window);
                if (state) PaintButton(window, paint.get(), *state);
                return 0;
            }
            case WM_MOUSEMOVE: {
                if (!state) break;
                const bool over = PointerOver(window, l);
                if (over && !state->hot) {
                    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window, 0};
                    TrackMouseEvent(&track);
                }
                if (over != state->hot) {
                    state->hot = over;
                    Repaint(window);
                }
                return 0;
            }
            case WM_MOUSELEAVE:
                if (state && state->hot && GetCapture() != window) {
                    state->hot = false;
                    Repaint(window);
                }
                return 0;
            case WM_LBUTTONDOWN:
                if (!state) break;
                state->pressing = true;
                state->hot = true;
                SetCapture(window);
                Repaint(window);
                return 0;
            case WM_LBUTTONUP: {
                if (!state) break;
                const bool click = state->pressing && PointerOver(window, l);
                state->pressing = false;
                if (GetCapture() == window) ReleaseCapture();
                state->hot = PointerOver(window, l);
                Repaint(window);
                if (click) {
                    SendMessageW(GetParent(window), WM_COMMAND,
                                 MAKEWPARAM(GetDlgCtrlID(window), 0), reinterpret_cast<LPARAM>(window));
                }
                return 0;
            }
            case WM_CAPTURECHANGED:
                if (state && state->pressing) {
                    state->pressing = false;
                    Repaint(window);
                }
                return 0;
            case WM_ENABLE:
                Repaint(window);
                return 0;
        }
        return DefWindowProcW(window, message, w, l);
    } catch (...) {
        return message == WM_NCCREATE ? FALSE : 0;
    }
}

HWND CreateButtonEx(HWND parent, RECT bounds, UINT id, const ButtonSkin& skin) {
    RegisterKitClasses();
    return gui::CreateChildControl(parent, kButtonExClass, bounds, id, const_cast<ButtonSkin*>(&skin));
}

}  // namespace pemrix::skin
