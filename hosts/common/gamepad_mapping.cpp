#include "hosts/common/gamepad_mapping.h"

#include "resources/ids.h"

namespace {

int ArrowKey(PadDirection direction)
{
    return direction == PadDirection::Left ? KEY_CODE_LEFT : KEY_CODE_RIGHT;
}

} // namespace

PadDirection PadStickDirection(PadDirection before, int x)
{
    if (x >= PAD_STICK_ENGAGE)
        return PadDirection::Right;
    if (x <= -PAD_STICK_ENGAGE)
        return PadDirection::Left;
    if (before == PadDirection::Right && x > PAD_STICK_RELEASE)
        return PadDirection::Right;
    if (before == PadDirection::Left && x < -PAD_STICK_RELEASE)
        return PadDirection::Left;
    return PadDirection::None;
}

PadDirection PadWantedDirection(bool dpadLeft, bool dpadRight, PadDirection stick)
{
    if (dpadLeft != dpadRight)
        return dpadLeft ? PadDirection::Left : PadDirection::Right;
    return stick;
}

std::vector<PadKeyChange> PadKeyChanges(const PadKeys& given, const PadKeys& wanted)
{
    std::vector<PadKeyChange> changes;
    const bool turns = given.direction != wanted.direction;
    if (turns && given.direction != PadDirection::None)
        changes.push_back({false, ArrowKey(given.direction)});
    if (given.fire && !wanted.fire)
        changes.push_back({false, KEY_CODE_SPACE});
    if (turns && wanted.direction != PadDirection::None)
        changes.push_back({true, ArrowKey(wanted.direction)});
    if (wanted.fire && !given.fire)
        changes.push_back({true, KEY_CODE_SPACE});
    return changes;
}

long long PadKeyDownsDue(long long heldMs)
{
    if (heldMs < PAD_REPEAT_DELAY_MS)
        return 1;
    return 2 + (heldMs - PAD_REPEAT_DELAY_MS) / PAD_REPEAT_INTERVAL_MS;
}
