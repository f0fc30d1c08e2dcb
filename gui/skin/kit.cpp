/*
 * Registers the skin kit's three window classes once per process. It also lets a kit control paint
 * its parent's background under itself by borrowing the parent's WM_ERASEBKGND handler.
 */
#include "gui/skin/kit.h"

#include "gui/child_control.h"
#include "gui/image_button.h"
#include "gui/skin/kit_internal.h"

namespace pemrix::skin {

void RegisterKitClasses() {
    static const bool registered = [] {
        const struct {
            const wchar_t* name;
            WNDPROC proc;
        } classes[] = {
            {kWindowExClass, WindowExProc},
            {kLabelExClass, LabelExProc},
            {kButtonExClass, gui::ButtonWindowProc},
        };
        for (const auto& c : classes) gui::RegisterControlClass(c.name, c.proc);
        return true;
    }();
    (void)registered;
}

void PaintParentBackground(HWND window, HDC dc) {
    HWND parent = GetParent(window);
    POINT origin{0, 0};
    MapWindowPoints(window, parent, &origin, 1);
    POINT previous{};
    // The DC is shifted by the control's offset in the parent, so the parent paints in its own
    // coordinates and only the part under the control lands; the old origin is restored
    // afterwards.
    SetViewportOrgEx(dc, -origin.x, -origin.y, &previous);
    SendMessageW(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    SetViewportOrgEx(dc, previous.x, previous.y, nullptr);
}

}  // namespace pemrix::skin
