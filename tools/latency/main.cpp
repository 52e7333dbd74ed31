// vorlax-latency: measures a real program of the game on a real X server
// (Xvfb): the time from exec to the first complete playfield on the screen,
// the time from a direction key's press (sent through XTEST) to the first
// change of the cannon's pixels, and the processor time the program takes
// while it is played. A measurement, not a test.
#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tools/latency/child_process.h"
#include "tools/latency/playfield_probe.h"
#include "tools/latency/x_screen.h"

namespace {

constexpr uint32_t KEYSYM_LEFT = 0xFF51, KEYSYM_RIGHT = 0xFF53;
// The complete first frame shows nearly every pixel of these colours (an
// invader's two pictures differ a little).
constexpr double FRAME_SHARE = 0.95;
// A press whose cannon has not moved by then went astray (a pause, a loss).
constexpr double PRESS_GIVE_UP_MS = 2000;

const char* USAGE =
    "usage: vorlax-latency --expect RRGGBB=N[,...] [--title TITLE] [--starts N]\n"
    "         [--presses N --tick MS] [--cpu-seconds S] [--times FILE] [--label TEXT]\n"
    "         [--start-timeout S] -- PROGRAM [ARGS...]\n";

struct Options {
    std::string title = "Vorlax 2.0";
    std::vector<ColourCount> expect;
    int starts = 0;
    int presses = 0;
    double tickMs = 20;
    double cpuSeconds = 0;
    double startTimeoutS = 30;
    std::string times;
    std::string label = "program";
    std::vector<std::string> command;
};

bool ParseOptions(int argc, char** argv, Options* o)
{
    int i = 1;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--")
            break;
        if (i + 1 >= argc)
            return false;
        const std::string value = argv[++i];
        if (arg == "--title")
            o->title = value;
        else if (arg == "--expect") {
            if (!ParseColourCounts(value, &o->expect))
                return false;
        } else if (arg == "--starts")
            o->starts = std::atoi(value.c_str());
        else if (arg == "--presses")
            o->presses = std::atoi(value.c_str());
        else if (arg == "--tick")
            o->tickMs = std::atof(value.c_str());
        else if (arg == "--cpu-seconds")
            o->cpuSeconds = std::atof(value.c_str());
        else if (arg == "--start-timeout")
            o->startTimeoutS = std::atof(value.c_str());
        else if (arg == "--times")
            o->times = value;
        else if (arg == "--label")
            o->label = value;
        else
            return false;
    }
    for (++i; i < argc; ++i)
        o->command.push_back(argv[i]);
    return !o->command.empty() && !o->expect.empty() && o->tickMs > 0;
}

// Nearest rank.
double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    size_t rank = static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(values.size())));
    rank = std::clamp<size_t>(rank, 1, values.size());
    return values[rank - 1];
}

class Session {
public:
    Session(XScreen& x, const Options& o) : x_(x), o_(o) {}

    // Starts the program and waits for its first complete frame: the time
    // from the exec in ms, or -1.
    double Start()
    {
        child_.Stop();
        window_ = 0;
        const double start = NowMs();
        if (!child_.Start(o_.command))
            return -1;
        const double deadline = start + o_.startTimeoutS * 1000;
        ScreenPicture picture;
        while (NowMs() < deadline && child_.Running()) {
            if (window_ == 0)
                window_ = x_.FindWindow(o_.title);
            int width = 0, height = 0;
            if (window_ != 0 && x_.Size(window_, &width, &height) &&
                x_.Grab(window_, 0, 0, width, height, &picture) &&
                ShowsColours(picture, o_.expect, FRAME_SHARE)) {
                const double seen = NowMs() - start;
                if (!LocatePlayfield(picture, &place_))
                    return -1;
                x_.Focus(window_);
                return seen;
            }
            SleepMs(0.5);
        }
        return -1;
    }

    void Stop() { child_.Stop(); }
    bool Running() { return child_.Running(); }
    double CpuSeconds() const { return child_.CpuSeconds(); }

    // The cannon's rows of the playfield from `first` (playfield pixels).
    bool GrabRows(int first, int width, ScreenPicture* out)
    {
        const int s = place_.scale;
        return x_.Grab(window_, place_.x + first * s, place_.y + CANNON_FIRST_ROW * s, width * s,
                       CANNON_ROWS * s, out);
    }
    int Cannon()
    {
        ScreenPicture rows;
        return GrabRows(0, PLAYFIELD_W, &rows) ? CannonLeft(rows, place_, 0) : -1;
    }

private:
    XScreen& x_;
    const Options& o_;
    ChildProcess child_;
    xcb_window_t window_ = 0;
    PlayfieldPlace place_;
};

struct PressResult {
    bool moved = false;
    int from = -1, to = -1; // the cannon's left edge before and at the change
    double pressMs = 0, seenMs = 0;
};

class KeyTimer {
public:
    KeyTimer(XScreen& x, Session& s, const Options& o)
        : x_(x), s_(s), o_(o), left_(x.Keycode(KEYSYM_LEFT)), right_(x.Keycode(KEYSYM_RIGHT))
    {
    }
    bool HaveKeys() const { return left_ != 0 && right_ != 0; }

    // One press of the direction away from the nearer edge, timed to the
    // first change of the pixels around the cannon; the key is let go at
    // once, and the cannon must have stopped before this returns.
    PressResult Press(int cannon, std::mt19937& random)
    {
        PressResult result;
        const bool right = cannon < PLAYFIELD_W / 2 - CANNON_BASE_WIDTH / 2;
        const uint8_t key = right ? right_ : left_;
        const int first = std::max(0, cannon - 2 * CANNON_STEP_PIXELS);
        const int width = std::min(PLAYFIELD_W - first, CANNON_BASE_WIDTH + 4 * CANNON_STEP_PIXELS);
        // Each press comes at a random point of the tick, as a player's would.
        std::uniform_real_distribution<double> phase(0.0, o_.tickMs);
        SleepMs(phase(random));
        ScreenPicture before, now;
        if (!s_.GrabRows(first, width, &before))
            return result;
        result.pressMs = NowMs();
        x_.Key(key, true);
        for (;;) {
            const double asked = NowMs();
            if (!s_.GrabRows(first, width, &now))
                break;
            const double answered = NowMs();
            if (now.pixels != before.pixels) {
                // The server took the picture between the request and the reply.
                result.seenMs = (asked + answered) / 2;
                // Moved the way pressed, by whole steps: a program that shows
                // late may show several at once. Anything else (a bomb, a
                // loss) does not count.
                result.from = cannon;
                result.to = s_.Cannon();
                const int gone = (result.to - cannon) * (right ? 1 : -1);
                result.moved = result.to >= 0 && gone > 0 && gone % CANNON_STEP_PIXELS == 0;
                break;
            }
            if (answered - result.pressMs > PRESS_GIVE_UP_MS)
                break;
        }
        x_.Key(key, false);
        WaitUntilStill();
        return result;
    }

    // Still: the cannon's place has not changed for three ticks.
    void WaitUntilStill()
    {
        int last = s_.Cannon();
        double since = NowMs();
        const double end = since + 10000;
        while (NowMs() < end) {
            const int now = s_.Cannon();
            if (now != last) {
                last = now;
                since = NowMs();
            } else if (now >= 0 && NowMs() - since >= 3 * o_.tickMs) {
                return;
            }
            SleepMs(1);
        }
    }

    // A tap of a direction key: play goes on after a lost cannon.
    void Tap(bool right)
    {
        x_.Key(right ? right_ : left_, true);
        SleepMs(2 * o_.tickMs);
        x_.Key(right ? right_ : left_, false);
    }

    void Hold(bool right, bool down) { x_.Key(right ? right_ : left_, down); }

private:
    XScreen& x_;
    Session& s_;
    const Options& o_;
    uint8_t left_, right_;
};

// Waits for a cannon in play: a lost one comes back after its explosion and
// a direction key; a game that is over, or a program that ended, is started
// again. False when the program cannot be started.
bool CannonInPlay(Session& s, KeyTimer& keys, int* cannon, bool* restarted)
{
    *restarted = false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!s.Running()) {
            if (s.Start() < 0)
                continue;
            *restarted = true;
        }
        const double end = NowMs() + 8000;
        bool right = true;
        while (NowMs() < end && s.Running()) {
            *cannon = s.Cannon();
            if (*cannon >= 0)
                return true;
            keys.Tap(right = !right);
            SleepMs(50);
        }
        s.Stop();
    }
    return false;
}

int MeasureKeys(Session& s, KeyTimer& keys, const Options& o)
{
    std::mt19937 random(12345);
    std::vector<double> latencies;
    FILE* times = o.times.empty() ? nullptr : std::fopen(o.times.c_str(), "w");
    int discarded = 0, restarts = 0;
    bool warm = false; // the first press after a loss starts play and moves a tick late
    // Presses that keep going astray (keys that do not reach the window)
    // end the run rather than loop.
    const int mostTries = 2 * o.presses + 20;
    for (int tries = 0; static_cast<int>(latencies.size()) < o.presses && tries < mostTries;
         ++tries) {
        int cannon = -1;
        bool restarted = false;
        if (!CannonInPlay(s, keys, &cannon, &restarted)) {
            std::fprintf(stderr, "vorlax-latency: %s: no cannon in play\n", o.label.c_str());
            break;
        }
        restarts += restarted ? 1 : 0;
        const PressResult r = keys.Press(cannon, random);
        const bool counted = r.moved && warm;
        if (counted)
            latencies.push_back(r.seenMs - r.pressMs);
        else
            ++discarded;
        if (times != nullptr)
            std::fprintf(times, "%.3f %.3f %d %d %d\n", r.pressMs, r.seenMs, counted ? 1 : 0,
                         r.from, r.to);
        warm = r.moved;
    }
    if (times != nullptr)
        std::fclose(times);
    std::printf("%s keys: median %.1f ms, p99 %.1f ms, min %.1f, max %.1f (%zu presses, %d "
                "discarded, %d restarts)\n",
                o.label.c_str(), Percentile(latencies, 50), Percentile(latencies, 99),
                Percentile(latencies, 0), Percentile(latencies, 100), latencies.size(), discarded,
                restarts);
    return latencies.empty() ? 1 : 0;
}

// Play: the cannon swept from side to side with a key held, a lost cannon
// brought back; the program's processor time over that span.
int MeasureCpu(Session& s, KeyTimer& keys, const Options& o)
{
    int cannon = -1;
    bool restarted = false;
    if (!CannonInPlay(s, keys, &cannon, &restarted))
        return 1;
    const double start = NowMs(), cpuStart = s.CpuSeconds();
    bool right = cannon < PLAYFIELD_W / 2;
    keys.Hold(right, true);
    while (NowMs() - start < o.cpuSeconds * 1000 && s.Running()) {
        SleepMs(10);
        cannon = s.Cannon();
        if (cannon < 0) {
            keys.Hold(right, false);
            keys.Tap(right);
            keys.Hold(right, true);
        } else if ((right && cannon > 360) || (!right && cannon < 100)) {
            keys.Hold(right, false);
            right = !right;
            keys.Hold(right, true);
        }
    }
    keys.Hold(right, false);
    if (!s.Running()) {
        std::fprintf(stderr, "vorlax-latency: %s ended during play\n", o.label.c_str());
        return 1;
    }
    const double seconds = (NowMs() - start) / 1000, cpu = s.CpuSeconds() - cpuStart;
    std::printf("%s cpu: %.2f %% of a core over %.1f s of play\n", o.label.c_str(),
                100 * cpu / seconds, seconds);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as soon as it is known
    Options o;
    if (!ParseOptions(argc, argv, &o)) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    XScreen x;
    if (!x.Open())
        return 1;
    Session session(x, o);
    int status = 0;
    if (o.starts > 0) {
        std::vector<double> starts;
        for (int i = 0; i < o.starts; ++i) {
            const double ms = session.Start();
            session.Stop();
            if (ms < 0) {
                std::fprintf(stderr, "vorlax-latency: %s: no complete frame\n", o.label.c_str());
                status = 1;
                continue;
            }
            starts.push_back(ms);
        }
        std::printf("%s start to first frame: median %.1f ms, min %.1f, max %.1f (%zu starts)\n",
                    o.label.c_str(), Percentile(starts, 50), Percentile(starts, 0),
                    Percentile(starts, 100), starts.size());
    }
    if (o.presses > 0 || o.cpuSeconds > 0) {
        KeyTimer keys(x, session, o);
        if (!keys.HaveKeys()) {
            std::fprintf(stderr, "vorlax-latency: no Left or Right key in the keyboard map\n");
            return 1;
        }
        if (o.presses > 0)
            status |= MeasureKeys(session, keys, o);
        if (o.cpuSeconds > 0)
            status |= MeasureCpu(session, keys, o);
    }
    session.Stop();
    std::fflush(stdout);
    return status;
}
