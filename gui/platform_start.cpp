/*
 * Brings up the GUI thread's shared services once: COM and GDI+ in one heap object, the program
 * folder as the current directory, the kit classes, and every still picture the templates name,
 * preloaded through TemplatePicture. ShutDownPlatform releases those pictures before deleting the
 * services, so GDI+ is still running while they go.
 */
#include "gui/platform_start.h"

#include <windows.h>

#include <memory>
#include <string>

#include "gui/picture.h"
#include "gui/skin/kit.h"
#include "gui/window_events.h"
#include "win/com_apartment.h"

namespace pemrix::gui {
namespace {

struct PlatformServices {
    // Declared before gdiplus, so COM closes after GDI+ has shut down.
    win::ComApartment com;
    GdiplusSession gdiplus;
};

PlatformServices* g_services = nullptr;

void UseProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        // A result equal to the buffer size may be a truncated path, so the loop doubles the
        // buffer and asks again.
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return;
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return;
    // E.g. C:\app.exe has its last slash at 2 and becomes C:\, while C:\dir\app.exe becomes
    // C:\dir.
    path.resize(slash == 2 && path[1] == L':' ? slash + 1 : slash);  // "C:\" keeps its backslash
    SetCurrentDirectoryW(path.c_str());
}

}  // namespace

void StartPlatform(std::span<const WindowTemplate* const> templates) {
    if (g_services) return;
    g_services = new PlatformServices;
    UseProgramFolder();
    skin::RegisterKitClasses();
    for (const WindowTemplate* window : templates) {
        TemplatePicture(window->background_picture);
        for (const ControlTemplate& control : window->controls) {
            // Picture box bytes are skipped here because its player decodes them itself.
            if (control.kind == ControlKind::PictureBox) continue;
            for (const wchar_t* picture : control.pictures) TemplatePicture(picture);
            if (control.kind == ControlKind::ButtonEx)
                for (const wchar_t* picture : skin::kDefaultButtonSkin) TemplatePicture(picture);
            if (control.kind == ControlKind::WindowEx) TemplatePicture(skin::kDefaultWindowFace);
        }
    }
}

void ShutDownPlatform() {
    ReleaseTemplatePictures();
    delete std::exchange(g_services, nullptr);
}

}  // namespace pemrix::gui
