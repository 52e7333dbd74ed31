// The tone ring, the tone thread, the speaker path and the emulated timer.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "game/game_state.h"
#include "hosts/virtual/records.h"
#include "hosts/virtual/threads.h"
#include "platform/kob_pit.h"
#include "platform/kob_thread.h"
#include "platform/kob_tone.h"

namespace {

class ToneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedNtFamily = isNtFamily;
        VirtualScheduler_Reset(); // this thread is the window thread, at 0 ms
        BindGameToLayer();
        game.soundOn = 1;
        game.toneWrite = 0;
        game.toneRead = 0;
        toneRunFlag = 0;
        Kob_ResetThreads();
        VirtualResetSound();
    }
    void TearDown() override
    {
        StopTones(0);
        if (toneThreadSlot >= 0)
            Kob_StopThread(toneThreadSlot);
        toneThreadSlot = -1;
        toneRunFlag = 0;
        game.soundOn = 0;
        isNtFamily = savedNtFamily;
        Kob_ResetThreads();
        VirtualResetSound();
    }

    // The requests waiting, oldest first.
    static std::vector<int> WaitingFrequencies()
    {
        std::vector<int> frequencies;
        for (int i = game.toneRead; i != game.toneWrite; i = (i + 1) % TONE_RING_SIZE)
            frequencies.push_back(toneQueue[i].frequency);
        return frequencies;
    }

    static std::vector<VirtualPortRecord> PortWrites()
    {
        std::vector<VirtualPortRecord> writes;
        for (const VirtualPortRecord& access : VirtualPortAccesses()) {
            if (access.write)
                writes.push_back(access);
        }
        return writes;
    }

    // Sleeps in virtual time until the tone thread has played everything.
    static void WaitUntilPlayed()
    {
        for (int i = 0; i < 1000 && game.toneRead != game.toneWrite; ++i)
            Kob_Sleep(10);
        ASSERT_EQ(game.toneRead.load(), game.toneWrite.load());
    }

    int savedNtFamily = 0;
};

} // namespace

TEST_F(ToneTest, RingHoldsFortyNineFromAnyStartAndRefusesTheFiftieth)
{
    for (int16_t start : {int16_t{0}, int16_t{1}, int16_t{30}, int16_t{49}}) {
        game.toneWrite = start;
        game.toneRead = start;
        for (int i = 0; i < TONE_RING_SIZE - 1; ++i)
            ASSERT_EQ(QueueTone(100 + i, 10), 0) << "start " << start << " request " << i;
        const int16_t fullAt = game.toneWrite;
        EXPECT_EQ(fullAt, (start + TONE_RING_SIZE - 1) % TONE_RING_SIZE);
        const ToneRequest emptyEntry = toneQueue[fullAt];

        EXPECT_EQ(QueueTone(999, 10), 1) << "start " << start;
        EXPECT_EQ(game.toneWrite, fullAt);
        EXPECT_EQ(game.toneRead, start);
        EXPECT_EQ(toneQueue[fullAt].frequency, emptyEntry.frequency);

        const std::vector<int> waiting = WaitingFrequencies();
        ASSERT_EQ(waiting.size(), 49u);
        for (int i = 0; i < 49; ++i)
            EXPECT_EQ(waiting[i], 100 + i) << "start " << start;
    }
}

TEST_F(ToneTest, SoundOffRefusesNewRequestsAndKeepsWaitingOnes)
{
    ASSERT_EQ(QueueTone(300, 20), 0);
    ASSERT_EQ(QueueTone(320, 20), 0);
    game.soundOn = 0;
    EXPECT_EQ(QueueTone(340, 20), 1);
    EXPECT_EQ(WaitingFrequencies(), (std::vector<int>{300, 320}));
    // Any non-zero value is "on".
    game.soundOn = 5;
    EXPECT_EQ(QueueTone(340, 20), 0);
    EXPECT_EQ(WaitingFrequencies(), (std::vector<int>{300, 320, 340}));
}

TEST_F(ToneTest, StopBeforeAnyStartReturnsAtOnce)
{
    for (int flag : {0, -1}) {
        toneRunFlag = flag;
        EXPECT_EQ(StopTones(0), 0);
        EXPECT_EQ(toneRunFlag, flag);
    }
    isNtFamily = 0;
    toneRunFlag = 0;
    StopTones(0);
    EXPECT_TRUE(VirtualPortAccesses().empty());
}

TEST_F(ToneTest, StopAfterAFailedStartReturnsAtOnce)
{
    static int markers[KOB_THREAD_COUNT];
    for (int slot = 0; slot < KOB_THREAD_COUNT; ++slot)
        kobThreads[slot] = KobThreadSlot{1, reinterpret_cast<HostThread>(&markers[slot])};
    toneThreadSlot = -1;
    EXPECT_EQ(StartTones(0), KOB_THREAD_NO_SLOT);
    EXPECT_EQ(toneThreadSlot, -1);
    // No tone thread will ever answer a stop request.
    const long long before = VirtualScheduler_Now();
    EXPECT_EQ(StopTones(0), 0);
    EXPECT_EQ(VirtualScheduler_Now(), before);
    Kob_ResetThreads(); // the markers are no threads to stop
}

TEST_F(ToneTest, ThreadPlaysEveryRequestInOrderAcrossTheWrap)
{
    isNtFamily = 1;
    ASSERT_EQ(StartTones(0), 0);
    EXPECT_EQ(toneRunFlag, 1);
    // 40 and then 40 more: the second batch runs across index 49 to 0.
    std::vector<int> queued;
    for (int batch = 0; batch < 2; ++batch) {
        for (int i = 0; i < 40; ++i) {
            const int frequency = 200 + batch * 100 + i;
            ASSERT_EQ(QueueTone(frequency, 10 + i % 3), 0);
            queued.push_back(frequency);
        }
        WaitUntilPlayed();
    }
    const std::vector<VirtualBeepRecord> beeps = VirtualBeeps();
    ASSERT_EQ(beeps.size(), queued.size());
    for (size_t i = 0; i < beeps.size(); ++i) {
        EXPECT_EQ(beeps[i].frequency, queued[i]) << "tone " << i;
        // Each tone begins when the one before it has ended: no overlap.
        if (i > 0 && i != 40) {
            EXPECT_EQ(beeps[i].ms, beeps[i - 1].ms + beeps[i - 1].duration) << "tone " << i;
        }
    }

    EXPECT_EQ(StopTones(0), 0);
    EXPECT_EQ(toneRunFlag, -1);
    // Its routine has returned; its slot stays in use until stopped.
    EXPECT_EQ(kobThreads[toneThreadSlot].inUse, 1);
}

TEST_F(ToneTest, ThreadLeavesTheQueueAloneWhileSoundIsOff)
{
    isNtFamily = 1;
    game.soundOn = 0;
    ASSERT_EQ(StartTones(0), 0);
    // Queued while sound was on, before it was switched off.
    toneQueue[0] = ToneRequest{500, 10};
    game.toneWrite = 1;
    Kob_Sleep(3000);
    EXPECT_TRUE(VirtualBeeps().empty());
    EXPECT_EQ(game.toneRead, 0);

    game.soundOn = 1;
    WaitUntilPlayed();
    const std::vector<VirtualBeepRecord> beeps = VirtualBeeps();
    ASSERT_EQ(beeps.size(), 1u);
    EXPECT_EQ(beeps[0].frequency, 500);

    // Stopping waits for the thread to end its current pass: with sound
    // off, its sleep of up to a second.
    game.soundOn = 0;
    Kob_Sleep(150);
    const long long before = VirtualScheduler_Now();
    EXPECT_EQ(StopTones(0), 0);
    EXPECT_EQ(toneRunFlag, -1);
    EXPECT_GE(VirtualScheduler_Now() - before, 100);
    EXPECT_LE(VirtualScheduler_Now() - before, 1000);
}

// The bytes Kob_SpeakerOn writes, with port 0x61 as it was before.
struct SpeakerCase {
    const char* name;
    int port61Before;
    int frequency;
    std::vector<std::pair<int, int>> writes; // port, byte
};

void PrintTo(const SpeakerCase& c, std::ostream* out)
{
    *out << c.name;
}

class SpeakerOnTest : public ToneTest, public ::testing::WithParamInterface<SpeakerCase> {};

TEST_P(SpeakerOnTest, WritesGateCommandAndDivisor)
{
    const SpeakerCase& c = GetParam();
    isNtFamily = 0;
    KobPit_Out(0x61, c.port61Before);
    Kob_SpeakerOn(c.frequency);
    std::vector<std::pair<int, int>> writes;
    for (const VirtualPortRecord& write : PortWrites())
        writes.emplace_back(write.port, write.value);
    EXPECT_EQ(writes, c.writes);
}

INSTANTIATE_TEST_SUITE_P(
    Speaker, SpeakerOnTest,
    ::testing::Values(
        // 1193181 / 220 = 5423 = 0x152F: the speaker on, then the timer.
        SpeakerCase{"Off220", 0x00, 220, {{0x61, 0x03}, {0x43, 0xB6}, {0x42, 0x2F}, {0x42, 0x15}}},
        // Other bits of port 0x61 are kept.
        SpeakerCase{
            "OffOtherBits", 0x30, 220, {{0x61, 0x33}, {0x43, 0xB6}, {0x42, 0x2F}, {0x42, 0x15}}},
        // Already on: only the new divisor, 2711 = 0x0A97.
        SpeakerCase{"On440", 0x03, 440, {{0x42, 0x97}, {0x42, 0x0A}}},
        // One of the two bits set counts as on.
        SpeakerCase{"GateOnly", 0x01, 440, {{0x42, 0x97}, {0x42, 0x0A}}},
        // A rest touches no port.
        SpeakerCase{"Rest", 0x00, 0, {}}),
    [](const ::testing::TestParamInfo<SpeakerCase>& test) { return test.param.name; });

TEST_F(ToneTest, SpeakerPathSoundsForTheDurationThenSwitchesOff)
{
    isNtFamily = 0;
    KobPit_Out(0x61, 0x30);
    Kob_SpeakerOn(220);
    EXPECT_TRUE(KobPit_State().speakerOn());
    EXPECT_NEAR(KobPit_Frequency(), 220.0, 0.05);

    VirtualResetSound();
    KobPit_Out(0x61, 0x30);
    Kob_PlayTone(220, 30);
    const std::vector<VirtualPortRecord> writes = PortWrites();
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.back().port, 0x61);
    EXPECT_EQ(writes.back().value, 0x30);
    EXPECT_EQ(writes.back().ms - writes.front().ms, 30);
    EXPECT_EQ(KobPit_Frequency(), 0.0);
    EXPECT_TRUE(VirtualBeeps().empty());
}

TEST_F(ToneTest, SilenceSwitchesTheSpeakerOffOnlyOnTheSpeakerPath)
{
    isNtFamily = 1;
    KobPit_Out(0x61, 0x03);
    Kob_SilenceSpeaker();
    EXPECT_TRUE(VirtualPortAccesses().empty());
    isNtFamily = 0;
    Kob_SilenceSpeaker();
    EXPECT_FALSE(KobPit_State().speakerOn());
}

TEST_F(ToneTest, BeepPathRecordsTheToneAndTakesItsDuration)
{
    isNtFamily = 1;
    Kob_PlayTone(300, 20);
    Kob_PlayTone(0, 50); // a rest lasts as long as a tone
    Kob_PlayTone(320, 20);
    const std::vector<VirtualBeepRecord> beeps = VirtualBeeps();
    ASSERT_EQ(beeps.size(), 3u);
    EXPECT_EQ(beeps[1].frequency, 0);
    EXPECT_EQ(beeps[1].ms - beeps[0].ms, 20);
    EXPECT_EQ(beeps[2].ms - beeps[1].ms, 50);
    EXPECT_TRUE(VirtualPortAccesses().empty());
}

// The emulated timer: what a sequence of port writes makes the speaker sound.
struct PitCase {
    const char* name;
    std::vector<std::pair<int, int>> writes;
    uint16_t divisor;
    double frequency;
};

void PrintTo(const PitCase& c, std::ostream* out)
{
    *out << c.name;
}

class PitTest : public ::testing::TestWithParam<PitCase> {
protected:
    void SetUp() override { KobPit_Reset(); }
    void TearDown() override { KobPit_Reset(); }
};

TEST_P(PitTest, PortWritesSetDivisorAndGate)
{
    const PitCase& c = GetParam();
    for (const auto& [port, value] : c.writes)
        KobPit_Out(port, value);
    EXPECT_EQ(KobPit_State().divisor, c.divisor);
    EXPECT_NEAR(KobPit_Frequency(), c.frequency, 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Pit, PitTest,
    ::testing::Values(
        PitCase{"Tone220",
                {{0x61, 3}, {0x43, 0xB6}, {0x42, 0x2F}, {0x42, 0x15}},
                5423,
                1193181.0 / 5423},
        // The gate and the speaker bit must both be set.
        PitCase{"GateOnly", {{0x61, 1}, {0x43, 0xB6}, {0x42, 0x2F}, {0x42, 0x15}}, 5423, 0.0},
        PitCase{"SpeakerBitOnly", {{0x61, 2}, {0x43, 0xB6}, {0x42, 0x2F}, {0x42, 0x15}}, 5423, 0.0},
        PitCase{"NoDivisor", {{0x61, 3}, {0x43, 0xB6}}, 0, 0.0},
        // A new command restarts the low/high byte order.
        PitCase{"CommandRestartsByteOrder",
                {{0x61, 3}, {0x43, 0xB6}, {0x42, 0x11}, {0x43, 0xB6}, {0x42, 0x97}, {0x42, 0x0A}},
                2711,
                1193181.0 / 2711},
        // A second divisor without a new command: low then high again.
        PitCase{"DivisorRewritten",
                {{0x61, 3}, {0x43, 0xB6}, {0x42, 0x2F}, {0x42, 0x15}, {0x42, 0x97}, {0x42, 0x0A}},
                2711,
                1193181.0 / 2711},
        // Half of a new count: the old one sounds on until the high byte.
        PitCase{"HalfCountKeepsTheOldDivisor",
                {{0x61, 3}, {0x43, 0xB6}, {0x42, 0x2F}, {0x42, 0x15}, {0x42, 0x97}},
                5423,
                1193181.0 / 5423},
        // Commands for other channels leave channel 2 alone.
        PitCase{"OtherChannel",
                {{0x61, 3}, {0x43, 0xB6}, {0x42, 0x2F}, {0x43, 0x36}, {0x42, 0x15}},
                5423,
                1193181.0 / 5423},
        // Switched off again.
        PitCase{
            "Off", {{0x61, 3}, {0x43, 0xB6}, {0x42, 0x2F}, {0x42, 0x15}, {0x61, 0}}, 5423, 0.0}),
    [](const ::testing::TestParamInfo<PitCase>& test) { return test.param.name; });

TEST(PitPortTest, ControlPortReadsBackAndCommandSetsMode)
{
    KobPit_Reset();
    KobPit_Out(0x61, 0x1F3); // only the low byte counts
    EXPECT_EQ(KobPit_In(0x61), 0xF3);
    KobPit_Out(0x43, 0xB6);
    EXPECT_EQ(KobPit_State().mode, 3);
    KobPit_Reset();
}
