#include "hosts/qt/tone_source.h"

#include <cstdint>

namespace {
// A quarter of full scale: clearly heard, never clipped.
constexpr int16_t AMPLITUDE = 8192;
// Programming the timer takes several port writes, and the speaker sounds
// passing frequencies between them for a moment: a note this young may
// still be one of those, so it is not started yet.
constexpr std::chrono::microseconds SETTLE_TIME{1000};
// A note that ended this long ago while the output took nothing (a stalled
// sound server, a busy window thread) is dropped rather than played late:
// late notes would pile up into one burst.
constexpr std::chrono::milliseconds STALE_TIME{250};

QtToneSource::Clock::time_point SteadyNow()
{
    return QtToneSource::Clock::now();
}
} // namespace

QtToneSource::QtToneSource(Now now)
    : now_(now != nullptr ? now : SteadyNow), wave_(QT_TONE_SAMPLE_RATE, AMPLITUDE)
{
}

void QtToneSource::SetListening(bool listening)
{
    std::lock_guard<std::mutex> guard(lock_);
    listening_ = listening;
    if (!listening)
        notes_.clear();
}

void QtToneSource::SpeakerChanged(double frequency)
{
    const Clock::time_point now = now_();
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!listening_)
            return;
        if (!notes_.empty() && notes_.back().samples < 0) {
            if (notes_.back().frequency == frequency)
                return;
            Note& ending = notes_.back();
            const double seconds = std::chrono::duration<double>(now - ending.start).count();
            ending.samples = static_cast<long long>(seconds * QT_TONE_SAMPLE_RATE);
            ending.end = now;
        }
        if (frequency > 0.0 && notes_.size() < MOST_NOTES)
            notes_.push_back(Note{frequency, now, now, -1, 0});
    }
    if (frequency > 0.0)
        emit readyRead();
}

qint64 QtToneSource::bytesAvailable() const
{
    // An endless stream: silence when no note is due.
    return (1 << 16) + QIODevice::bytesAvailable();
}

qint64 QtToneSource::readData(char* data, qint64 maxSize)
{
    const qint64 count = maxSize / 2;
    auto* out = reinterpret_cast<int16_t*>(data);
    const Clock::time_point now = now_();
    std::lock_guard<std::mutex> guard(lock_);
    for (qint64 i = 0; i < count; ++i) {
        while (!notes_.empty() && notes_.front().samples >= 0 &&
               (notes_.front().played >= notes_.front().samples ||
                (notes_.front().played == 0 && now - notes_.front().end > STALE_TIME)))
            notes_.pop_front();
        const bool settling = !notes_.empty() && notes_.front().samples < 0 &&
                              notes_.front().played == 0 &&
                              now - notes_.front().start < SETTLE_TIME;
        if (notes_.empty() || settling) {
            out[i] = 0;
            wave_.Restart();
            continue;
        }
        Note& note = notes_.front();
        out[i] = wave_.Next(note.frequency);
        ++note.played;
    }
    return count * 2;
}
