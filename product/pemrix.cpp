// Pemrix.exe, the product's main program: one window that shows the
// product's name in a typeface that travels with it in "TTF\".

#include <windows.h>

#include <string>

#include "product/gdi_objects.h"
#include "product/own_folder.h"
#include "product/top_level_window.h"

namespace {


constexpr char kWindowClass[] = "PemrixMainWindow";
constexpr char kTitle[] = "Pemrix";
// OwnFolder has no final backslash, so this relative path starts with one.
constexpr char kFontFile[] = "\\TTF\\DejaVuSerif.ttf";
constexpr char kFontFace[] = "DejaVu Serif";
constexpr int kNameHeight = 72;

// Clears the client area, then draws the title centred on a single line in `font`, with a
// transparent background over the fill.
void PaintName(HWND window, HFONT font) {
    const pemrix::gui::ScopedPaint paint(window);
    RECT client{};
    GetClientRect(window, &client);
    FillRect(paint.get(), &client, GetSysColorBrush(COLOR_WINDOW));
    const pemrix::gui::ScopedSelection selected(paint.get(), font);
    SetBkMode(paint.get(), TRANSPARENT);
    SetTextColor(paint.get(), RGB(0x20, 0x3A, 0x60));
    DrawTextA(paint.get(), kTitle, -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_NCCREATE: {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lparam);
        // WM_NCCREATE arrives before any WM_PAINT, so the font passed as the creation parameter is
        // in the user data before it is read; the break lets DefWindowProcA return TRUE so
        // creation goes on.
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        break;
    }
    case WM_PAINT:
        PaintName(window, reinterpret_cast<HFONT>(GetWindowLongPtrA(window, GWLP_USERDATA)));
        return 0;
    case WM_DESTROY:
        // Ends RunTopLevelWindow's message loop, which then returns 0 as the exit code.
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

int Run(HINSTANCE instance, int show) {
    // Registered before the font is made, so that the face resolves to our file.
    const auto font_file = pemrix::product::AddPrivateFontFile(pemrix::product::OwnFolder() + kFontFile);
    // Declared after font_file, so the font is destroyed first and the file stays registered while
    // the font exists; both live until the window's loop ends.
    const auto font = pemrix::product::CreateFontByFace(kFontFace, kNameHeight, FW_NORMAL);

    return pemrix::product::RunTopLevelWindow(instance, show, {kWindowClass, kTitle, MainWindowProc, 480, 270}, font.get());
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    // An exception thrown from Run becomes exit code 1.
    return pemrix::product::ExitCodeOf([&] { return Run(instance, show); });
}
