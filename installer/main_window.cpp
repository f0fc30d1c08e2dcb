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
#include "win/owner.h"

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

constexpr std::uint32_t kWaitMs = 2000;

// The problems that the installation has met so far. A close during the
// wait tells them too: the user would otherwise never learn of them.
std::vector<InstallProblem> g_problems;
// The started product, and the tick count at which the wait after its start
// ends.
win::ScopedHandle g_product;
std::uint32_t g_wait_end = 0;
// From the click on the install button to the end.
bool g_installing = false;

}  // namespace

void EndInstaller() {
    // A close click that was queued while the end waited for the product
    // meets an end already under way.
    static bool ending = false;
    if (ending) return;
    ending = true;
    if (g_problems.empty()) gui::EndProgram(0);
    // A product that is still starting would put its window over the box and
    // take the keys meant for it: the box waits until the product's window
    // is up and active, at most until the wait would have ended.
    WaitForProductWindow(g_product, g_wait_end);
    // The box comes to the front, over the product's window.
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
    .close_requested = OnMainWindowCloseRequested,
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

// Before the installation the window closes and the program ends with the
// loop. Once it runs, the request takes the close button's road: the window
// stays until the end, so that a problem met is told in a box it owns.
bool OnMainWindowCloseRequested() {
    if (!g_installing) return true;
    EndInstaller();
    return false;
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
    g_installing = true;

    g_problems = InstallProduct(package, CarriedPackage());
    if (InstallationFailed(g_problems)) return EndInstaller();
    if (std::optional<InstallProblem> not_started = StartProduct(&g_product)) g_problems.push_back(*not_started);

    g_wait_end = GetTickCount() + kWaitMs;
    gui::WaitProcessingMessages(kWaitMs);
    EndInstaller();
}

}  // namespace pemrix::installer
