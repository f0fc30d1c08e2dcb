#pragma once

#include <cstdint>

namespace pemrix::gui {

// Waits `milliseconds` while processing the pending messages: rounds of
// processing, blocked between them until a message arrives or the time is
// over. A quit message stays queued.
void WaitProcessingMessages(std::uint32_t milliseconds);

// Whether a wait of `milliseconds` begun at tick `start` is over at tick
// `now`: true once more than `milliseconds` have passed. The difference of
// two ticks is right across the 49.7-day wrap of the tick count, where
// comparing `now` with `start + milliseconds` is not.
constexpr bool WaitIsOver(std::uint32_t start, std::uint32_t now, std::uint32_t milliseconds) {
    return static_cast<std::uint32_t>(now - start) > milliseconds;
}

}  // namespace pemrix::gui
