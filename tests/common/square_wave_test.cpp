// The square wave the Qt program and the Windows program under Wine play.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "hosts/common/square_wave.h"

namespace {

constexpr int RATE = 44100;
constexpr int16_t AMPLITUDE = 8192;

std::vector<int16_t> Samples(SquareWave& wave, int count, double frequency)
{
    std::vector<int16_t> samples(static_cast<size_t>(count));
    wave.Fill(samples.data(), count, frequency);
    return samples;
}

int RisingEdges(const std::vector<int16_t>& samples)
{
    int edges = 0;
    for (size_t i = 1; i < samples.size(); ++i)
        edges += samples[i - 1] < 0 && samples[i] > 0;
    return edges;
}

} // namespace

// 441 Hz at 44100 samples a second: periods of exactly 100 samples, high for
// the first 50, low for the rest, at the amplitude given.
TEST(SquareWave, HighForHalfAPeriodThenLow)
{
    SquareWave wave(RATE, AMPLITUDE);
    const std::vector<int16_t> samples = Samples(wave, 300, 441.0);
    for (size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ(samples[i], i % 100 < 50 ? AMPLITUDE : -AMPLITUDE) << "sample " << i;
    // A quarter of the rate steps the phase by exact quarters: the half
    // period's middle sample is already low.
    SquareWave quarters(RATE, AMPLITUDE);
    const std::vector<int16_t> expected = {AMPLITUDE, AMPLITUDE, -AMPLITUDE, -AMPLITUDE,
                                           AMPLITUDE, AMPLITUDE, -AMPLITUDE, -AMPLITUDE};
    EXPECT_EQ(Samples(quarters, 8, RATE / 4.0), expected);
}

// A tone written in blocks of any size (the Windows program's wave output)
// is the tone taken a sample at a time (the Qt program's stream).
TEST(SquareWave, BlocksJoinWithoutASeam)
{
    SquareWave single(RATE, AMPLITUDE), pieces(RATE, AMPLITUDE);
    std::vector<int16_t> expected;
    for (int i = 0; i < 2000; ++i)
        expected.push_back(single.Next(230.0));
    std::vector<int16_t> joined;
    for (int count : {1, 37, 882, 80, 1000}) {
        const std::vector<int16_t> block = Samples(pieces, count, 230.0);
        joined.insert(joined.end(), block.begin(), block.end());
    }
    EXPECT_EQ(joined, expected);
}

// The march's notes and the ends of the range the game plays: as many
// periods a second as the frequency asks.
TEST(SquareWave, PitchIsTheFrequency)
{
    for (double frequency : {37.0, 220.0, 230.0, 240.0, 280.0, 1000.0, 4186.0}) {
        SquareWave wave(RATE, AMPLITUDE);
        const int edges = RisingEdges(Samples(wave, RATE, frequency));
        EXPECT_NEAR(edges, frequency, 1.0) << frequency << " Hz";
    }
}

// 0 Hz is silence, and the wave goes on from where it stood; a restart
// begins a period afresh.
TEST(SquareWave, SilenceKeepsThePhaseRestartDropsIt)
{
    SquareWave wave(RATE, AMPLITUDE);
    Samples(wave, 60, 441.0); // 60 samples into a 100-sample period: low
    EXPECT_EQ(Samples(wave, 5, 0.0), std::vector<int16_t>(5, 0));
    EXPECT_EQ(wave.Next(441.0), -AMPLITUDE);
    wave.Restart();
    EXPECT_EQ(wave.Next(441.0), AMPLITUDE);
}

// Frequencies past the sample rate (a timer divisor of 1 or 2) are no tone
// to hear, but the wave must not run away: at one and a half times the rate
// it still alternates, sample by sample.
TEST(SquareWave, FrequenciesPastTheRateStayBounded)
{
    SquareWave wave(RATE, AMPLITUDE);
    const std::vector<int16_t> samples = Samples(wave, 1000, 1.5 * RATE);
    int high = 0;
    for (int16_t sample : samples)
        high += sample > 0;
    EXPECT_EQ(high, 500);
}
