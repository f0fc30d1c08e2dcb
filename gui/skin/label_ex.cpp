/*
 * Implements the skin label, a child window that lets clicks through. Its state, two fonts and a
 * colour, lives in GWLP_USERDATA from WM_NCCREATE to WM_NCDESTROY. Each paint composes the
 * parent's background and the window text in a memory bitmap and copies the result in one BitBlt.
 * The text is drawn in the style's font, or in a Latin message font when that font lacks a glyph
 * for any character.
 */
#include <string>

#include "gui/gdi_object.h"
#include "gui/skin/kit.h"
#include "gui/skin/kit_internal.h"

namespace pemrix::skin {
namespace {

struct LabelState {
    gui::ScopedFont font;
    // For text the face cannot show: GDI substitutes a font when the face is
    // missing, and the substitute may lack Latin letters (Wine's does in a
    // Chinese locale without Chinese fonts that have them).
    gui::ScopedFont fallback;
    COLORREF colour = 0;
};

HFONT MakeFont(const LabelStyle& style) {
    const std::wstring face(style.font_face);
    // A negative height asks for that character height in pixels rather than the cell height: e.g.
    // font_height 12 gives -12.
    return CreateFontW(-style.font_height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                       face.c_str());
}

// The system's message font for Latin text, at the label's height.
HFONT MakeFallbackFont(const LabelStyle& style) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return nullptr;
    metrics.lfMessageFont.lfHeight = -style.font_height;
    // ANSI_CHARSET steers the font mapper to a font with Latin letters.
    metrics.lfMessageFont.lfCharSet = ANSI_CHARSET;
    metrics.lfMessageFont.lfQuality = CLEARTYPE_QUALITY;
    return CreateFontIndirectW(&metrics.lfMessageFont);
}

// Whether the font selected into `dc` has a glyph for every character.
bool HasGlyphs(HDC dc, const std::wstring& text) {
    if (text.empty()) return true;
    // GDI writes one WORD per character; a wstring of equal length serves as the buffer because
    // wchar_t is 16 bits on Windows.
    std::wstring indices(text.size(), L'\0');
    if (GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), reinterpret_cast<WORD*>(indices.data()),
                         GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR)
        return true;
    // GGI_MARK_NONEXISTING_GLYPHS writes 0xFFFF for each character without a glyph.
    return indices.find(static_cast<wchar_t>(0xFFFF)) == std::wstring::npos;
}

struct LabelCreation {
    const LabelStyle* style;
};

void PaintLabel(HWND window, HDC target, const LabelState& state) {
    RECT client{};
    GetClientRect(window, &client);
    // Drawn off screen and copied in one go: no flicker of the background.
    gui::ScopedMemoryDC dc(target);
    gui::ScopedBitmap canvas(CreateCompatibleBitmap(target, client.right, client.bottom));
    // A failed DC or bitmap leaves the label unpainted for this pass.
    if (!dc.get() || !canvas) return;
    gui::ScopedSelection selected_canvas(dc.get(), canvas.get());
    PaintParentBackground(window, dc.get());

    const int length = GetWindowTextLengthW(window);
    // The buffer has room for the terminating null, and is then cut back to the text's length.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));

    // When no font could be made, the stock GUI font stands in.
    gui::ScopedSelection selected_font(dc.get(), state.font ? state.font.get() : GetStockObject(DEFAULT_GUI_FONT));
    // The fallback replaces the font for the whole text, not only for the missing characters.
    if (!HasGlyphs(dc.get(), text) && state.fallback) SelectObject(dc.get(), state.fallback.get());
    SetBkMode(dc.get(), TRANSPARENT);
    SetTextColor(dc.get(), state.colour);
    // Single line, vertically centred, & shown literally, with an ellipsis when the text
    // overflows.
    DrawTextW(dc.get(), text.c_str(), static_cast<int>(text.size()), &client,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    BitBlt(target, 0, 0, client.right, client.bottom, dc.get(), 0, 0, SRCCOPY);
}

}  // namespace

LRESULT CALLBACK LabelExProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    try {
        switch (message) {
            case WM_NCCREATE: {
                const auto* create = reinterpret_cast<const CREATESTRUCTW*>(l);
                const auto* creation = static_cast<const LabelCreation*>(create->lpCreateParams);
                // If new throws, the catch below returns FALSE and the window's creation fails.
                auto state = new LabelState;
                state->font.reset(MakeFont(*creation->style));
                state->fallback.reset(MakeFallbackFont(*creation->style));
                state->colour = creation->style->colour;
                SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
                break;
            }
            case WM_NCDESTROY:
                delete StateOf<LabelState>(window);
                SetWindowLongPtrW(window, GWLP_USERDATA, 0);
                break;
            case WM_SETTEXT: {
                const LRESULT result = DefWindowProcW(window, message, w, l);
                // No erase is requested because the label repaints its whole area itself.
                InvalidateRect(window, nullptr, FALSE);
                return result;
            }
            case WM_ERASEBKGND:
                return 1;
            case WM_NCHITTEST:
                // Presses fall through to the window under the label.
                return HTTRANSPARENT;
            case WM_PAINT: {
                const gui::ScopedPaint paint(window);
                if (const auto* state = StateOf<LabelState>(window)) PaintLabel(window, paint.get(), *state);
                return 0;
            }
        }
        return DefWindowProcW(window, message, w, l);
    } catch (...) {
        // No exception leaves the procedure into the system; a failure at WM_NCCREATE stops
        // creation.
        return message == WM_NCCREATE ? FALSE : 0;
    }
}

HWND CreateLabelEx(HWND parent, RECT bounds, UINT id, std::wstring_view text, const LabelStyle& style) {
    RegisterKitClasses();
    // Copied to gain the terminating null that CreateWindowExW needs.
    const std::wstring initial(text);
    // The style is read only during WM_NCCREATE, so pointing at the caller's object is enough.
    LabelCreation creation{&style};
    return CreateWindowExW(0, kLabelExClass, initial.c_str(), WS_CHILD | WS_VISIBLE, bounds.left, bounds.top,
                           bounds.right - bounds.left, bounds.bottom - bounds.top, parent,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), GetModuleHandleW(nullptr), &creation);
}

}  // namespace pemrix::skin
