#include <windows.h>

#include "installer/program_start.h"
#include "platform/platform_start.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const int exit_code = pemrix::installer::ProgramStart();
    pemrix::platform::ShutDownPlatform();
    return exit_code;
}
