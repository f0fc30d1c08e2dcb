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

// The box of this process with the test's caption, when it is shown.
HWND ShownBox(DWORD process) {
    HWND found = FindWindowA("#32770", kCaption);
    DWORD found_process = 0;
    if (found) GetWindowThreadProcessId(found, &found_process);
    return found && found_process == process && IsWindowVisible(found) ? found : nullptr;
}

// Runs `look` on the first box of this process that shows, then answers it
// and every other box that shows, until `done`: a test whose box goes
// unanswered fails instead of hanging.
template <typename Look>
std::thread AnswerBoxes(std::atomic<bool>& done, Look look) {
    return std::thread([&done, look] {
        HWND first = nullptr;
        while (!done) {
            if (HWND box = ShownBox(GetCurrentProcessId())) {
                if (!first) {
                    first = box;
                    look(box);
                }
                PostMessageA(box, WM_COMMAND, IDOK, 0);
            }
            Sleep(20);
        }
    });
}

// A close request to the owner while the box is up would take the box with
// it, unanswered: the disabled owner refuses it.
TEST_F(MessageBoxTest, TheOwnerTakesNoCloseRequestWhileTheBoxIsUp) {
    HWND owner = FindLoaded(kBoxOwner)->handle;
    std::atomic<bool> done{false};
    std::atomic<bool> box_stayed{false};
    std::thread watcher = AnswerBoxes(done, [&](HWND box) {
        PostMessageA(owner, WM_CLOSE, 0, 0);
        Sleep(500);
        box_stayed = IsWindow(box) && IsWindowVisible(box);
    });
    const int answer = ShowMessageBox(kBoxOwner, "Something did not work.", kCaption, MB_OK | MB_ICONERROR);
    done = true;
    watcher.join();
    EXPECT_TRUE(box_stayed) << "the close request took the box away";
    EXPECT_EQ(IDOK, answer);
    EXPECT_TRUE(IsLoaded(kBoxOwner));
    EXPECT_TRUE(IsWindowEnabled(owner));
}

HWND g_owner_to_destroy = nullptr;
std::atomic<bool> g_box_seen{false};

// Runs in the box's own message loop: destroys the owner once the box has
// been seen.
void CALLBACK DestroyTheOwnerOnceSeen(HWND, UINT, UINT_PTR timer, DWORD) {
    if (!g_box_seen) return;
    KillTimer(nullptr, timer);
    DestroyWindow(g_owner_to_destroy);
}

// A box goes with its owner; one whose owner goes while it is up is shown
// again, without an owner, and answered. Where the loss of the last window
// posts the quit message, as it does while the message loop runs, the
// quit waits until the box is answered.
TEST_F(MessageBoxTest, ABoxWhoseOwnerGoesIsShownAgainWithoutOne) {
    for (const bool loop_runs : {false, true}) {
        SCOPED_TRACE(loop_runs ? "the loop runs" : "outside the loop");
        ASSERT_TRUE(LoadWindow(kBoxOwner));
        HWND owner = FindLoaded(kBoxOwner)->handle;
        g_owner_to_destroy = owner;
        g_box_seen = false;
        SetQuitWhenLastWindowGoes(loop_runs);
        std::atomic<bool> done{false};
        std::atomic<bool> first_owned{false};
        std::atomic<HWND> second_owner{owner};
        std::thread watcher([&] {
            HWND first = nullptr;
            while (!done) {
                HWND box = ShownBox(GetCurrentProcessId());
                if (box && !first) {
                    first = box;
                    first_owned = GetWindow(box, GW_OWNER) == owner;
                    g_box_seen = true;
                } else if (box && box != first) {
                    second_owner = GetWindow(box, GW_OWNER);
                    PostMessageA(box, WM_COMMAND, IDOK, 0);
                }
                Sleep(20);
            }
        });
        SetTimer(nullptr, 0, 50, DestroyTheOwnerOnceSeen);
        const int answer = ShowMessageBox(kBoxOwner, "Something did not work.", kCaption, MB_OK | MB_ICONERROR);
        done = true;
        watcher.join();
        SetQuitWhenLastWindowGoes(false);
        EXPECT_TRUE(first_owned);
        EXPECT_EQ(nullptr, second_owner.load()) << "the box was not shown again without an owner";
        EXPECT_EQ(IDOK, answer);
        EXPECT_FALSE(IsWindow(owner));
        MSG quit{};
        EXPECT_EQ(loop_runs, PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE);
    }
}

}  // namespace
}  // namespace pemrix::gui
