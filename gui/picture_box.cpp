/*
 * Implements the picture box control: a window whose procedure owns a PicturePlayer, and a worker
 * thread of that player that decodes frames and draws them straight into the window's DC. The
 * window thread never paints the picture. WM_PAINT only validates the window and signals the
 * redraw event, and WM_DESTROY stops and joins the worker before the window goes. Creation data
 * reaches WM_NCCREATE through lpCreateParams, and the box state lives in GWLP_USERDATA until
 * WM_NCDESTROY.
 */
#include "gui/picture_box.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "gui/child_control.h"
#include "gui/gdi_object.h"
#include "gui/picture.h"
#include "win/owner.h"
#include "gui/window_events.h"

namespace pemrix::gui {

// E.g. a delay of 0 gives 10 ms, and 50 gives 50.
unsigned FrameDuration(unsigned delay_ms) {
    return std::max(delay_ms, kMinFrameDurationMs);
}

// E.g. Ctrl and Alt held give 1 + 4 = 5.
std::int32_t MouseKeyState(WPARAM w, bool alt_down) {
    std::int32_t keys = 0;
    if (w & MK_CONTROL) keys += 1;
    if (w & MK_SHIFT) keys += 2;
    if (alt_down) keys += 4;
    return keys;
}

namespace {

constexpr wchar_t kPictureBoxClass[] = L"PemrixPictureBox";

COLORREF ResolveColour(COLORREF colour) {
    // A colour with the kSystemColour bit set carries a system colour index in its low byte,
    // looked up at each draw.
    return (colour & kSystemColour) ? GetSysColor(static_cast<int>(colour & 0xFF)) : colour;
}

struct PictureBoxCreation {
    std::span<const std::uint8_t> picture;
    COLORREF background;
    MouseDownHandler left_button_down;
};

// Plays the picture into the window; only this thread draws it.
class PicturePlayer {
public:
    // stop_ resets manually, so it stays signalled once set; redraw_ resets itself, so each
    // request wakes the worker once.
    PicturePlayer(HWND window, std::span<const std::uint8_t> picture, COLORREF background)
        : window_(window),
          picture_(picture),
          background_(background),
          stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          redraw_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
    PicturePlayer(const PicturePlayer&) = delete;
    PicturePlayer& operator=(const PicturePlayer&) = delete;
    ~PicturePlayer() { Stop(); }

    bool Start() {
        // Without both events the worker could not be woken or stopped, so it is not started.
        if (!stop_.valid() || !redraw_.valid()) return false;
        try {
            thread_ = std::thread([this] { Run(); });
        } catch (...) {
            return false;
        }
        return true;
    }
    void RequestRedraw() { SetEvent(redraw_.get()); }
    void Stop() {
        // A second call, or a call after Start failed, returns at once because the thread is no
        // longer joinable.
        if (!thread_.joinable()) return;
        SetEvent(stop_.get());
        thread_.join();
    }

private:
    // An exception escaping a std::thread function would terminate the process; here it only ends
    // playback.
    void Run() noexcept {
        try {
            Play();
        } catch (...) {
            // Nothing to show then; the window stays as it is.
        }
    }

    void Play() {
        AnimatedPicture picture(picture_);
        // Frames are decoded as they are first shown and kept.
        std::vector<ScopedBitmap> frames(picture.FrameCount());
        std::size_t current = 0;
        for (;;) {
            // Each frame is decoded on its first showing, so the first frame appears before the
            // rest are decoded; a frame that fails stays empty and is tried again on the next lap.
            if (current < frames.size() && !frames[current]) frames[current] = picture.Frame(current);
            HBITMAP shown = current < frames.size() ? frames[current].get() : nullptr;
            Draw(shown);
            const bool animated = frames.size() > 1;
            // A still picture waits without a timeout and is woken only by a redraw or a stop.
            const DWORD duration = animated ? FrameDuration(picture.DelayMs(current)) : INFINITE;
            const DWORD shown_at = GetTickCount();
            for (;;) {
                // Unsigned subtraction keeps elapsed right across the tick count's wrap.
                const DWORD elapsed = GetTickCount() - shown_at;
                // A redraw resumes the wait with what is left, so it does not lengthen the frame:
                // e.g. with duration 100, a redraw at 30 ms waits 70 more.
                const DWORD left = duration == INFINITE ? INFINITE : (elapsed >= duration ? 0 : duration - elapsed);
                HANDLE events[] = {stop_.get(), redraw_.get()};
                const DWORD woke = WaitForMultipleObjects(2, events, FALSE, left);
                // A failed wait also ends playback, so the worker cannot spin.
                if (woke == WAIT_OBJECT_0 || woke == WAIT_FAILED) return;
                if (woke == WAIT_OBJECT_0 + 1) {
                    Draw(shown);
                    continue;
                }
                break;  // the frame's time is over
            }
            // Reached only on a timeout, which needs a finite duration and so an animated picture,
            // so frames.size() is at least 2 here.
            current = (current + 1) % frames.size();
        }
    }

    void Draw(HBITMAP frame) {
        ScopedWindowDC dc(window_);
        if (!dc.get()) return;
        RECT client{};
        GetClientRect(window_, &client);
        const SIZE size = BitmapSize(frame);
        // Background first only where the picture leaves room: no flicker.
        HRGN rest = CreateRectRgn(0, 0, client.right, client.bottom);
        HRGN picture = CreateRectRgn(0, 0, size.cx, size.cy);
        CombineRgn(rest, rest, picture, RGN_DIFF);
        ScopedBrush brush(CreateSolidBrush(ResolveColour(background_)));
        FillRgn(dc.get(), rest, brush.get());
        DeleteObject(picture);
        DeleteObject(rest);
        DrawBitmap(dc.get(), frame, 0, 0);
    }

    HWND window_;
    std::span<const std::uint8_t> picture_;
    COLORREF background_;
    win::ScopedHandle stop_;
    win::ScopedHandle redraw_;
    std::thread thread_;
};

struct PictureBox {
    MouseDownHandler left_button_down = nullptr;
    std::unique_ptr<PicturePlayer> player;
};

PictureBox* BoxOf(HWND window) {
    return reinterpret_cast<PictureBox*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

LRESULT CALLBACK PictureBoxProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    PictureBox* box = BoxOf(window);
    switch (message) {
        case WM_NCCREATE: {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(l);
            const auto* creation = static_cast<const PictureBoxCreation*>(create->lpCreateParams);
            // Returning FALSE from WM_NCCREATE makes window creation fail. A player that cannot be
            // allocated leaves the box without one, so it still takes clicks but draws nothing.
            auto* made = new (std::nothrow) PictureBox{creation->left_button_down, nullptr};
            if (!made) return FALSE;
            made->player.reset(new (std::nothrow) PicturePlayer(window, creation->picture, creation->background));
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(made));
            break;
        }
        case WM_CREATE:
            // A player whose thread did not start is dropped, so later messages find no player.
            if (box && box->player && !box->player->Start()) box->player.reset();
            break;
        case WM_DESTROY:
            // The worker draws into this window: it must be gone first.
            if (box && box->player) box->player->Stop();
            break;
        case WM_NCDESTROY:
            // Deleting the box destroys the player, whose destructor finds the thread already
            // joined at WM_DESTROY.
            delete box;
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            break;
        case WM_ERASEBKGND:
            // The worker draws the background; erasing here would flash over its picture.
            return 1;
        case WM_PAINT: {
            {
                const ScopedPaint validated(window);  // the worker draws; this only validates
            }
            // The paint scope has already ended, so the window is validated and WM_PAINT stops
            // repeating before the worker redraws.
            if (box && box->player) box->player->RequestRedraw();
            return 0;
        }
        case WM_LBUTTONDOWN:
            if (box && box->left_button_down) {
                RaiseMouseDown(box->left_button_down, LOWORD(l), HIWORD(l),
                               MouseKeyState(w, GetKeyState(VK_MENU) < 0));
            }
            return 0;
    }
    return DefWindowProcW(window, message, w, l);
}

}  // namespace

HWND CreatePictureBox(HWND parent, RECT bounds, UINT id, std::span<const std::uint8_t> picture, COLORREF background,
                      MouseDownHandler left_button_down) {
    // Registered on the first call only.
    static const bool registered = RegisterControlClass(kPictureBoxClass, PictureBoxProc);
    (void)registered;
    // The procedure copies what it needs during WM_NCCREATE, so creation data on this stack frame
    // is enough; the picture bytes themselves must outlive the control.
    PictureBoxCreation creation{picture, background, left_button_down};
    return CreateChildControl(parent, kPictureBoxClass, bounds, id, &creation);
}

}  // namespace pemrix::gui
