/*
 * Hands the platform both window templates, loads MainWindow and pumps messages while any window
 * is loaded; the exit code is always 0.
 */
#include "installer/program_start.h"

#include "installer/main_window.h"
#include "installer/title_bar_window.h"
#include "gui/message_loop.h"
#include "gui/platform_start.h"
#include "gui/window_loading.h"

namespace pemrix::installer {

std::int32_t ProgramStart() {
    static const gui::WindowTemplate* const templates[] = {&MainWindow, &TitleBarWindow};
    gui::StartPlatform(templates);
    gui::LoadStartupWindow(MainWindow);
    if (gui::AnyWindowLoaded()) gui::RunMessageLoop();
    return 0;
}

}  // namespace pemrix::installer
