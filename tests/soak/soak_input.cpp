// The mix of events: keys the player would press (and some no handler
// takes), repaints, new games, and the three dialogs, the Options dialog
// with a random choice.
#include "tests/soak/soak_input.h"

#include <string>

#include "app/app.h"

namespace {

// About one event every 40 ticks, besides the built-in player's own keys.
constexpr uint32_t EVENT_ONE_IN = 40;
// A new game: soon after a game is over, seldom in play, so that most ticks
// are played ticks and some games are cut short.
constexpr uint32_t NEW_GAME_OVER_ONE_IN = 300;
constexpr uint32_t NEW_GAME_PLAY_ONE_IN = 200000;

const char* KeyName(int key)
{
    switch (key) {
    case KEY_CODE_LEFT:
        return "left";
    case KEY_CODE_RIGHT:
        return "right";
    case KEY_CODE_UP:
        return "up";
    case KEY_CODE_DOWN:
        return "down";
    case KEY_CODE_SPACE:
        return "space";
    default:
        return nullptr;
    }
}

void Set(VirtualEvent* event, VirtualEventKind kind, int first, int second, const std::string& text)
{
    event->kind = kind;
    event->first = first;
    event->second = second;
    event->text = text;
    event->line = 0;
}

void KeyEvent(SoakRandom* random, VirtualEvent* event)
{
    static const int keys[] = {KEY_CODE_LEFT, KEY_CODE_RIGHT, KEY_CODE_SPACE, KEY_CODE_UP,
                               KEY_CODE_DOWN};
    constexpr uint32_t keyCount = sizeof keys / sizeof keys[0];
    // One in eight is any other virtual-key code, which no handler takes.
    // The pause keys are not among them: the events come after tick
    // passes, and a paused game has none, so nothing would resume it.
    const uint32_t pick = Soak_Below(random, keyCount + 1);
    int key = pick < keyCount ? keys[pick] : static_cast<int>(Soak_Below(random, 256));
    if (key == KEY_CODE_P || key == KEY_CODE_PAUSE)
        key = 0;
    const bool down = Soak_Below(random, 2) == 0;
    const char* name = KeyName(key);
    const std::string text =
        std::string(down ? "keydown " : "keyup ") + (name != nullptr ? name : std::to_string(key));
    Set(event, down ? VIRTUAL_EVENT_KEYDOWN : VIRTUAL_EVENT_KEYUP, key, 0, text);
}

} // namespace

void Soak_Seed(SoakRandom* random, uint64_t seed)
{
    random->state = seed;
}

// splitmix64: the same numbers from a seed on every compiler and library.
uint32_t Soak_Below(SoakRandom* random, uint32_t bound)
{
    uint64_t z = (random->state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    return static_cast<uint32_t>(z % bound);
}

bool Soak_NextEvent(SoakRandom* random, const GameState& record, VirtualEvent* event)
{
    const uint32_t newGameOneIn =
        record.playState == PLAY_OVER ? NEW_GAME_OVER_ONE_IN : NEW_GAME_PLAY_ONE_IN;
    if (Soak_Below(random, newGameOneIn) == 0) {
        Set(event, VIRTUAL_EVENT_MENU, CMD_NEW, 0, "menu " + std::to_string(CMD_NEW));
        return true;
    }
    if (Soak_Below(random, EVENT_ONE_IN) != 0)
        return false;
    // Keys most often, then repaints, then the dialogs.
    const uint32_t kind = Soak_Below(random, 20);
    if (kind < 12) {
        KeyEvent(random, event);
    } else if (kind < 16) {
        Set(event, VIRTUAL_EVENT_PAINT, 0, 0, "paint");
    } else if (kind < 18) {
        const int speed = static_cast<int>(Soak_Below(random, SPEED_CHOICES));
        const int sound = static_cast<int>(Soak_Below(random, SOUND_CHOICES));
        Set(event, VIRTUAL_EVENT_OPTIONS, speed, sound,
            "options " + std::to_string(speed) + " " + std::to_string(sound));
    } else {
        static const int dialogs[] = {CMD_OPTIONS, CMD_BEST_OF, CMD_ABOUT};
        const int command = dialogs[Soak_Below(random, 3)];
        Set(event, VIRTUAL_EVENT_MENU, command, 0, "menu " + std::to_string(command));
    }
    return true;
}
