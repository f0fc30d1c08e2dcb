/*
 * Tests the installer's start-up with its real templates and handlers. Each test starts the
 * platform with MainWindow and TitleBarWindow, loads MainWindow as the start-up window, and then
 * checks the result both through the gui property calls and directly through Win32. TearDown
 * destroys the loaded windows, dispatches whatever that left in the queue, and only then shuts the
 * platform down.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "installer/main_window.h"
#include "installer/title_bar_window.h"
#include "gui/platform_start.h"
#include "gui/window_loading.h"
#include "gui/window_properties.h"

namespace pemrix::installer {
namespace {

using gui::Property;

class StartUp : public ::testing::Test {
protected:
    void SetUp() override {
        static const gui::WindowTemplate* const templates[] = {&MainWindow, &TitleBarWindow};
        gui::StartPlatform(templates);
    }
    void TearDown() override {
        gui::DestroyLoadedWindows();
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        gui::ShutDownPlatform();
    }
};

// The installer's own templates and handlers: everything of the start-up
// is done when the load of MainWindow returns, before any message is
// processed.
TEST_F(StartUp, LoadOfMainWindowLeavesBothShownWithTheStripOnItsCorner) {
    gui::LoadStartupWindow(MainWindow);
    // Both windows are expected centred as a 500 by 300 window; on a 1920 by 1080 screen that
    // gives left (1920-500)/2 = 710 and top (1080-300)/2 = 390.
    const std::int32_t left = (GetSystemMetrics(SM_CXSCREEN) - 500) / 2;
    const std::int32_t top = (GetSystemMetrics(SM_CYSCREEN) - 300) / 2;
    struct Case {
        const char* window;
        const gui::WindowTemplate* source;
    };
    const Case cases[] = {{"MainWindow", &MainWindow}, {"TitleBarWindow", &TitleBarWindow}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        ASSERT_TRUE(gui::IsLoaded(*c.source));
        EXPECT_EQ(left, gui::GetWindowProperty(*c.source, Property::Left));
        EXPECT_EQ(top, gui::GetWindowProperty(*c.source, Property::Top));
        EXPECT_EQ(1, gui::GetWindowProperty(*c.source, Property::Visible));
    }
    // The strip is expected to be in front right after the load, lying over MainWindow's top-left
    // corner, as wide as MainWindow and 27 pixels high.
    HWND strip = GetForegroundWindow();
    RECT rect{};
    GetWindowRect(strip, &rect);
    EXPECT_EQ(left, rect.left);
    EXPECT_EQ(top, rect.top);
    EXPECT_EQ(500, rect.right - rect.left);
    EXPECT_EQ(27, rect.bottom - rect.top);
    HWND label = GetWindow(strip, GW_CHILD);
    wchar_t text[32] = {};
    GetWindowTextW(label, text, 32);
    EXPECT_EQ(std::wstring(L"v1.1"), text);
}

TEST_F(StartUp, StripFollowsEveryMoveAndIsLeftAloneOnceClosed) {
    gui::LoadStartupWindow(MainWindow);
    struct Case {
        std::int32_t left, top;
    };
    // The cases include a negative left and a far-right position, so the strip must follow even
    // off-screen positions.
    const Case cases[] = {{100, 80}, {-20, 400}, {1200, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.left << "," << c.top);
        gui::MoveWindowTo(MainWindow, c.left, c.top);
        EXPECT_EQ(c.left, gui::GetWindowProperty(TitleBarWindow, Property::Left));
        EXPECT_EQ(c.top, gui::GetWindowProperty(TitleBarWindow, Property::Top));
    }
    // Esc closes the strip alone; moves of MainWindow then go on without it.
    SendMessageW(GetForegroundWindow(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(gui::IsLoaded(TitleBarWindow));
    gui::MoveWindowTo(MainWindow, 300, 200);
    EXPECT_EQ(300, gui::GetWindowProperty(MainWindow, Property::Left));
    EXPECT_TRUE(gui::IsLoaded(MainWindow));
}

}  // namespace
}  // namespace pemrix::installer
