#pragma once
// A presenter for tests: keys come from a script, time from a fake clock that
// moves on only when the program waits.
//
// Script notation: plain characters stand for themselves; <Enter> <Esc> <Tab>
// <BS> <Space> <F1>..<F10> <Up> <Down> <Left> <Right> <Home> <End> <PgUp>
// <PgDn> <Ins> <Del>; <#130> is the character with that code; <lt> is "<";
// <wait 180> lets 180 seconds (fractions allowed) pass before the next key.
#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <variant>

#include "ui/console/presenter.h"

namespace quendal {

struct ScriptWait {
    long long ms;
};
using ScriptStep = std::variant<Key, ScriptWait>;

// Throws std::invalid_argument on an unknown <name>.
std::deque<ScriptStep> parseKeyScript(std::string_view script);

class HeadlessPresenter : public Presenter {
public:
    HeadlessPresenter();

    void type(std::string_view script);  // appends to the script
    void setTime(LocalTime t);
    bool scriptDone() const { return steps_.empty(); }

    // Called with the model at each present: what a terminal would show from
    // then on, seen at that moment (before the work that follows it).
    std::function<void(const Screen&)> onPresent;

    void present(const Screen& screen) override {
        ++frames_;
        if (onPresent) onPresent(screen);
    }
    std::optional<Key> readKey(int timeoutMs) override;
    void beep() override { ++beeps_; }
    LocalTime now() override;
    void sleep(double seconds) override;

    int beeps() const { return beeps_; }
    int frames() const { return frames_; }
    void resetBeeps() { beeps_ = 0; }

private:
    std::deque<ScriptStep> steps_;
    std::chrono::sys_time<std::chrono::milliseconds> clock_;
    int beeps_ = 0;
    int frames_ = 0;
};

}  // namespace quendal
