#pragma once
// The one way screens reach the screen model, the keyboard and the clock.
#include <optional>

#include "ui/console/presenter.h"
#include "ui/console/screen.h"

namespace quendal {

class Console {
public:
    explicit Console(Presenter& presenter) : presenter_(presenter) {}

    Screen& screen() { return screen_; }
    const Screen& screen() const { return screen_; }

    // Shows the model, then waits up to timeoutMs for a key (< 0: no limit).
    std::optional<Key> poll(int timeoutMs);
    // Shows the model, then waits for one key, however long it takes.
    Key waitKey();
    // Shows the model now: a notice drawn before a disk or printer operation
    // must be on the terminal before that operation starts (and may block).
    void show() { presenter_.presentNow(screen_); }
    // Shows the model and pauses; keys typed meanwhile stay queued.
    void sleep(double seconds);
    void beep() { presenter_.beep(); }
    // A beep for the screen about to be shown: one write to the terminal
    // for both, where the presenter can.
    void beepWithNextFrame() { presenter_.beepWithNextFrame(); }
    LocalTime now() { return presenter_.now(); }
    // Milliseconds until the clock's next whole second.
    int msToNextSecond() { return 1000 - now().millisecond; }

private:
    Presenter& presenter_;
    Screen screen_;
};

}  // namespace quendal
