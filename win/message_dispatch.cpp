/*
 * Keeps one process-wide filter in an atomic. Each message goes to the filter first, and a filter
 * returning true stops translation and dispatch.
 */
#include "win/message_dispatch.h"

#include <atomic>

namespace pemrix::win {

namespace {

std::atomic<QueuedMessageFilter> g_filter{nullptr};

}  // namespace

void SetQueuedMessageFilter(QueuedMessageFilter filter) { g_filter.store(filter); }

void DispatchQueuedMessage(MSG& msg) {
    if (const QueuedMessageFilter filter = g_filter.load(); filter && filter(msg)) return;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

}  // namespace pemrix::win
