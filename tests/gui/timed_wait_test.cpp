/*
 * Checks WaitIsOver's arithmetic on 32-bit tick counts, including a count that wraps past
 * 0xFFFFFFFF during the wait. It also checks that WaitProcessingMessages dispatches messages for
 * the whole wait, including ones posted during it, while leaving a queued quit message in the
 * queue.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <vector>

#include "gui/timed_wait.h"

namespace pemrix::gui {
namespace {

TEST(WaitIsOver, CountsElapsedTicksAcrossTheWrap) {
    struct Case {
        const char* name;
        std::uint32_t start, now, ms;
        bool over;
    };
    // The wait is over only when the elapsed ticks exceed ms: 3000 - 1000 = 2000 is not over, but
    // 2001 is. Across the wrap, 0x100 ticks pass before reaching zero, so now = 0x100 gives 512
    // elapsed and now = 0x7D1 gives 2257.
    const Case cases[] = {
        {"just begun", 1000, 1000, 2000, false},
        {"exactly the time", 1000, 3000, 2000, false},
        {"one tick past", 1000, 3001, 2000, true},
        // start + 2000 wraps to 0x6D0: comparing now with it would end the
        // wait 16 ms after it began.
        {"sum wraps, just begun", 0xFFFFFF00u, 0xFFFFFF10u, 2000, false},
        {"tick wraps during the wait", 0xFFFFFF00u, 0x00000100u, 2000, false},
        {"tick wrapped, time over", 0xFFFFFF00u, 0x000007D1u, 2000, true},
        {"zero wait", 5, 6, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.over, WaitIsOver(c.start, c.now, c.ms)) << "start " << c.start << " now " << c.now;
    }
}

// The WM_APP-range messages, in the order Recorder received them.
std::vector<UINT> g_seen;

LRESULT CALLBACK Recorder(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message >= WM_APP) {
        g_seen.push_back(message);
        // A message posted while the wait runs is processed in it too.
        if (message == WM_APP + 1) PostMessageW(window, WM_APP + 2, 0, 0);
        return 0;
    }
    return DefWindowProcW(window, message, w, l);
}

TEST(WaitProcessingMessages, ProcessesMessagesForTheWholeTimeAndLeavesQuit) {
    WNDCLASSW cls{};
    cls.lpfnWndProc = Recorder;
    cls.hInstance = GetModuleHandleW(nullptr);
    cls.lpszClassName = L"PemrixWaitRecorder";
    RegisterClassW(&cls);
    // HWND_MESSAGE makes a message-only window: it is never shown but still gets posted messages.
    HWND window = CreateWindowW(L"PemrixWaitRecorder", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, cls.hInstance, nullptr);
    ASSERT_NE(nullptr, window);
    g_seen.clear();

    // The application message is queued before the quit message. The wait must dispatch it and the
    // message it posts, yet leave the quit message to be found afterwards.
    PostMessageW(window, WM_APP + 1, 0, 0);
    PostQuitMessage(3);
    const ULONGLONG before = GetTickCount64();
    WaitProcessingMessages(300);
    // GetTickCount64 does not wrap, so this difference needs no wrap handling.
    const ULONGLONG waited = GetTickCount64() - before;

    EXPECT_GE(waited, 300u);
    EXPECT_EQ((std::vector<UINT>{WM_APP + 1, WM_APP + 2}), g_seen);
    MSG msg;
    // The first message left must be the quit message with its code 3, which shows the wait did
    // not consume it.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(static_cast<UINT>(WM_QUIT), msg.message);
    EXPECT_EQ(3u, msg.wParam);
    DestroyWindow(window);
}

}  // namespace
}  // namespace pemrix::gui
