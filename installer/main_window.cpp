#include "installer/main_window.h"

#include <windows.h>

#include <optional>
#include <vector>

#include "installer/installation.h"
#include "installer/title_bar_window.h"
#include "package/file_package.h"
#include "gui/message_box.h"
#include "gui/program_end.h"
#include "gui/timed_wait.h"
#include "gui/window_loading.h"
#include "gui/window_properties.h"
#include "product/carried_package.h"

namespace pemrix::installer {
namespace {

using gui::ControlKind;
using gui::ControlTemplate;

const ControlTemplate kMainWindowControls[] = {
    {.name = "图形按钮1",
     .kind = ControlKind::ImageButton,
     .left = 150, .top = 255, .width = 200, .height = 30,
     .pictures = {L"BUTTON_NORMAL", L"BUTTON_HOVER", L"BUTTON_PRESSED", L"BUTTON_DISABLED"},
     .clicked = OnInstallButtonClicked},
    {.name = "图片框1",
     .kind = ControlKind::PictureBox,
     .left = 0, .top = 0, .width = 500, .height = 240,
     .pictures = {L"ANIMATION"},
     .left_button_down = OnPictureBoxMouseDown},
};

// The problems that the installation has met so far. A close during the
// wait tells them too: the user would otherwise never learn of them.
std::vector<InstallProblem> g_problems;

}  // namespace

void EndInstaller() {
    if (g_problems.empty()) gui::EndProgram(0);
    // The box comes to the front: the product, when it started, has just
    // shown its own window.
    gui::ShowMessageBox(MainWindow, ProblemReport(g_problems), "Pemrix", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
    gui::EndProgram(ExitCodeFor(g_problems));
}

const gui::WindowTemplate MainWindow = {
    .name = "MainWindow",
    .left = 50, .top = 50, .width = 500, .height = 300,
    .visible_at_load = false,
    .border = gui::BorderStyle::None,
    .caption = L"",
    .start_position = gui::StartPosition::CenterScreen,
    .show_in_taskbar = true,
    .always_on_top = false,
    .drag_anywhere = true,
    .background = RGB(255, 255, 255),
    .background_picture = L"BACKGROUND",
    .escape_closes = false,
    .controls = kMainWindowControls,
    .created = OnMainWindowCreated,
    .position_changed = OnMainWindowMoved,
};

void OnMainWindowCreated() {
    gui::LoadWindow(TitleBarWindow, &MainWindow);
}

void OnMainWindowMoved() {
    // The strip may have been closed alone; then there is nothing to move.
    if (!gui::IsLoaded(TitleBarWindow)) return;
    const std::int32_t left = gui::GetWindowProperty(MainWindow, gui::Property::Left);
    const std::int32_t top = gui::GetWindowProperty(MainWindow, gui::Property::Top);
    gui::MoveWindowTo(TitleBarWindow, left, top);
}

void OnPictureBoxMouseDown(std::int32_t, std::int32_t, std::int32_t) {
    gui::SendWindowMessage(MainWindow, WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

// Installs the product from the package that the program carries, starts
// it and ends the program with 0 after a wait. A step that fails is shown
// in Windows' message box: when the folder or a file failed, nothing after
// it runs and the program ends with 1; when the shortcut or the start
// failed, the rest runs first and it ends with 2.
void OnInstallButtonClicked() {
    // Never destroyed: the end of the program comes first.
    FilePackage package;

    // Before anything processes messages, so no second run can start.
    gui::MakeControlDisabled(MainWindow, "图形按钮1", true);

    g_problems = InstallProduct(package, CarriedPackage());
    if (InstallationFailed(g_problems)) EndInstaller();
    if (std::optional<InstallProblem> not_started = StartProduct()) g_problems.push_back(*not_started);

    gui::WaitProcessingMessages(2000);
    EndInstaller();
}

}  // namespace pemrix::installer
