// The speaker's square wave as an endless stream of 16-bit mono samples,
// read ahead of time and handed to the audio output.
//
// The speaker is switched by port writes on the tone thread while the output
// reads ahead in chunks, so a 10 ms note could fall between two reads. Each
// time the speaker sounds is therefore kept as a note with its measured
// length, and the stream plays the notes in order, every one whole, unless
// it is long over by the time the output asks.
#pragma once

#include <QIODevice>

#include <chrono>
#include <deque>
#include <mutex>

#include "hosts/common/square_wave.h"

constexpr int QT_TONE_SAMPLE_RATE = 44100;

class QtToneSource : public QIODevice {
public:
    using Clock = std::chrono::steady_clock;
    // The clock that notes are measured by and found stale by: the steady
    // clock, unless a test hands in one it moves itself.
    using Now = Clock::time_point (*)();
    explicit QtToneSource(Now now = nullptr);

    // The speaker now sounds at this frequency (0: silent). Any thread.
    void SpeakerChanged(double frequency);
    // Only while something reads the stream are notes kept.
    void SetListening(bool listening);

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    struct Note {
        double frequency;
        Clock::time_point start, end;
        long long samples; // -1 while it still sounds
        long long played;
    };
    static constexpr size_t MOST_NOTES = 256;

    const Now now_;
    std::mutex lock_;
    std::deque<Note> notes_;
    SquareWave wave_;
    bool listening_ = false;
};
