// A test's listener for as long as it lives (platform/kob_listen.h).
#pragma once

#include "platform/kob_listen.h"

class Listening {
public:
    explicit Listening(const KobListener& listener) : listener_(listener)
    {
        token_ = Kob_Listen(&listener_);
    }
    ~Listening() { Kob_StopListening(token_); }
    Listening(const Listening&) = delete;
    Listening& operator=(const Listening&) = delete;

private:
    KobListener listener_;
    KobListenToken token_ = 0;
};

// A listener told after each tick pass, outside the game lock.
inline KobListener AfterEachPass(void (*call)())
{
    return {.afterPass = call};
}
