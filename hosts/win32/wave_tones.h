// Tones as a square wave through the wave output device, for systems where
// the beep service is silent and returns at once (Wine).
#pragma once

// Plays `frequency` Hz for `duration` ms (0 Hz: a rest) and returns once that
// time has passed, as the beep service does. The device is opened on the
// first tone and kept; without one the tone is silent but takes its time.
// The tone thread only.
void Win32PlayWaveTone(int frequency, int duration);
