/*
 * Feeds a program keys and time from one queue of script steps, without ever blocking. type parses
 * a script and appends its steps; readKey takes them from the front, returning keys and turning
 * waits into movement of clock_. setTime and sleep change the same clock, and now splits it back
 * into date and time fields. Once the queue is empty readKey throws InputClosed, so a script needs
 * enough keys to bring the program to its end.
 */
#include "ui/console/headless.h"

#include <cmath>
#include <map>
#include <stdexcept>

namespace quendal {

namespace {

const std::map<std::string, Key>& namedKeys() {
    static const std::map<std::string, Key> names = {
        {"Enter", Key::ch(keys::enter)}, {"Esc", Key::ch(keys::esc)},
        {"Tab", Key::ch(keys::tab)},     {"BS", Key::ch(keys::backspace)},
        {"Space", Key::ch(' ')},         {"lt", Key::ch('<')},
        {"F1", Key::ext(scan::f1)},      {"F2", Key::ext(scan::f2)},
        {"F3", Key::ext(scan::f3)},      {"F4", Key::ext(scan::f4)},
        {"F5", Key::ext(scan::f5)},      {"F6", Key::ext(scan::f6)},
        {"F7", Key::ext(scan::f7)},      {"F8", Key::ext(scan::f8)},
        {"F9", Key::ext(scan::f9)},      {"F10", Key::ext(scan::f10)},
        {"Up", Key::ext(scan::up)},      {"Down", Key::ext(scan::down)},
        {"Left", Key::ext(scan::left)},  {"Right", Key::ext(scan::right)},
        {"Home", Key::ext(scan::home)},  {"End", Key::ext(scan::end)},
        {"PgUp", Key::ext(scan::pgUp)},  {"PgDn", Key::ext(scan::pgDn)},
        {"Ins", Key::ext(scan::ins)},    {"Del", Key::ext(scan::del)},
    };
    return names;
}

}  // namespace

std::deque<ScriptStep> parseKeyScript(std::string_view script) {
    std::deque<ScriptStep> steps;
    for (std::size_t i = 0; i < script.size(); ++i) {
        if (script[i] != '<') {
            // Each byte becomes one key, so a character beyond ASCII is better given by its code,
            // as in <#130>.
            steps.emplace_back(Key::ch(std::uint8_t(script[i])));
            continue;
        }
        const auto close = script.find('>', i);
        if (close == std::string_view::npos)
            throw std::invalid_argument("unclosed < in key script");
        const std::string name(script.substr(i + 1, close - i - 1));
        // Leaves i on the closing bracket; the loop's own increment then steps past it.
        i = close;
        if (name.rfind("wait ", 0) == 0) {
            // <wait 1.5> becomes 1500 ms.
            steps.emplace_back(ScriptWait{std::llround(std::stod(name.substr(5)) * 1000)});
        } else if (!name.empty() && name[0] == '#') {
            steps.emplace_back(Key::ch(std::uint8_t(std::stoi(name.substr(1)))));
        } else if (auto it = namedKeys().find(name); it != namedKeys().end()) {
            steps.emplace_back(it->second);
        } else {
            throw std::invalid_argument("unknown key <" + name + "> in key script");
        }
    }
    return steps;
}

HeadlessPresenter::HeadlessPresenter() {
    setTime(LocalTime{1988, 6, 15, 9, 30, 0, 0});
}

void HeadlessPresenter::type(std::string_view script) {
    // The whole script is parsed before the first push, so one that throws leaves the queue as it
    // was.
    for (auto& s : parseKeyScript(script)) steps_.push_back(s);
}

void HeadlessPresenter::setTime(LocalTime t) {
    using namespace std::chrono;
    const sys_days day =
        year_month_day{year{t.year}, month(unsigned(t.month)), std::chrono::day(unsigned(t.day))};
    clock_ =
        day + hours(t.hour) + minutes(t.minute) + seconds(t.second) + milliseconds(t.millisecond);
}

LocalTime HeadlessPresenter::now() {
    using namespace std::chrono;
    // floor, unlike a plain cast, also gives the right day for times before 1970, so the remainder
    // is never negative.
    const auto day = floor<days>(clock_);
    const year_month_day ymd{day};
    const hh_mm_ss hms{clock_ - day};
    return LocalTime{int(ymd.year()),
                     int(unsigned(ymd.month())),
                     int(unsigned(ymd.day())),
                     int(hms.hours().count()),
                     int(hms.minutes().count()),
                     int(hms.seconds().count()),
                     int(hms.subseconds().count())};
}

void HeadlessPresenter::sleep(double seconds) {
    clock_ += std::chrono::milliseconds(std::llround(seconds * 1000));
}

std::optional<Key> HeadlessPresenter::readKey(int timeoutMs) {
    for (;;) {
        // Thrown even when a timeout was given, so a program that polls in a loop cannot spin
        // forever on a finished script.
        if (steps_.empty()) throw InputClosed{};
        if (auto* key = std::get_if<Key>(&steps_.front())) {
            const Key k = *key;
            steps_.pop_front();
            return k;
        }
        // A reference, so the time used up is taken off the queued step itself: <wait 2.5> polled
        // with 1000 ms returns no key three times, after 1000, 1000 and 500 ms.
        auto& wait = std::get<ScriptWait>(steps_.front());
        // At least 1 ms passes even for a timeout of 0, or a program polling that way would never
        // get through a wait.
        const long long step =
            timeoutMs < 0 ? wait.ms
                          : std::max<long long>(1, std::min<long long>(wait.ms, timeoutMs));
        clock_ += std::chrono::milliseconds(step);
        wait.ms -= step;
        if (wait.ms <= 0) steps_.pop_front();
        if (timeoutMs >= 0) return std::nullopt;
    }
}

}  // namespace quendal
