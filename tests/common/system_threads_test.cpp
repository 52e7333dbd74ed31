// A thread's identity where threads are the system's own (the Windows and the
// Qt programs): the layer keeps its per-thread state by it.
#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <thread>
#include <vector>

#include "platform/host.h"

// Threads alive at once each have an identity of their own, the same at
// every call, and none is the caller's.
TEST(SystemThreads, IdentityTellsLiveThreadsApart)
{
    constexpr int THREADS = 8;
    std::vector<uintptr_t> first(THREADS), second(THREADS);
    std::latch allAsked(THREADS);
    std::vector<std::thread> threads;
    for (int i = 0; i < THREADS; ++i)
        threads.emplace_back([&, i] {
            first[static_cast<size_t>(i)] = Host_ThreadIdentity();
            allAsked.arrive_and_wait(); // every thread alive while the others ask
            second[static_cast<size_t>(i)] = Host_ThreadIdentity();
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(first, second);
    std::vector<uintptr_t> sorted = first;
    sorted.push_back(Host_ThreadIdentity());
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
}
