// The message box of the window layer: owned by the loaded window, with
// every loaded window of the program disabled while it is up.

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <thread>

#include "gui/message_box.h"
#include "gui/platform_start.h"
#include "gui/window_events.h"
#include "gui/window_loading.h"

namespace pemrix::gui {
namespace {

extern const WindowTemplate kBoxOwner;
extern const WindowTemplate kBoxStrip;

void BoxOwnerCreated() { LoadWindow(kBoxStrip, &kBoxOwner); }

const WindowTemplate kBoxOwner = {
    .name = "BoxOwner", .left = 100, .top = 100, .width = 300, .height = 200, .visible_at_load = true,
    .border = BorderStyle::None, .start_position = StartPosition::Manual, .created = BoxOwnerCreated,
};
const WindowTemplate kBoxStrip = {
    .name = "BoxStrip", .left = 100, .top = 100, .width = 300, .height = 27, .visible_at_load = true,
    .start_position = StartPosition::Manual,
};

// What a second thread saw of the box while it was up.
struct Seen {
    HWND box = nullptr;
    HWND owner = nullptr;
    bool owner_enabled = true;
    bool strip_enabled = true;
};

constexpr char kCaption[] = "Message box test";

// Waits for the box of this process, looks at it and presses its button.
void WatchAndDismiss(DWORD process, HWND owner, HWND strip, Seen& seen) {
    for (int tries = 0; tries < 500 && !seen.box; ++tries) {
        HWND found = FindWindowA("#32770", kCaption);
        DWORD found_process = 0;
        if (found) GetWindowThreadProcessId(found, &found_process);
        if (found && found_process == process && IsWindowVisible(found)) {
            seen.owner = GetWindow(found, GW_OWNER);
            seen.owner_enabled = IsWindowEnabled(owner) != FALSE;
            seen.strip_enabled = IsWindowEnabled(strip) != FALSE;
            seen.box = found;
            PostMessageA(found, WM_COMMAND, IDOK, 0);
        } else {
            Sleep(20);
        }
    }
}

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        static const WindowTemplate* const templates[] = {&kBoxOwner, &kBoxStrip};
        StartPlatform(templates);
        ASSERT_TRUE(LoadWindow(kBoxOwner));
        ASSERT_TRUE(IsLoaded(kBoxStrip));
    }
    void TearDown() override {
        DestroyLoadedWindows();
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        ShutDownPlatform();
    }
};

TEST_F(MessageBoxTest, OwnedByTheWindowWithEveryWindowDisabledUntilDismissed) {
    HWND owner = FindLoaded(kBoxOwner)->handle;
    HWND strip = FindLoaded(kBoxStrip)->handle;
    // A quit message already queued must neither close the box unseen nor
    // be lost.
    PostQuitMessage(7);

    Seen seen;
    std::thread watcher(WatchAndDismiss, GetCurrentProcessId(), owner, strip, std::ref(seen));
    const int answer = ShowMessageBox(kBoxOwner, "Something did not work.", kCaption, MB_OK | MB_ICONERROR);
    watcher.join();

    ASSERT_NE(nullptr, seen.box) << "no box was seen";
    EXPECT_EQ(IDOK, answer);
    EXPECT_EQ(owner, seen.owner);
    EXPECT_FALSE(seen.owner_enabled);
    EXPECT_FALSE(seen.strip_enabled) << "the owned strip took input while the box was up";
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_TRUE(IsWindowEnabled(strip));
    MSG quit{};
    ASSERT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the quit message was lost";
    EXPECT_EQ(7u, quit.wParam);
}

TEST_F(MessageBoxTest, WithoutItsOwnerLoadedTheBoxHasNoOwner) {
    HWND strip = FindLoaded(kBoxStrip)->handle;
    HWND owner = FindLoaded(kBoxOwner)->handle;
    DestroyLoadedWindows();
    ASSERT_FALSE(IsLoaded(kBoxOwner));

    Seen seen;
    std::thread watcher(WatchAndDismiss, GetCurrentProcessId(), owner, strip, std::ref(seen));
    EXPECT_EQ(IDOK, ShowMessageBox(kBoxOwner, "Something did not work.", kCaption, MB_OK | MB_ICONERROR));
    watcher.join();
    ASSERT_NE(nullptr, seen.box);
    EXPECT_EQ(nullptr, seen.owner);
}

}  // namespace
}  // namespace pemrix::gui
