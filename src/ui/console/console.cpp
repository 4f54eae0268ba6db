/*
 * Hands the screen model to the presenter before each read or pause; waitKey then repeats
 * unlimited reads until one yields a key.
 */
#include "ui/console/console.h"

namespace quendal {

std::optional<Key> Console::poll(int timeoutMs) {
    presenter_.present(screen_);
    return presenter_.readKey(timeoutMs);
}

Key Console::waitKey() {
    presenter_.present(screen_);
    for (;;)
        if (auto k = presenter_.readKey(-1)) return *k;
}

void Console::sleep(double seconds) {
    presenter_.present(screen_);
    presenter_.sleep(seconds);
}

}  // namespace quendal
