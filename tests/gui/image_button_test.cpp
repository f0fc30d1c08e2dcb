/*
 * Replays pointer and left-button inputs into the button's state machine and checks its state,
 * capture and click report after every step. It then checks which of four pictures shows for each
 * state, enabled flag and set of available pictures. Both tests walk tables of cases under
 * SCOPED_TRACE, so a failure names its case and, for the machine, its step.
 */
#include <gtest/gtest.h>

#include <vector>

#include "gui/image_button.h"

namespace pemrix::gui {
namespace {

using S = ImageButtonState;

// Gives a state a word for failure messages only. The "?" after the switch is reached only by a
// value outside the three enumerators.
const char* Name(S state) {
    switch (state) {
        case S::Normal: return "normal";
        case S::Hover: return "hover";
        case S::Pressed: return "pressed";
    }
    return "?";
}

// Each input maps to exactly one call on the machine in Apply. "Over" and "Away" say whether the
// pointer is over the button, and "Held" that the left button is down while it moves.
enum class Input { MoveOver, MoveOverHeld, MoveAway, MoveAwayHeld, Press, ReleaseOver, ReleaseAway };

// One input, the enabled flag it is applied under, and the state, capture and click the machine
// must show right after it.
struct Step {
    Input input;
    bool enabled;
    S state;
    bool captured;
    bool clicked;
};

// Only the two releases can report a click, so every other input yields false. Each step passes
// its own enabled flag, so a case can disable the button partway through a sequence.
bool Apply(ImageButtonMachine& m, const Step& s) {
    switch (s.input) {
        case Input::MoveOver: m.PointerMoved(true, false, s.enabled); return false;
        case Input::MoveOverHeld: m.PointerMoved(true, true, s.enabled); return false;
        case Input::MoveAway: m.PointerMoved(false, false, s.enabled); return false;
        case Input::MoveAwayHeld: m.PointerMoved(false, true, s.enabled); return false;
        case Input::Press: m.LeftPressed(true, s.enabled); return false;
        case Input::ReleaseOver: return m.LeftReleased(true, s.enabled);
        case Input::ReleaseAway: return m.LeftReleased(false, s.enabled);
    }
    return false;
}

TEST(ImageButtonMachine, FollowsPointerAndButton) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // Moving off while held shows Normal but keeps the capture, so coming back shows Pressed again
    // and the release still clicks. In the disabled case the state stays at Hover and the capture
    // ends, and a release over the button reports no click.
    const Case cases[] = {
        {"hover and leave",
         {{Input::MoveOver, true, S::Hover, true, false}, {Input::MoveAway, true, S::Normal, false, false}}},
        {"click",
         {{Input::MoveOver, true, S::Hover, true, false},
          {Input::Press, true, S::Pressed, true, false},
          {Input::ReleaseOver, true, S::Normal, false, true}}},
        {"press, drag off and back, release over",
         {{Input::Press, true, S::Pressed, true, false},
          {Input::MoveAwayHeld, true, S::Normal, true, false},
          {Input::MoveOverHeld, true, S::Pressed, true, false},
          {Input::ReleaseOver, true, S::Normal, false, true}}},
        {"press, release elsewhere",
         {{Input::Press, true, S::Pressed, true, false},
          {Input::MoveAwayHeld, true, S::Normal, true, false},
          {Input::ReleaseAway, true, S::Normal, false, false}}},
        {"disabled: no state change, capture ends",
         {{Input::MoveOver, true, S::Hover, true, false},
          {Input::MoveOver, false, S::Hover, false, false},
          {Input::Press, false, S::Hover, false, false},
          {Input::ReleaseOver, false, S::Hover, false, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh machine for each case, so no state or capture carries over between cases.
        ImageButtonMachine m;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "step " << i);
            const bool clicked = Apply(m, c.steps[i]);
            EXPECT_EQ(c.steps[i].state, m.state) << "got " << Name(m.state);
            EXPECT_EQ(c.steps[i].captured, m.captured);
            EXPECT_EQ(c.steps[i].clicked, clicked);
        }
    }
}

TEST(ImageButtonPicture, PicksByStatePriority) {
    // Builds handles from small integers. They are only compared, never drawn, so no real bitmap
    // is needed.
    const auto bmp = [](int n) { return reinterpret_cast<HBITMAP>(static_cast<INT_PTR>(n)); };
    // As the cases show, the order is normal, hover, pressed, disabled: bmp(1) through bmp(4).
    const ImageButtonPictures all{bmp(1), bmp(2), bmp(3), bmp(4)};
    // Only the normal picture is set, so the cases can check that each missing picture falls back
    // to it.
    const ImageButtonPictures normal_only{bmp(1), nullptr, nullptr, nullptr};
    struct Case {
        const char* name;
        const ImageButtonPictures* pictures;
        S state;
        bool enabled;
        HBITMAP shown;
    };
    const Case cases[] = {
        {"normal", &all, S::Normal, true, bmp(1)},
        {"hover", &all, S::Hover, true, bmp(2)},
        {"pressed", &all, S::Pressed, true, bmp(3)},
        {"disabled wins over pressed", &all, S::Pressed, false, bmp(4)},
        {"disabled wins over normal", &all, S::Normal, false, bmp(4)},
        {"missing hover falls back to normal", &normal_only, S::Hover, true, bmp(1)},
        {"missing pressed falls back to normal", &normal_only, S::Pressed, true, bmp(1)},
        {"missing disabled shows as when enabled", &normal_only, S::Hover, false, bmp(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.shown, PictureShown(*c.pictures, c.state, c.enabled));
    }
}

}  // namespace
}  // namespace pemrix::gui
