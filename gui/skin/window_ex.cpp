/*
 * Turns an existing window into a skinned one whose face bitmap is tiled over its whole outer
 * rectangle. CreateWindowExSkin first creates a child of the kit's window class. It then strips
 * the window's frame styles, keeping its outer size, so all of that size becomes client area, and
 * hooks the window with SkinnedWindowProc. The face bitmap rides along as the subclass's reference
 * data. The comctl32 subclassing functions are looked up once through Comctl32 and shared by the
 * creator and the subclass procedure, which unhooks itself on WM_NCDESTROY.
 */
#include <windows.h>
#include <commctrl.h>

#include "win/declared_functions.h"
#include "gui/gdi_object.h"
#include "gui/skin/kit.h"
#include "gui/skin/kit_internal.h"

namespace pemrix::skin {
namespace {

// Setting and removing the subclass must pass this same id together with SkinnedWindowProc; they
// identify one subclass on the window.
constexpr UINT_PTR kSubclassId = 0x50454D;

// The common controls' window subclassing, bound from the system folder.
struct Subclassing {
    decltype(::SetWindowSubclass)* SetWindowSubclass;
    decltype(::RemoveWindowSubclass)* RemoveWindowSubclass;
    decltype(::DefSubclassProc)* DefSubclassProc;
};

// The function-local static binds the three entry points on the first call only, and every later
// call returns the same table.
const Subclassing& Comctl32() {
    static const Subclassing functions{
        win::BindSystemFunction<decltype(::SetWindowSubclass)>("comctl32.dll", "SetWindowSubclass"),
        win::BindSystemFunction<decltype(::RemoveWindowSubclass)>("comctl32.dll", "RemoveWindowSubclass"),
        win::BindSystemFunction<decltype(::DefSubclassProc)>("comctl32.dll", "DefSubclassProc"),
    };
    return functions;
}

// Covers the whole client area; when DrawTiled reports failure, the system button-face colour
// fills it instead.
void PaintFace(HWND window, HDC dc, HBITMAP face) {
    RECT client{};
    GetClientRect(window, &client);
    if (!gui::DrawTiled(dc, face, client)) FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
}

// Paints the skinned window itself; everything else goes on to its own
// window procedure.
LRESULT CALLBACK SkinnedWindowProc(HWND window, UINT message, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR data) {
    const auto face = reinterpret_cast<HBITMAP>(data);
    switch (message) {
        case WM_ERASEBKGND:
            PaintFace(window, reinterpret_cast<HDC>(w), face);
            // Nonzero tells the system the background is erased, so the window's own procedure
            // never paints one.
            return 1;
        case WM_PAINT: {
            const gui::ScopedPaint paint(window);
            // Returning 0 here without DefSubclassProc keeps the window's own WM_PAINT handling
            // from running at all.
            if (paint.erase()) PaintFace(window, paint.get(), face);
            return 0;
        }
        case WM_NCDESTROY:
            // Unhooks before the window goes, then falls through so the window's own procedure
            // still receives WM_NCDESTROY.
            Comctl32().RemoveWindowSubclass(window, SkinnedWindowProc, kSubclassId);
            break;
    }
    return Comctl32().DefSubclassProc(window, message, w, l);
}

}  // namespace

LRESULT CALLBACK WindowExProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    return DefWindowProcW(window, message, w, l);
}

// Returns the component child, or null when it cannot be created; in that case the window's styles
// are left untouched.
HWND CreateWindowExSkin(HWND window, RECT bounds, UINT id, const WindowSkin& skin) {
    RegisterKitClasses();
    // The component itself is never shown: it only carries the skin.
    HWND component = CreateWindowExW(0, kWindowExClass, L"", WS_CHILD, bounds.left, bounds.top,
                                     bounds.right - bounds.left, bounds.bottom - bounds.top, window,
                                     reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), GetModuleHandleW(nullptr),
                                     nullptr);
    if (!component) return nullptr;

    RECT outer{};
    // Read before the styles change, so SetWindowPos below can give back the same outer size once
    // the frame is gone.
    GetWindowRect(window, &outer);
    const LONG_PTR frame = WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_BORDER |
                           WS_DLGFRAME;
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    // Only a top-level window loses its frame and becomes a popup; a child window keeps its style.
    if (!(style & WS_CHILD)) SetWindowLongPtrW(window, GWL_STYLE, (style & ~frame) | WS_POPUP);
    const LONG_PTR ex_style = GetWindowLongPtrW(window, GWL_EXSTYLE);
    SetWindowLongPtrW(window, GWL_EXSTYLE,
                      ex_style & ~(WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE | WS_EX_STATICEDGE));
    // The face handle is not freed here; it must stay valid while the subclass can still paint
    // with it.
    Comctl32().SetWindowSubclass(window, SkinnedWindowProc, kSubclassId, reinterpret_cast<DWORD_PTR>(skin.face));
    // The skinned window keeps its outer size: all of it is now client area.
    SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    InvalidateRect(window, nullptr, TRUE);
    return component;
}

}  // namespace pemrix::skin
