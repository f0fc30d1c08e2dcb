/*
 * Drives the window layer end to end through real Win32 windows built from templates. It covers
 * load order, geometry and styles, moves and resizes, drag-anywhere presses, buttons, labels,
 * Escape and close requests, the end of the message loop, and animated pictures. Recording
 * handlers append to g_events and g_mouse_downs, which the fixture clears before each test.
 * kMain's created handler loads kStrip owned by kMain, and the strip's handler sets its label and
 * shows both windows, so one LoadWindow(kMain) builds the pair. After each test the fixture
 * destroys what is loaded and dispatches what is queued before shutting the platform down.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <windows.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "gui/drag_anywhere.h"
#include "gui/message_loop.h"
#include "gui/picture.h"
#include "gui/picture_box.h"
#include "gui/platform_start.h"
#include "gui/window_events.h"
#include "gui/window_loading.h"
#include "gui/window_properties.h"

namespace pemrix::gui {
namespace {

// Test templates with recording handlers, shaped like the installer's two
// windows: a borderless DragAnywhere window whose created event loads an
// owned, skinned strip.
std::vector<std::string> g_events;
// The arguments of one picture-box left-button-down event, as PictureDown receives them.
struct MouseDown {
    std::int32_t x, y, keys;
};
std::vector<MouseDown> g_mouse_downs;

// Declared ahead because the handlers above the definitions refer to these templates.
extern const WindowTemplate kMain;
extern const WindowTemplate kStrip;
extern const WindowTemplate kDoomed;

void Record(const char* event) {
    g_events.emplace_back(event);
}

// Loads the strip inside kMain's created event. That is why all of the strip's events come between
// "main created" and main's own moved and resized events.
void MainCreated() {
    Record("main created");
    LoadWindow(kStrip, &kMain);
}
void MainMoved() { Record("main moved"); }
void MainResized() { Record("main resized"); }
// Replaces the template's label text with "v1.1" and shows the strip last. The tests rely on that
// when they take the foreground window to be the strip.
void StripCreated() {
    Record("strip created");
    SetLabelText(kStrip, "标签EX1", "v1.1");
    MakeVisible(kMain);
    MakeVisible(kStrip);
}
void StripMoved() { Record("strip moved"); }
void StripResized() { Record("strip resized"); }
void ButtonClicked() { Record("button clicked"); }
void CloseClicked() { Record("close clicked"); }
void PictureDown(std::int32_t x, std::int32_t y, std::int32_t keys) {
    Record("picture down");
    g_mouse_downs.push_back({x, y, keys});
}

// Tests reach these controls by child index through ControlOf: 0 is the image button, 1 the
// picture box. The order here is relied on.
const ControlTemplate kMainControls[] = {
    {.name = "图形按钮1", .kind = ControlKind::ImageButton, .left = 150, .top = 255, .width = 200, .height = 30,
     .pictures = {L"BUTTON_NORMAL", L"BUTTON_HOVER", L"BUTTON_PRESSED", L"BUTTON_DISABLED"},
     .clicked = ButtonClicked},
    {.name = "图片框1", .kind = ControlKind::PictureBox, .left = 0, .top = 0, .width = 500, .height = 240,
     .pictures = {L"ANIMATION"}, .left_button_down = PictureDown},
};

// Although left and top are 50, the tests expect this window centred on the screen. escape_closes
// is false, so Escape must leave it loaded.
const WindowTemplate kMain = {
    .name = "MainWindow", .left = 50, .top = 50, .width = 500, .height = 300,
    .border = BorderStyle::None, .drag_anywhere = true, .background = RGB(255, 255, 255),
    .background_picture = L"BACKGROUND", .escape_closes = false, .controls = kMainControls,
    .created = MainCreated, .position_changed = MainMoved, .size_changed = MainResized,
};

// As with kMainControls, index order matters: ControlOf(strip, 0) is the label and
// ControlOf(strip, 1) the close button.
const ControlTemplate kStripControls[] = {
    {.name = "标签EX1", .kind = ControlKind::LabelEx, .left = 7, .top = 6, .width = 256, .height = 16,
     .text = L"v1.0.2.27", .font = L"微软雅黑"},
    {.name = "按钮EX1", .kind = ControlKind::ButtonEx, .left = 471, .top = 3, .width = 26, .height = 20,
     .clicked = CloseClicked},
    {.name = "窗口EX1", .kind = ControlKind::WindowEx, .left = 0, .top = 0, .width = 48, .height = 48},
};

const WindowTemplate kStrip = {
    .name = "TitleBarWindow", .left = 50, .top = 50, .width = 500, .height = 27, .controls = kStripControls,
    .created = StripCreated, .position_changed = StripMoved, .size_changed = StripResized,
};

// Closes its own window during the created event. LoadWindow still returns true, and no moved
// event may follow for a window that is gone.
void DoomedCreated() {
    Record("doomed created");
    SendWindowMessage(kDoomed, WM_CLOSE, 0, 0);
}
void DoomedMoved() { Record("doomed moved"); }

const WindowTemplate kDoomed = {
    .name = "Doomed", .width = 200, .height = 100, .created = DoomedCreated, .position_changed = DoomedMoved,
};

// Whether the close handler lets the window close.
bool g_let_close = true;
// The return value decides whether the close goes ahead. The record lets a case tell whether the
// handler was asked at all.
bool GuardedCloseRequested() {
    Record("close asked");
    return g_let_close;
}

const WindowTemplate kGuarded = {
    .name = "Guarded", .width = 200, .height = 100, .close_requested = GuardedCloseRequested,
};

// Dispatches what is queued (a pending WM_PAINT stays queued until its
// window is painted, so it must be dispatched, not dropped).
void Drain() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

// Hit-tests one pixel inside the top-left corner reported by the properties. The hit may land on a
// child control, such as the picture box at 0,0 in kMain, so it climbs to the root. This needs no
// other window covering that point.
HWND HandleOf(const WindowTemplate& window) {
    // The probe a person's tools would use: the top-level window at its
    // place with our class.
    const POINT at{GetWindowProperty(window, Property::Left) + 1, GetWindowProperty(window, Property::Top) + 1};
    HWND found = WindowFromPoint(at);
    return found ? GetAncestor(found, GA_ROOT) : nullptr;
}

// An index past the last child yields nullptr, which the callers assert against.
HWND ControlOf(HWND window, int index) {
    // Child windows are listed in creation order.
    std::vector<HWND> children;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) children.push_back(child);
    return index < static_cast<int>(children.size()) ? children[static_cast<std::size_t>(index)] : nullptr;
}

class WindowLayer : public ::testing::Test {
protected:
    // Only kMain and kStrip are registered here. kDoomed and kGuarded are loaded without being in
    // this list.
    void SetUp() override {
        static const WindowTemplate* const templates[] = {&kMain, &kStrip};
        StartPlatform(templates);
        g_events.clear();
        g_mouse_downs.clear();
    }
    // Dispatching after the destruction lets queued paint and destroy-related messages be handled
    // before the platform shuts down.
    void TearDown() override {
        DestroyLoadedWindows();
        Drain();
        ShutDownPlatform();
    }
};

// Created events come first, nested as the handlers call each other. Moved and resized follow
// creation, and the strip's come before main's because the strip finishes loading inside main's
// created event.
TEST_F(WindowLayer, LoadRaisesEventsAfterCreationWithTheStripsNestedInCreated) {
    ASSERT_TRUE(LoadWindow(kMain));
    const std::vector<std::string> expected = {
        "main created", "strip created", "strip moved", "strip resized", "main moved", "main resized",
    };
    EXPECT_EQ(expected, g_events);
}

TEST_F(WindowLayer, WindowsHaveTheirTemplatesGeometryAndStyles) {
    ASSERT_TRUE(LoadWindow(kMain));
    const int screen_w = GetSystemMetrics(SM_CXSCREEN), screen_h = GetSystemMetrics(SM_CYSCREEN);
    HWND main = HandleOf(kMain);
    ASSERT_NE(nullptr, main);
    RECT outer{}, client{};
    GetWindowRect(main, &outer);
    GetClientRect(main, &client);
    // Centred by the window's own size: on a 1920 x 1080 screen, (1920 - 500) / 2 = 710 and (1080
    // - 300) / 2 = 390. The client area equals the outer size because there is no frame.
    EXPECT_EQ((screen_w - 500) / 2, outer.left);
    EXPECT_EQ((screen_h - 300) / 2, outer.top);
    EXPECT_EQ(500, client.right);
    EXPECT_EQ(300, client.bottom);
    const LONG_PTR style = GetWindowLongPtrW(main, GWL_STYLE);
    EXPECT_TRUE(style & WS_POPUP) << std::hex << style;
    EXPECT_FALSE(style & (WS_CAPTION | WS_SYSMENU | WS_THICKFRAME)) << std::hex << style;
    EXPECT_TRUE(GetWindowLongPtrW(main, GWL_EXSTYLE) & WS_EX_APPWINDOW);
    // No owner plus WS_EX_APPWINDOW: the main window is the program's top-level window.
    EXPECT_EQ(nullptr, GetWindow(main, GW_OWNER));

    // The strip: created centred by its own size, then moved onto MainWindow
    // by nobody here (no handler of this template moves it), skinned to a
    // borderless 500 x 27 pop-up owned by MainWindow.
    RECT strip_outer{}, strip_client{};
    HWND strip = nullptr;
    // Walks the whole z-order for a window owned by main. If there were several, the last one
    // found would be kept.
    for (HWND w = GetWindow(main, GW_HWNDFIRST); w; w = GetWindow(w, GW_HWNDNEXT))
        if (GetWindow(w, GW_OWNER) == main) strip = w;
    ASSERT_NE(nullptr, strip);
    GetWindowRect(strip, &strip_outer);
    GetClientRect(strip, &strip_client);
    // Integer centring of the strip's own height: on a 1080-pixel screen, (1080 - 27) / 2 = 526.
    EXPECT_EQ((screen_w - 500) / 2, strip_outer.left);
    EXPECT_EQ((screen_h - 27) / 2, strip_outer.top);
    // Outer and client sizes match at 500 x 27, so the strip has no frame left.
    EXPECT_EQ(500, strip_outer.right - strip_outer.left);
    EXPECT_EQ(27, strip_outer.bottom - strip_outer.top);
    EXPECT_EQ(500, strip_client.right);
    EXPECT_EQ(27, strip_client.bottom);
    EXPECT_FALSE(GetWindowLongPtrW(strip, GWL_STYLE) & WS_CAPTION);
    EXPECT_FALSE(GetWindowLongPtrW(strip, GWL_EXSTYLE) & WS_EX_APPWINDOW);
    EXPECT_EQ(strip, GetForegroundWindow()) << "the strip, shown last, is the active window";

    struct Case {
        const char* control;
        std::int32_t left, top;
    };
    const Case cases[] = {{"图形按钮1", 150, 255}, {"图片框1", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        EXPECT_EQ(c.left, GetControlProperty(kMain, c.control, Property::Left));
        EXPECT_EQ(c.top, GetControlProperty(kMain, c.control, Property::Top));
        EXPECT_EQ(1, GetControlProperty(kMain, c.control, Property::Visible));
        EXPECT_EQ(0, GetControlProperty(kMain, c.control, Property::Disabled));
    }
}

// The owner check comes before any creation, so no created event is recorded and nothing stays
// loaded.
TEST_F(WindowLayer, LoadWithAnOwnerThatIsNotLoadedLoadsNothing) {
    EXPECT_FALSE(LoadWindow(kStrip, &kMain));
    EXPECT_FALSE(IsLoaded(kStrip));
    EXPECT_FALSE(AnyWindowLoaded());
    EXPECT_TRUE(g_events.empty());
}

TEST_F(WindowLayer, WindowGoneInCreatedRaisesNoLaterEvent) {
    EXPECT_TRUE(LoadWindow(kDoomed));
    EXPECT_EQ(std::vector<std::string>{"doomed created"}, g_events);
    EXPECT_FALSE(IsLoaded(kDoomed));
}

TEST_F(WindowLayer, MovesRaisePositionChangedOnlyForANewPosition) {
    ASSERT_TRUE(LoadWindow(kMain));
    struct Case {
        std::int32_t dx, dy;
        bool raises;
    };
    // Each move is relative to the position left by the one before. A move by 0,0 lands on the
    // same place and must raise nothing.
    const Case cases[] = {{10, 5, true}, {0, 0, false}, {-30, 0, true}, {0, 7, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "move by " << c.dx << "," << c.dy);
        g_events.clear();
        const std::int32_t left = GetWindowProperty(kMain, Property::Left);
        const std::int32_t top = GetWindowProperty(kMain, Property::Top);
        MoveWindowTo(kMain, left + c.dx, top + c.dy);
        EXPECT_EQ(left + c.dx, GetWindowProperty(kMain, Property::Left));
        EXPECT_EQ(top + c.dy, GetWindowProperty(kMain, Property::Top));
        EXPECT_EQ(c.raises ? std::vector<std::string>{"main moved"} : std::vector<std::string>{}, g_events);
    }
}

TEST_F(WindowLayer, OneCallThatMovesAndResizesRaisesBothEvents) {
    ASSERT_TRUE(LoadWindow(kMain));
    HWND main = HandleOf(kMain);
    ASSERT_NE(nullptr, main);
    RECT rect;
    GetWindowRect(main, &rect);
    g_events.clear();
    // A single call that changes both position and size. The order of the two events is not
    // asserted, hence the sort.
    SetWindowPos(main, nullptr, rect.left + 20, rect.top + 10, 480, 290, SWP_NOZORDER | SWP_NOACTIVATE);
    std::vector<std::string> seen = g_events;
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ((std::vector<std::string>{"main moved", "main resized"}), seen);
}

// Every property of a window that is not loaded reads 0. Moving it neither fails nor loads it, and
// a message sent to it returns 0.
TEST_F(WindowLayer, PropertiesOfAWindowThatIsNotLoadedReadZero) {
    for (Property p : {Property::Left, Property::Top, Property::Visible, Property::Disabled}) {
        SCOPED_TRACE(static_cast<int>(p));
        EXPECT_EQ(0, GetWindowProperty(kMain, p));
        EXPECT_EQ(0, GetControlProperty(kMain, "图形按钮1", p));
    }
    MoveWindowTo(kMain, 1, 2);
    EXPECT_EQ(0, SendWindowMessage(kMain, WM_NULL, 0, 0));
    EXPECT_FALSE(AnyWindowLoaded());
}

TEST_F(WindowLayer, DragAnywhereTakesPressesOnTheWindowAndOnThePicture) {
    ASSERT_TRUE(LoadWindow(kMain));
    HWND main = HandleOf(kMain);
    ASSERT_NE(nullptr, main);
    // Empties the queue, so a WM_NCLBUTTONDOWN left from loading cannot be mistaken for one posted
    // by a press.
    Drain();
    struct Case {
        const char* target;
        HWND handle;
        bool posts_drag;
        bool drops_press;
    };
    // On the window itself the drag is posted but the press is still delivered. On the picture box
    // the press is also dropped, and on the image button nothing happens, so the button keeps its
    // own click handling.
    const Case cases[] = {
        {"MainWindow's client area", main, true, false},
        {"图片框1", ControlOf(main, 1), true, true},
        {"图形按钮1", ControlOf(main, 0), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        ASSERT_NE(nullptr, c.handle);
        MSG press{c.handle, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20), 0, {}};
        EXPECT_EQ(c.drops_press, ApplyDragAnywhere(press));
        MSG posted{};
        // The drag goes to main even when the press hit a child control, as a caption press with
        // lParam 0.
        const bool found = PeekMessageW(&posted, main, WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_REMOVE);
        EXPECT_EQ(c.posts_drag, found);
        if (found) {
            EXPECT_EQ(static_cast<WPARAM>(HTCAPTION), posted.wParam);
            EXPECT_EQ(0, posted.lParam);
        }
        MSG other{c.handle, WM_LBUTTONUP, 0, MAKELPARAM(20, 20), 0, {}};
        // Only a left-button press starts a drag. A release is never dropped.
        EXPECT_FALSE(ApplyDragAnywhere(other));
    }
    // A window without the setting is left alone.
    HWND strip = GetWindow(main, GW_HWNDFIRST);
    while (strip && GetWindow(strip, GW_OWNER) != main) strip = GetWindow(strip, GW_HWNDNEXT);
    ASSERT_NE(nullptr, strip);
    MSG press{strip, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 10), 0, {}};
    EXPECT_FALSE(ApplyDragAnywhere(press));
    MSG posted{};
    EXPECT_FALSE(PeekMessageW(&posted, nullptr, WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_REMOVE));
    // Six is the count of load events. ApplyDragAnywhere ran on messages that were never
    // dispatched, so nothing may be added to it.
    EXPECT_TRUE(g_events.size() == 6) << "no event of the program came from the presses";
}

TEST_F(WindowLayer, PressDeliveredToThePictureBoxRaisesItsEvent) {
    ASSERT_TRUE(LoadWindow(kMain));
    HWND picture = ControlOf(HandleOf(kMain), 1);
    ASSERT_NE(nullptr, picture);
    // The keys value 3 is Ctrl (1) plus Shift (2). The left button in wParam adds nothing, as
    // MouseKeyState's cases show.
    SendMessageW(picture, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL | MK_SHIFT, MAKELPARAM(300, 200));
    ASSERT_EQ(1u, g_mouse_downs.size());
    EXPECT_EQ(300, g_mouse_downs[0].x);
    EXPECT_EQ(200, g_mouse_downs[0].y);
    EXPECT_EQ(3, g_mouse_downs[0].keys);
}

// Alt comes as a separate flag because the MK_ flags of a mouse message have no Alt bit. For
// example, Ctrl, Shift and Alt give 1 + 2 + 4 = 7.
TEST(MouseKeyState, AddsCtrlShiftAlt) {
    struct Case {
        WPARAM w;
        bool alt;
        std::int32_t keys;
    };
    const Case cases[] = {
        {0, false, 0},          {MK_LBUTTON, false, 0},          {MK_CONTROL, false, 1},
        {MK_SHIFT, false, 2},   {0, true, 4},                     {MK_CONTROL | MK_SHIFT | MK_LBUTTON, true, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "wParam " << c.w << " alt " << c.alt);
        EXPECT_EQ(c.keys, MouseKeyState(c.w, c.alt));
    }
}

// A press captures the mouse and a release always frees it. A click is raised only when the
// release point lies inside the button.
TEST_F(WindowLayer, ButtonsRaiseClickedOnlyForAReleaseOverThem) {
    ASSERT_TRUE(LoadWindow(kMain));
    HWND main = HandleOf(kMain);
    HWND strip = GetForegroundWindow();
    struct Case {
        const char* button;
        HWND handle;
        LPARAM release_at;
        std::vector<std::string> events;
    };
    // Release points off each button: 80 is below the 30-pixel-high image button, and 60 is right
    // of the 26-pixel-wide close button.
    const Case cases[] = {
        {"图形按钮1, released over it", ControlOf(main, 0), MAKELPARAM(20, 10), {"button clicked"}},
        {"图形按钮1, released off it", ControlOf(main, 0), MAKELPARAM(20, 80), {}},
        {"按钮EX1, released over it", ControlOf(strip, 1), MAKELPARAM(5, 5), {"close clicked"}},
        {"按钮EX1, released off it", ControlOf(strip, 1), MAKELPARAM(60, 5), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_NE(nullptr, c.handle);
        g_events.clear();
        SendMessageW(c.handle, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        EXPECT_EQ(c.handle, GetCapture());
        SendMessageW(c.handle, WM_LBUTTONUP, 0, c.release_at);
        EXPECT_NE(c.handle, GetCapture());
        EXPECT_EQ(c.events, g_events);
    }
}

TEST_F(WindowLayer, DisabledButtonTakesNoPressAndShowsItsPictureAtOnce) {
    ASSERT_TRUE(LoadWindow(kMain));
    HWND button = ControlOf(HandleOf(kMain), 0);
    ASSERT_NE(nullptr, button);
    // Paints now, so the pixel read next is the button's picture and not an unpainted area.
    UpdateWindow(button);

    const auto shown = [&] {
        HDC dc = GetDC(button);
        const COLORREF pixel = GetPixel(dc, 10, 22);
        ReleaseDC(button, dc);
        return pixel;
    };
    // Decodes the named resource and reads the same pixel through a memory DC, so each comparison
    // is against the real picture.
    const auto picture_pixel = [](const wchar_t* name) {
        ScopedBitmap bitmap = DecodePicture(ResourceBytes(name));
        HDC screen = GetDC(nullptr);
        ScopedMemoryDC dc(screen);
        ReleaseDC(nullptr, screen);
        ScopedSelection selected(dc.get(), bitmap.get());
        return GetPixel(dc.get(), 10, 22);
    };
    EXPECT_EQ(picture_pixel(L"BUTTON_NORMAL"), shown()) << std::hex << shown();

    // No message is dispatched between this call and the read, so the repaint must happen inside
    // the call.
    MakeControlDisabled(kMain, "图形按钮1", true);
    // No message processed in between: the repaint happened inside the call.
    EXPECT_EQ(picture_pixel(L"BUTTON_DISABLED"), shown()) << std::hex << shown();
    EXPECT_EQ(1, GetControlProperty(kMain, "图形按钮1", Property::Disabled));

    g_events.clear();
    // A full move, press and release on the disabled button must raise no event and must not
    // change its picture.
    SendMessageW(button, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    EXPECT_TRUE(g_events.empty());
    EXPECT_EQ(picture_pixel(L"BUTTON_DISABLED"), shown());
}

TEST_F(WindowLayer, LabelTakesAnsiTextFromTheProgram) {
    ASSERT_TRUE(LoadWindow(kMain));
    HWND label = ControlOf(GetForegroundWindow(), 0);
    ASSERT_NE(nullptr, label);
    wchar_t text[64] = {};
    GetWindowTextW(label, text, 64);
    EXPECT_EQ(std::wstring(L"v1.1"), text) << "the created handler replaced the template's text";

    // The bytes below are ANSI text, so they read as the expected characters only under code page
    // 936. Other systems skip the rest.
    if (GetACP() != 936) GTEST_SKIP() << "needs the ANSI code page 936, got " << GetACP();
    SetLabelText(kStrip, "标签EX1", "\xB0\xB2\xD7\xB0");  // "安装" in code page 936
    GetWindowTextW(label, text, 64);
    EXPECT_EQ(std::wstring(L"安装"), text);
}

// kMain says escape_closes = false and the strip uses the template default. Closing the strip must
// leave its owner loaded and visible.
TEST_F(WindowLayer, EscapeClosesOnlyAWindowThatSaysSo) {
    ASSERT_TRUE(LoadWindow(kMain));
    HWND main = HandleOf(kMain);
    HWND strip = GetForegroundWindow();
    ASSERT_NE(main, strip);
    SendMessageW(main, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(IsLoaded(kMain));
    SendMessageW(strip, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(IsLoaded(kStrip));
    EXPECT_TRUE(IsLoaded(kMain));
    EXPECT_TRUE(IsWindowVisible(main));
}

// The system's close request asks the window's handler, which may keep the
// window; a disabled window takes no close request, as it takes no other
// input, and its handler is not asked.
TEST_F(WindowLayer, CloseRequestAsksTheHandlerUnlessTheWindowIsDisabled) {
    const struct Case {
        const char* label;
        bool let_close;
        bool disabled;
        bool asked;
        bool closed;
    } cases[] = {
        {"the handler lets it close", true, false, true, true},
        {"the handler keeps it", false, false, true, false},
        {"disabled", true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        g_events.clear();
        g_let_close = c.let_close;
        ASSERT_TRUE(LoadWindow(kGuarded));
        HWND window = FindLoaded(kGuarded)->handle;
        // Disables the window directly, so the case tests what the window does with a close
        // request, not what the layer sets.
        if (c.disabled) EnableWindow(window, FALSE);
        SendMessageW(window, WM_CLOSE, 0, 0);
        EXPECT_EQ(c.asked ? std::vector<std::string>{"close asked"} : std::vector<std::string>{}, g_events);
        EXPECT_EQ(c.closed, !IsLoaded(kGuarded));
        EXPECT_EQ(c.closed, !IsWindow(window));
        // A window that was kept is destroyed here, so the next case can load kGuarded again.
        if (IsWindow(window)) DestroyWindow(window);
    }
    // Restores the default for any later use of kGuarded.
    g_let_close = true;
}

// The close is posted before the loop starts and handled inside it. The loop returns 0 once the
// last window is gone.
TEST_F(WindowLayer, LoopEndsWhenTheLastWindowIsDestroyed) {
    ASSERT_TRUE(LoadWindow(kMain));
    // Closing the owner takes the owned strip with it; the loop then ends.
    PostMessageW(HandleOf(kMain), WM_CLOSE, 0, 0);
    EXPECT_EQ(0, RunMessageLoop());
    EXPECT_FALSE(AnyWindowLoaded());
}

// The counterpart of the previous test: destroying every window without the loop running must not
// queue a quit message.
TEST_F(WindowLayer, DestroyingTheLastWindowOutsideTheLoopPostsNoQuit) {
    ASSERT_TRUE(LoadWindow(kMain));
    DestroyLoadedWindows();
    MSG msg;
    bool quit = false;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) quit = quit || msg.message == WM_QUIT;
    EXPECT_FALSE(quit);
}

TEST(Animation, DecodesEveryFrameWithItsDelay) {
    GdiplusSession gdiplus;
    ASSERT_TRUE(gdiplus.started());
    const std::vector<AnimationFrame> frames = DecodeAnimation(ResourceBytes(L"ANIMATION"));
    ASSERT_GT(frames.size(), 1u);
    std::vector<std::vector<std::uint8_t>> pixels;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "frame " << i);
        const SIZE size = BitmapSize(frames[i].bitmap.get());
        EXPECT_EQ(500, size.cx);
        EXPECT_EQ(240, size.cy);
        EXPECT_GT(frames[i].delay_ms, 0u);
        BITMAPINFO info{};
        // A negative height asks for a top-down 32-bit DIB, so every frame's bytes are laid out
        // the same way for comparison.
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), 500, -240, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        std::vector<std::uint8_t> bits(500 * 240 * 4);
        HDC screen = GetDC(nullptr);
        GetDIBits(screen, frames[i].bitmap.get(), 0, 240, bits.data(), &info, DIB_RGB_COLORS);
        ReleaseDC(nullptr, screen);
        pixels.push_back(std::move(bits));
    }
    for (std::size_t i = 1; i < pixels.size(); ++i) EXPECT_NE(pixels[i - 1], pixels[i]) << "frames " << i - 1 << " and " << i;
    // Empty input yields no frames, and a missing resource yields a null bitmap.
    EXPECT_TRUE(DecodeAnimation({}).empty());
    EXPECT_FALSE(DecodePicture(ResourceBytes(L"NO_SUCH_PICTURE")));
}

// A GIF of two 4 x 4 frames, red then blue, each with the delay 0, looped
// without end. Its image data is LZW with a clear code before every pixel,
// so that every code stays 3 bits wide.
std::vector<std::uint8_t> GifOfTwoFramesWithoutDelay() {
    std::vector<std::uint8_t> gif = {
        'G', 'I', 'F', '8', '9', 'a', 4, 0, 4, 0, 0x80, 0, 0,  // 4 x 4, a table of 2 colours
        0xFF, 0, 0, 0, 0, 0xFF,                                 // red, blue
        0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0,  // loop forever
    };
    // Each frame is a graphic control extension with delay 0, an image descriptor covering all 4 x
    // 4 pixels, then its data.
    for (const std::uint8_t colour : {0, 1}) {
        gif.insert(gif.end(), {0x21, 0xF9, 4, 0, 0, 0, 0, 0});        // delay 0
        gif.insert(gif.end(), {0x2C, 0, 0, 0, 0, 4, 0, 4, 0, 0});    // the whole picture
        std::vector<std::uint8_t> data;
        std::uint32_t bits = 0;
        int held = 0;
        // Packs 3-bit codes lowest bit first and pushes every full byte. For example, codes 4, 0,
        // 4 give bits 0x104 with 9 held, which pushes 0x04 and keeps bits 1 with 1 held.
        const auto put = [&](std::uint32_t code) {
            bits |= code << held;
            for (held += 3; held >= 8; held -= 8, bits >>= 8) data.push_back(static_cast<std::uint8_t>(bits));
        };
        // 16 pixels times 2 codes plus the end code make 33 codes, or 99 bits. That is 12 full
        // bytes in the loop and 1 partial byte after it.
        for (int pixel = 0; pixel < 16; ++pixel) {
            put(4);  // clear
            put(colour);
        }
        put(5);  // end
        if (held > 0) data.push_back(static_cast<std::uint8_t>(bits));
        gif.push_back(2);  // LZW minimum code size
        // One length byte, so all of a frame's data must fit a single sub-block of under 256
        // bytes. The 13 bytes here do.
        gif.push_back(static_cast<std::uint8_t>(data.size()));
        gif.insert(gif.end(), data.begin(), data.end());
        // A zero-length sub-block ends the frame's image data.
        gif.push_back(0);
    }
    gif.push_back(';');
    return gif;
}

// FILETIME counts 100-ns units, so dividing by 1e7 gives seconds. It returns -1 when the call
// fails, which the test checks first.
double ProcessCpuSeconds() {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return -1;
    const auto seconds = [](const FILETIME& t) {
        return static_cast<double>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

TEST(Animation, FramesWithoutDelayPlayWithoutSpinning) {
    ASSERT_GE(ProcessCpuSeconds(), 0.0) << "GetProcessTimes failed: " << GetLastError();
    GdiplusSession gdiplus;
    ASSERT_TRUE(gdiplus.started());
    const std::vector<std::uint8_t> gif = GifOfTwoFramesWithoutDelay();
    {
        const std::vector<AnimationFrame> frames = DecodeAnimation(gif);
        // The decoder reports the zero delays as the file gives them. Pacing is left to the
        // player.
        ASSERT_EQ(2u, frames.size());
        EXPECT_EQ(0u, frames[0].delay_ms);
        EXPECT_EQ(0u, frames[1].delay_ms);
    }

    HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(nullptr, parent);
    HWND box = CreatePictureBox(parent, {0, 0, 40, 40}, 1, gif, RGB(255, 255, 255), nullptr);
    ASSERT_NE(nullptr, box);
    Drain();

    // A second of play, looking at the picture now and then from the first
    // frame on: before the worker's first frame the window may not have
    // been painted at all.
    const auto pixel = [box] {
        HDC dc = GetDC(box);
        const COLORREF colour = GetPixel(dc, 2, 2);
        ReleaseDC(box, dc);
        return colour;
    };
    const auto is_frame = [](COLORREF colour) { return colour == RGB(255, 0, 0) || colour == RGB(0, 0, 255); };
    // Waits up to 5 seconds for either frame colour to appear. DWORD subtraction keeps the elapsed
    // time right even if the tick count wraps.
    for (const DWORD waited = GetTickCount(); !is_frame(pixel()) && GetTickCount() - waited < 5000;) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        Drain();
    }
    std::set<COLORREF> seen;
    const double cpu_before = ProcessCpuSeconds();
    const DWORD start = GetTickCount();
    // Both frames last the player's shortest frame time. Looks one red and
    // blue cycle apart stay in step with it and see one colour only; a look
    // every half frame sees every frame, whatever the phase.
    while (GetTickCount() - start < 1000) {
        // Samples every half of the shortest frame time, so each frame is seen at least once
        // whatever the phase.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, kMinFrameDurationMs / 2, QS_ALLINPUT);
        Drain();
        seen.insert(pixel());
    }
    const double cpu_used = ProcessCpuSeconds() - cpu_before;
    DestroyWindow(parent);

    EXPECT_EQ((std::set<COLORREF>{RGB(255, 0, 0), RGB(0, 0, 255)}), seen) << "both frames show";
    // The process may use less than 0.3 CPU seconds over one second of play. Redrawing frames
    // without waiting between them would exceed that limit.
    EXPECT_LT(cpu_used, 0.3) << "CPU seconds of the process in one second of play";
}

}  // namespace
}  // namespace pemrix::gui
