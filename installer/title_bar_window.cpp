#include "installer/title_bar_window.h"

#include "installer/main_window.h"
#include "gui/window_properties.h"

namespace pemrix::installer {
namespace {

using gui::ControlKind;
using gui::ControlTemplate;

// The kit controls' look beyond their geometry is the kit's own.
const ControlTemplate kTitleBarControls[] = {
    {.name = "标签EX1",
     .kind = ControlKind::LabelEx,
     .left = 7, .top = 6, .width = 256, .height = 16,
     .text = L"v1.0.2.27",
     .font = L"微软雅黑"},
    {.name = "按钮EX1",
     .kind = ControlKind::ButtonEx,
     .left = 471, .top = 3, .width = 26, .height = 20,
     .clicked = OnCloseButtonClicked},
    {.name = "窗口EX1",
     .kind = ControlKind::WindowEx,
     .left = 0, .top = 0, .width = 48, .height = 48},
};

}  // namespace

// Every setting the template leaves out is the platform's default.
const gui::WindowTemplate TitleBarWindow = {
    .name = "TitleBarWindow",
    .left = 50, .top = 50, .width = 500, .height = 27,
    .controls = kTitleBarControls,
    .created = OnTitleBarCreated,
};

void OnTitleBarCreated() {
    gui::SetLabelText(TitleBarWindow, "标签EX1", "v1.1");
    gui::MakeVisible(MainWindow);
    gui::MakeVisible(TitleBarWindow);
}

// Also during the installation's wait: a problem it has met is told first.
void OnCloseButtonClicked() {
    EndInstaller();
}

}  // namespace pemrix::installer
