#include "gui/child_control.h"
#include "gui/gdi_object.h"
#include "gui/skin/kit.h"
#include "gui/skin/kit_internal.h"

namespace pemrix::skin {

namespace {

// Every state picture fills the button, whatever its own size; without one
// the button shows what lies under it.
void PaintStretched(HWND window, HDC dc, HBITMAP picture) {
    RECT client{};
    GetClientRect(window, &client);
    const SIZE size = gui::BitmapSize(picture);
    if (size.cx <= 0 || size.cy <= 0) {
        PaintParentBackground(window, dc);
        return;
    }
    gui::ScopedMemoryDC source(dc);
    gui::ScopedSelection selected(source.get(), picture);
    SetStretchBltMode(dc, HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchBlt(dc, 0, 0, client.right, client.bottom, source.get(), 0, 0, size.cx, size.cy, SRCCOPY);
}

}  // namespace

HWND CreateButtonEx(HWND parent, RECT bounds, UINT id, const ButtonSkin& skin) {
    RegisterKitClasses();
    gui::ButtonCreation creation{skin, PaintStretched};
    return gui::CreateChildControl(parent, kButtonExClass, bounds, id, &creation);
}

}  // namespace pemrix::skin
