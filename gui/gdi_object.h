#pragma once

#include <windows.h>

#include <utility>

#include "win/owner.h"

namespace pemrix::gui {

// A GDI object (bitmap, font, brush), deleted once.
template <typename T>
struct GdiObject {
    using Value = T;
    static Value Empty() { return nullptr; }
    static bool Holds(Value value) { return value != nullptr; }
    static bool Free(Value value) { return DeleteObject(value) != FALSE; }
};
using ScopedBitmap = win::Owner<GdiObject<HBITMAP>>;
using ScopedFont = win::Owner<GdiObject<HFONT>>;
using ScopedBrush = win::Owner<GdiObject<HBRUSH>>;

// A memory DC of CreateCompatibleDC.
struct MemoryDC {
    using Value = HDC;
    static Value Empty() { return nullptr; }
    static bool Holds(Value value) { return value != nullptr; }
    static bool Free(Value value) { return DeleteDC(value) != FALSE; }
};

// A window's DC from GetDC, released on scope exit.
class ScopedWindowDC {
public:
    explicit ScopedWindowDC(HWND window) : window_(window), dc_(GetDC(window)) {}
    ScopedWindowDC(const ScopedWindowDC&) = delete;
    ScopedWindowDC& operator=(const ScopedWindowDC&) = delete;
    ~ScopedWindowDC() {
        if (dc_) ReleaseDC(window_, dc_);
    }
    HDC get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// A memory DC compatible with `reference`, deleted on scope exit.
class ScopedMemoryDC : public win::Owner<MemoryDC> {
public:
    explicit ScopedMemoryDC(HDC reference) : Owner(CreateCompatibleDC(reference)) {}
};

// Selects `object` into `dc` and puts the previous one back on scope exit.
class ScopedSelection {
public:
    ScopedSelection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
    ScopedSelection(const ScopedSelection&) = delete;
    ScopedSelection& operator=(const ScopedSelection&) = delete;
    ~ScopedSelection() {
        if (previous_ && previous_ != HGDI_ERROR) SelectObject(dc_, previous_);
    }

private:
    HDC dc_;
    HGDIOBJ previous_;
};

// BeginPaint .. EndPaint of a WM_PAINT.
class ScopedPaint {
public:
    explicit ScopedPaint(HWND window) : window_(window) { dc_ = BeginPaint(window_, &paint_); }
    ScopedPaint(const ScopedPaint&) = delete;
    ScopedPaint& operator=(const ScopedPaint&) = delete;
    ~ScopedPaint() { EndPaint(window_, &paint_); }
    HDC get() const { return dc_; }
    // Whether the background still has to be painted.
    bool erase() const { return paint_.fErase != FALSE; }

private:
    HWND window_;
    PAINTSTRUCT paint_{};
    HDC dc_ = nullptr;
};

// Paints `bitmap` at its natural size at x, y of `dc`.
inline void DrawBitmap(HDC dc, HBITMAP bitmap, int x, int y) {
    if (!bitmap) return;
    BITMAP info{};
    if (!GetObjectW(bitmap, sizeof info, &info)) return;
    ScopedMemoryDC source(dc);
    ScopedSelection selected(source.get(), bitmap);
    BitBlt(dc, x, y, info.bmWidth, info.bmHeight, source.get(), 0, 0, SRCCOPY);
}

// The pixel size of `bitmap`, or 0 x 0.
inline SIZE BitmapSize(HBITMAP bitmap) {
    BITMAP info{};
    if (!bitmap || !GetObjectW(bitmap, sizeof info, &info)) return SIZE{0, 0};
    return SIZE{info.bmWidth, info.bmHeight};
}

// Tiles `picture` over `area` of `dc` from its top left corner; false (and
// nothing painted) when there is no picture to tile.
inline bool DrawTiled(HDC dc, HBITMAP picture, const RECT& area) {
    const SIZE tile = BitmapSize(picture);
    if (tile.cx <= 0 || tile.cy <= 0) return false;
    ScopedMemoryDC source(dc);
    ScopedSelection selected(source.get(), picture);
    for (LONG y = area.top; y < area.bottom; y += tile.cy)
        for (LONG x = area.left; x < area.right; x += tile.cx)
            BitBlt(dc, x, y, tile.cx, tile.cy, source.get(), 0, 0, SRCCOPY);
    return true;
}

}  // namespace pemrix::gui
