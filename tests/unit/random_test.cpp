// The per-thread generator and Kob_Random's bounds.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/host.h"
#include "platform/kob_thread.h"

namespace {

// Runs `work` on a new thread, whose generator starts afresh.
template <typename Work>
void OnFreshThread(Work work)
{
    std::thread thread(work);
    thread.join();
}

std::vector<int> FreshRawNumbers(int count)
{
    std::vector<int> numbers;
    OnFreshThread([&] {
        for (int i = 0; i < count; ++i)
            numbers.push_back(Kob_RandomRaw());
    });
    return numbers;
}

} // namespace

TEST(RandomTest, EveryThreadStartsTheSameSequence)
{
    std::vector<int> raw;
    std::vector<int> bounded;
    OnFreshThread([&] {
        for (int i = 0; i < 3; ++i)
            raw.push_back(Kob_RandomRaw());
    });
    OnFreshThread([&] {
        for (int i = 0; i < 3; ++i)
            bounded.push_back(Kob_Random(0, 8));
    });
    EXPECT_EQ(raw, (std::vector<int>{346, 130, 10982}));
    EXPECT_EQ(bounded, (std::vector<int>{0, 0, 2}));
}

TEST(RandomTest, DrawsOnOneThreadLeaveAnotherThreadsSequence)
{
    const std::vector<int> expected = FreshRawNumbers(50);
    std::vector<int> first;
    std::vector<int> second;
    // Two threads drawing at the same time: each still sees the fresh sequence.
    std::thread a([&] {
        for (int i = 0; i < 50; ++i)
            first.push_back(Kob_RandomRaw());
    });
    std::thread b([&] {
        for (int i = 0; i < 50; ++i)
            second.push_back(Kob_RandomRaw());
    });
    a.join();
    b.join();
    EXPECT_EQ(first, expected);
    EXPECT_EQ(second, expected);
}

TEST(RandomTest, EmptyRangeGivesItsOneValue)
{
    for (int x : {-40, 0, 1, 7, 32767, 100000}) {
        for (int draw = 0; draw < 20; ++draw)
            ASSERT_EQ(Kob_Random(x, x), x) << "x " << x;
    }
}

// Two fresh threads draw the same raw numbers, so drawing raw on one and
// bounded on the other pairs every raw number with its bounded result.
class RandomMapTest : public ::testing::Test {
protected:
    static constexpr int RAW_COUNT = 32768;

    // result[r] for every raw value r, the range drawn being lo..hi.
    static std::vector<int> ResultByRaw(int lo, int hi)
    {
        constexpr int DRAWS = 1 << 19; // every raw value turns up within 365410 draws
        std::vector<int> raw(DRAWS);
        std::vector<int> bounded(DRAWS);
        std::thread a([&] {
            for (int& r : raw)
                r = Kob_RandomRaw();
        });
        std::thread b([&] {
            for (int& v : bounded)
                v = Kob_Random(lo, hi);
        });
        a.join();
        b.join();
        std::vector<int> result(RAW_COUNT, INT32_MIN);
        for (int i = 0; i < DRAWS; ++i) {
            EXPECT_TRUE(result[raw[i]] == INT32_MIN || result[raw[i]] == bounded[i]);
            result[raw[i]] = bounded[i];
        }
        return result;
    }
};

TEST_F(RandomMapTest, ZeroToTenGivesEachValueEquallyAndTenOnce)
{
    const std::vector<int> result = ResultByRaw(0, 10);
    std::array<int, 11> counts{};
    for (int r = 0; r < RAW_COUNT; ++r) {
        ASSERT_NE(result[r], INT32_MIN) << "raw " << r << " never drawn";
        ASSERT_GE(result[r], 0);
        ASSERT_LE(result[r], 10);
        ++counts[result[r]];
    }
    for (int v = 0; v < 10; ++v) {
        EXPECT_GE(counts[v], 3276) << "value " << v;
        EXPECT_LE(counts[v], 3277) << "value " << v;
    }
    EXPECT_EQ(counts[10], 1);
    EXPECT_EQ(result[32767], 10);
}

TEST_F(RandomMapTest, ResultsStayInRangeAndReachHiOnlyAtTheTop)
{
    struct Range {
        int lo, hi;
    };
    // The widest range the arithmetic allows, negative bounds, the game's own.
    const Range ranges[] = {{0, 131076}, {-3, 3}, {-1000, -990}, {2, 9}};
    for (const Range& range : ranges) {
        const std::vector<int> result = ResultByRaw(range.lo, range.hi);
        EXPECT_EQ(result[0], range.lo);
        for (int r = 0; r < RAW_COUNT; ++r) {
            ASSERT_GE(result[r], range.lo) << range.lo << ".." << range.hi << " raw " << r;
            ASSERT_LE(result[r], range.hi) << range.lo << ".." << range.hi << " raw " << r;
            ASSERT_EQ(result[r] == range.hi, r == 32767)
                << range.lo << ".." << range.hi << " raw " << r;
        }
    }
}

TEST(RandomWarmUpTest, FirstCallOnlyRecordsTheTimeLaterCallsDiscardASecondsWorth)
{
    const std::vector<int> expected = FreshRawNumbers(10);
    const long long savedFirst = firstWarmUpTime;
    firstWarmUpTime = 0;
    long long recorded = 0;
    int afterFirst = 0;
    int afterSecond = 0;
    long long elapsed = 0;
    OnFreshThread([&] {
        Kob_WarmUpRandom();
        recorded = firstWarmUpTime;
        afterFirst = Kob_RandomRaw(); // nothing was drawn before it
        // Three seconds later: three numbers are thrown away.
        firstWarmUpTime -= 3;
        elapsed = Host_CalendarSeconds() - firstWarmUpTime;
        Kob_WarmUpRandom();
        afterSecond = Kob_RandomRaw();
    });
    firstWarmUpTime = savedFirst;
    EXPECT_NE(recorded, 0);
    EXPECT_EQ(afterFirst, expected[0]);
    ASSERT_EQ(elapsed, 3);
    EXPECT_EQ(afterSecond, expected[1 + 3]);
}
