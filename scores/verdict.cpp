#include "scores/verdict.h"

#include <algorithm>

const char* ScoresRunStateName(RunState state)
{
    switch (state) {
    case RUN_QUEUED:
        return "queued";
    case RUN_VERIFIED:
        return "verified";
    case RUN_DIVERGED:
        return "diverged";
    case RUN_REFUSED:
        return "refused";
    }
    return "refused";
}

int Verdict::BoardSpeed() const
{
    return speeds.empty() ? 0 : *std::min_element(speeds.begin(), speeds.end());
}
