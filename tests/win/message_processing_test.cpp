/*
 * Tests ProcessPendingMessages with a message-only window whose procedure records each message
 * from WM_APP up into g_seen. SetUp clears g_seen after creating the window. TearDown destroys the
 * window and empties the queue, so no message carries over into the next test.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "win/message_processing.h"

namespace pemrix::win {
namespace {

std::vector<UINT> g_seen;

LRESULT CALLBACK Recorder(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message >= WM_APP) {
        g_seen.push_back(message);
        return 0;
    }
    return DefWindowProcW(window, message, w, l);
}

class MessageProcessing : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSW cls{};
        cls.lpfnWndProc = Recorder;
        cls.hInstance = GetModuleHandleW(nullptr);
        cls.lpszClassName = L"PemrixRecorder";
        // From the second test on the class is already registered and RegisterClassW fails. The
        // result is ignored, since CreateWindowW still finds the class.
        RegisterClassW(&cls);
        // HWND_MESSAGE makes a message-only window, which receives posted messages without showing
        // anything.
        window_ = CreateWindowW(L"PemrixRecorder", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, cls.hInstance, nullptr);
        ASSERT_NE(nullptr, window_);
        g_seen.clear();
    }
    void TearDown() override {
        DestroyWindow(window_);
        MSG msg;
        // The empty loop removes every message left, a WM_QUIT included.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    HWND window_ = nullptr;
};

TEST_F(MessageProcessing, DispatchesEverythingQueued) {
    PostMessageW(window_, WM_APP + 1, 0, 0);
    PostMessageW(window_, WM_APP + 2, 0, 0);
    ProcessPendingMessages();
    EXPECT_EQ((std::vector<UINT>{WM_APP + 1, WM_APP + 2}), g_seen);
    MSG msg;
    // The queue is empty afterwards, so every posted message was taken.
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(MessageProcessing, QuitStaysQueued) {
    PostMessageW(window_, WM_APP + 1, 0, 0);
    // PostQuitMessage queues WM_QUIT with 7 in wParam.
    PostQuitMessage(7);
    ProcessPendingMessages();
    // The second call shows that WM_QUIT survives a later pass as well; it is neither dispatched
    // nor removed.
    ProcessPendingMessages();
    EXPECT_EQ(std::vector<UINT>{WM_APP + 1}, g_seen);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(static_cast<UINT>(WM_QUIT), msg.message);
    EXPECT_EQ(7u, msg.wParam);
}

}  // namespace
}  // namespace pemrix::win
