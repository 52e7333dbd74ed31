// The speaker's square wave as 16-bit samples, for the hosts that make their
// own tones (the Qt program's audio output, the Windows program's wave output
// under Wine): high for the first half of each period, low for the second,
// the phase carried from one sample to the next, so a tone written in blocks
// has no seam between them.
#pragma once

#include <cstdint>

class SquareWave {
public:
    SquareWave(int sampleRate, int16_t amplitude) : rate_(sampleRate), amplitude_(amplitude) {}

    // The next sample of a tone of `frequency` Hz; 0 Hz is silence, the phase
    // standing where it was.
    int16_t Next(double frequency);
    // The next `count` samples of the same tone.
    void Fill(int16_t* samples, int count, double frequency);
    // Back to the start of a period, as a tone that begins after silence.
    void Restart() { phase_ = 0.0; }

private:
    double rate_;
    int16_t amplitude_;
    double phase_ = 0.0; // in periods, 0 <= phase_ < 1
};
