#include "hosts/common/square_wave.h"

#include <cmath>

namespace {

// One step of the phase: whole periods dropped, one below the sample rate,
// more above it, where the wave is no longer heard as a tone but must not
// run away.
inline void Advance(double* phase, double step)
{
    *phase += step;
    if (*phase >= 1.0)
        *phase -= std::floor(*phase);
}

} // namespace

int16_t SquareWave::Next(double frequency)
{
    if (frequency <= 0.0)
        return 0;
    const int16_t sample = phase_ < 0.5 ? amplitude_ : static_cast<int16_t>(-amplitude_);
    Advance(&phase_, frequency / rate_);
    return sample;
}

void SquareWave::Fill(int16_t* samples, int count, double frequency)
{
    if (frequency <= 0.0) {
        for (int i = 0; i < count; ++i)
            samples[i] = 0;
        return;
    }
    const double step = frequency / rate_;
    double phase = phase_;
    for (int i = 0; i < count; ++i) {
        samples[i] = phase < 0.5 ? amplitude_ : static_cast<int16_t>(-amplitude_);
        Advance(&phase, step);
    }
    phase_ = phase;
}
