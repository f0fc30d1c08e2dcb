#include "installer/program_start.h"

#include "installer/main_window.h"
#include "installer/title_bar_window.h"
#include "platform/message_loop.h"
#include "platform/platform_start.h"
#include "platform/window_loading.h"

namespace pemrix::installer {

std::int32_t ProgramStart() {
    static const platform::WindowTemplate* const templates[] = {&MainWindow, &TitleBarWindow};
    platform::StartPlatform(templates);
    platform::LoadStartupWindow(MainWindow);
    if (platform::AnyWindowLoaded()) platform::RunMessageLoop();
    return 0;
}

}  // namespace pemrix::installer
