#include "hosts/qt/gamepad.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <SDL.h>

#include <vector>

#include "hosts/common/gamepad_mapping.h"
#include "hosts/qt/delivery.h"
#include "hosts/qt/window_handles.h"
#include "platform/host.h"
#include "resources/ids.h"

namespace {

// With a pad open its input is taken within a frame; with none, SDL is only
// asked now and then whether one was plugged in.
constexpr int POLL_MS = 8;
constexpr int IDLE_POLL_MS = 250;

struct Pad {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
    // As the pad's events told, so a press and release between two polls
    // still reaches the game.
    bool dpadLeft = false, dpadRight = false, a = false, b = false;
    PadDirection stick = PadDirection::None;
};

bool Pressed(SDL_GameController* controller, SDL_GameControllerButton button)
{
    return SDL_GameControllerGetButton(controller, button) != 0;
}

// The main window, when it has the keyboard: a dialog, a menu or another
// program that has it gets no pad input, as it gets no key of the game's.
QWidget* KeyboardWindow()
{
    QWidget* active = QApplication::activeWindow();
    if (active == nullptr || QApplication::activePopupWidget() != nullptr ||
        QApplication::activeModalWidget() != nullptr)
        return nullptr;
    QtWindowRecord record;
    if (!QtWindowRecordOf(active, &record) || record.dialog || record.ended)
        return nullptr;
    return active;
}

} // namespace

class QtGamepadPoller {
public:
    QtGamepadPoller()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start(IDLE_POLL_MS);
    }

    ~QtGamepadPoller()
    {
        for (const Pad& pad : pads_)
            SDL_GameControllerClose(pad.controller);
    }

private:
    void Poll()
    {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            Take(event);
            Deliver();
        }
        Deliver(); // the keyboard may have gone to another window
        Repeat();
        const int period = pads_.empty() ? IDLE_POLL_MS : POLL_MS;
        if (timer_.interval() != period)
            timer_.setInterval(period);
    }

    void Take(const SDL_Event& event)
    {
        switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            Open(event.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            Close(event.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (Pad* pad = PadOf(event.cbutton.which))
                Button(pad, event.cbutton.button, event.cbutton.state == SDL_PRESSED);
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (Pad* pad = PadOf(event.caxis.which);
                pad && event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                pad->stick = PadStickDirection(pad->stick, event.caxis.value);
            break;
        default:
            break;
        }
    }

    void Open(int deviceIndex)
    {
        SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
        if (controller == nullptr)
            return;
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
        if (PadOf(id) != nullptr) {
            SDL_GameControllerClose(controller); // opened twice: one reference back
            return;
        }
        // A pad plugged in with something held counts it as pressed now.
        Pad pad;
        pad.controller = controller;
        pad.id = id;
        pad.dpadLeft = Pressed(controller, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
        pad.dpadRight = Pressed(controller, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
        pad.a = Pressed(controller, SDL_CONTROLLER_BUTTON_A);
        pad.b = Pressed(controller, SDL_CONTROLLER_BUTTON_B);
        pad.stick = PadStickDirection(
            PadDirection::None, SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX));
        pads_.push_back(pad);
    }

    // What the pad held is let go at the next delivery.
    void Close(SDL_JoystickID id)
    {
        for (auto at = pads_.begin(); at != pads_.end(); ++at) {
            if (at->id == id) {
                SDL_GameControllerClose(at->controller);
                pads_.erase(at);
                return;
            }
        }
    }

    Pad* PadOf(SDL_JoystickID id)
    {
        for (Pad& pad : pads_)
            if (pad.id == id)
                return &pad;
        return nullptr;
    }

    void Button(Pad* pad, int button, bool down)
    {
        switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            pad->dpadLeft = down;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            pad->dpadRight = down;
            break;
        case SDL_CONTROLLER_BUTTON_A:
            pad->a = down;
            break;
        case SDL_CONTROLLER_BUTTON_B:
            pad->b = down;
            break;
        case SDL_CONTROLLER_BUTTON_START:
            // A press, not a held key: the Pause key goes down and up at once.
            if (down) {
                if (QWidget* window = KeyboardWindow()) {
                    QtDeliver(window, MSG_KEYDOWN, KEY_CODE_PAUSE, 0);
                    QtDeliver(window, MSG_KEYUP, KEY_CODE_PAUSE, 0);
                }
            }
            break;
        default:
            break;
        }
    }

    // The first pad that points somewhere steers; any pad fires.
    PadKeys Wanted() const
    {
        PadKeys wanted;
        for (const Pad& pad : pads_) {
            const PadDirection direction =
                PadWantedDirection(pad.dpadLeft, pad.dpadRight, pad.stick);
            if (wanted.direction == PadDirection::None)
                wanted.direction = direction;
            wanted.fire = wanted.fire || pad.a || pad.b;
        }
        return wanted;
    }

    // Brings the keys the window holds from the pads up to what the pads
    // want; a window that lost the keyboard first gets the key-ups of all.
    void Deliver()
    {
        QWidget* target = KeyboardWindow();
        if (target != window_.data()) {
            Send(window_.data(), PadKeyChanges(given_, PadKeys{}));
            given_ = PadKeys{};
            window_ = target;
        }
        const PadKeys wanted = target != nullptr ? Wanted() : PadKeys{};
        if (wanted.fire && !given_.fire) {
            fireHeld_.start();
            fireDowns_ = 1;
        }
        const std::vector<PadKeyChange> changes = PadKeyChanges(given_, wanted);
        given_ = wanted; // before the handlers run, which may poll again
        Send(target, changes);
    }

    // One repeat at most per poll: a late poll does not fire a burst.
    void Repeat()
    {
        if (!given_.fire || window_.isNull())
            return;
        const long long due = PadKeyDownsDue(fireHeld_.elapsed());
        if (due <= fireDowns_)
            return;
        fireDowns_ = due;
        QtDeliver(window_.data(), MSG_KEYDOWN, KEY_CODE_SPACE, 0);
    }

    static void Send(QWidget* window, const std::vector<PadKeyChange>& changes)
    {
        if (window == nullptr)
            return;
        for (const PadKeyChange& change : changes)
            QtDeliver(window, change.down ? MSG_KEYDOWN : MSG_KEYUP,
                      static_cast<uintptr_t>(change.key), 0);
    }

    QTimer timer_;
    std::vector<Pad> pads_;
    QPointer<QWidget> window_; // the window holding given_
    PadKeys given_;
    QElapsedTimer fireHeld_;
    long long fireDowns_ = 0;
};

QtGamepad::QtGamepad()
{
    // The program has its own SIGTERM and SIGHUP handling.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_GAMECONTROLLER) != 0)
        return; // played without a pad
    poller_ = std::make_unique<QtGamepadPoller>();
}

QtGamepad::~QtGamepad()
{
    if (poller_ == nullptr)
        return;
    poller_.reset();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (SDL_WasInit(0) == 0)
        SDL_Quit();
}
