// PemrixUpdate.exe: shows the update log that is installed beside it.

#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

#include "product/gdi_objects.h"
#include "product/own_folder.h"
#include "product/top_level_window.h"

namespace {


constexpr char kWindowClass[] = "PemrixUpdateWindow";
constexpr char kTitle[] = "Pemrix Update";
// Read from the program's own folder, not from the current one.
constexpr char kLogFile[] = "\\UpdateLog.txt";
constexpr char kFontFile[] = "\\TTF\\DejaVuMono.ttf";
constexpr char kFontFace[] = "DejaVu Sans Mono";
constexpr int kTextHeight = 15;

// Passed by address as the creation parameter and read in WM_CREATE, while Run keeps the font and
// the text alive.
struct WindowSetup {
    HFONT font;
    const std::string* text;
};

std::string ReadLog(const std::string& path) {
    // Binary mode keeps line ends as stored; a file that cannot be opened reads as an empty
    // string.
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A multi-line edit control breaks lines only at "\r\n"; the log has "\n".
std::string WithWindowsLineEnds(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Adds "\r" only before a lone "\n": "a\nb\r\nc" becomes "a\r\nb\r\nc", and a leading "\n"
        // also gets one.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

LRESULT CALLBACK UpdateWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_CREATE: {
        const auto* setup = static_cast<const WindowSetup*>(reinterpret_cast<const CREATESTRUCTA*>(lparam)->lpCreateParams);
        // The edit control takes a copy of the text and starts with no size; a later WM_SIZE gives
        // it the whole client area.
        HWND edit = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", setup->text->c_str(),
                                    WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0, 0, 0,
                                    0, window, nullptr, reinterpret_cast<const CREATESTRUCTA*>(lparam)->hInstance, nullptr);
        // Returning -1 makes CreateWindowExA fail, and RunTopLevelWindow then returns 1.
        if (edit == nullptr) return -1;
        SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(setup->font), FALSE);
        return 0;
    }
    case WM_SIZE:
        // The edit control is the window's only child; when it is missing, GetWindow gives null
        // and nothing moves.
        if (HWND edit = GetWindow(window, GW_CHILD)) MoveWindow(edit, 0, 0, LOWORD(lparam), HIWORD(lparam), TRUE);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

int Run(HINSTANCE instance, int show) {
    const std::string folder = pemrix::product::OwnFolder();
    const std::string text = WithWindowsLineEnds(ReadLog(folder + kLogFile));
    // Registered before the font is made, so the face can resolve to this file; font is declared
    // after it and so is destroyed first.
    const auto font_file = pemrix::product::AddPrivateFontFile(folder + kFontFile);
    const auto font = pemrix::product::CreateFontByFace(kFontFace, kTextHeight, FW_NORMAL);

    WindowSetup setup{font.get(), &text};
    return pemrix::product::RunTopLevelWindow(instance, show, {kWindowClass, kTitle, UpdateWindowProc, 640, 420}, &setup);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    return pemrix::product::ExitCodeOf([&] { return Run(instance, show); });
}
