// The simulator shows nothing: its buffers (platform/heap/) are only read
// back, by traces and screenshots. What it was asked to show is kept for
// tests that turn that on: how often the layer tells a host, and what.
#include <atomic>
#include <mutex>
#include <vector>

#include "hosts/virtual/records.h"

namespace {

std::atomic<bool> keepShows{false}; // off: a show costs nothing
std::mutex showsMutex;
std::vector<VirtualShowRecord> shows; // under showsMutex

} // namespace

void Host_ShowPixels(HostWindow window, const HostPixels*, int x, int y, int w, int h)
{
    if (!keepShows.load(std::memory_order_relaxed))
        return;
    std::lock_guard<std::mutex> lock(showsMutex);
    shows.push_back({window, x, y, w, h});
}

void VirtualKeepShows(bool keep)
{
    std::lock_guard<std::mutex> lock(showsMutex);
    shows.clear();
    keepShows.store(keep, std::memory_order_relaxed);
}

std::vector<VirtualShowRecord> VirtualShows()
{
    std::lock_guard<std::mutex> lock(showsMutex);
    return shows;
}
