#pragma once
// What the console needs from whatever shows the screen and supplies keys and
// time: the terminal (terminfo) or the headless presenter of the tests.
#include <optional>

#include "ui/console/clock.h"
#include "ui/console/keys.h"

namespace quendal {

class Screen;

// Thrown by a key read once input has ended for good (hang-up, a signal that
// asks the program to stop, the end of a test script). Only the program's main
// loop catches it; it is the one way out that is not a screen's choice.
struct InputClosed {};

class Presenter {
public:
    virtual ~Presenter() = default;
    // Brings what is shown up to date with the model (only changed cells). A
    // presenter may hold the drawing back while keys are already waiting.
    virtual void present(const Screen& screen) = 0;
    // The same at once, keys waiting or not: a notice before work that may
    // block.
    virtual void presentNow(const Screen& screen) { present(screen); }
    // Waits up to timeoutMs for a key (timeoutMs < 0: as long as it takes).
    // Returns nothing when the time ran out. Throws InputClosed.
    virtual std::optional<Key> readKey(int timeoutMs) = 0;
    virtual void beep() = 0;
    // The bell, to go out with the next frame rather than on its own: for a
    // beep just before a screen is drawn and shown.
    virtual void beepWithNextFrame() { beep(); }
    virtual LocalTime now() = 0;
    // A pause that leaves typed keys queued.
    virtual void sleep(double seconds) = 0;
};

}  // namespace quendal
