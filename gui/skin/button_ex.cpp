#include "gui/child_control.h"
#include "gui/gdi_object.h"
#include "gui/skin/kit.h"
#include "gui/skin/kit_internal.h"

namespace pemrix::skin {

using gui::Repaint;

namespace {

struct ButtonState {
    ButtonSkin skin;
    gui::ImageButtonMachine machine;
};

void PaintButton(HWND window, HDC dc, const ButtonState& state) {
    RECT client{};
    GetClientRect(window, &client);
    HBITMAP picture = gui::PictureShown(state.skin, state.machine.state, IsWindowEnabled(window) != FALSE);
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
    switch (message) {
        case WM_NCCREATE: {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(l);
            auto* created = new (std::nothrow) ButtonState{*static_cast<const ButtonSkin*>(create->lpCreateParams), {}};
            if (!created) return FALSE;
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
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED:
            if (state) {
                bool clicked = false;
                gui::DriveButton(window, state->machine, message, w, l, clicked);
                if (clicked) {
                    SendMessageW(GetParent(window), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(window), 0),
                                 reinterpret_cast<LPARAM>(window));
                }
            }
            return 0;
        case WM_ENABLE:
            Repaint(window);
            return 0;
    }
    return DefWindowProcW(window, message, w, l);
}

HWND CreateButtonEx(HWND parent, RECT bounds, UINT id, const ButtonSkin& skin) {
    RegisterKitClasses();
    return gui::CreateChildControl(parent, kButtonExClass, bounds, id, const_cast<ButtonSkin*>(&skin));
}

}  // namespace pemrix::skin
