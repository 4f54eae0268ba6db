#include "ui/console/terminal/terminal_presenter.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "ui/console/cp437.h"
#include "ui/console/frame_writer.h"
#include "ui/console/key_decoder.h"
#include "ui/console/screen.h"
#include "ui/console/terminal/signals.h"
#include "ui/console/terminal/terminfo.h"
#include "ui/console/write_all.h"

namespace quendal {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int escDelayMs = 50;
constexpr char tooSmallNotice[] = "QUENDAL needs a terminal of 80 x 25";

// Where the locale cannot show Unicode: the line-drawing character (its
// letter in the VT100 set, as terminfo's acsc names it) that stands in for a
// CP437 box, block or symbol character.
struct AcsClass {
    char acs;
    std::uint8_t codes[5];
};
constexpr AcsClass acsClasses[] = {
    {'x', {179, 186}},
    {'q', {196, 205}},
    {'l', {218, 201, 213, 214}},
    {'k', {191, 187, 184, 183}},
    {'m', {192, 200, 212, 211}},
    {'j', {217, 188, 190, 189}},
    {'t', {195, 204, 198, 199}},
    {'u', {180, 185, 181, 182}},
    {'w', {194, 203, 209, 210}},
    {'v', {193, 202, 207, 208}},
    {'n', {197, 206, 215, 216}},
    {'h', {176}},
    {'a', {177, 178}},
    {'0', {219, 220, 221, 222, 223}},
    {'0', {254}},
    {'f', {248}},
    {'g', {241}},
    {'y', {243}},
    {'z', {242}},
    {'{', {227}},
    {'}', {156}},
    {'-', {24, 30}},
    {'.', {25, 31}},
    {'+', {26, 16}},
    {',', {27, 17}},
    {'~', {7, 249, 250}},
    {'`', {4}},
};
// What stands for each line-drawing letter on a terminal without it (the
// stand-ins curses uses).
constexpr char acsAscii[][2] = {
    {'`', '*'}, {'a', ':'}, {'f', '\''}, {'g', '#'}, {'h', '#'}, {'i', '#'}, {'j', '+'}, {'k', '+'},
    {'l', '+'}, {'m', '+'}, {'n', '+'},  {'o', '~'}, {'p', '-'}, {'q', '-'}, {'r', '-'}, {'s', '_'},
    {'t', '+'}, {'u', '+'}, {'v', '+'},  {'w', '+'}, {'x', '|'}, {'y', '<'}, {'z', '>'}, {'{', '*'},
    {'|', '!'}, {'}', 'f'}, {'~', 'o'},  {',', '<'}, {'+', '>'}, {'.', 'v'}, {'-', '^'}, {'0', '#'},
};
constexpr auto acsLetter = [] {
    std::array<char, 256> t{};
    for (const auto& c : acsClasses)
        for (auto code : c.codes)
            if (code != 0) t[code] = c.acs;
    return t;
}();

struct CapabilityKey {
    const char* capability;
    Key key;
};
// The terminal's own sequences for the keys, from terminfo, on top of the
// decoder's built-in ones.
const CapabilityKey capabilityKeys[] = {
    {"kcuu1", Key::ext(scan::up)},   {"kcud1", Key::ext(scan::down)},
    {"kcub1", Key::ext(scan::left)}, {"kcuf1", Key::ext(scan::right)},
    {"khome", Key::ext(scan::home)}, {"kend", Key::ext(scan::end)},
    {"kpp", Key::ext(scan::pgUp)},   {"knp", Key::ext(scan::pgDn)},
    {"kich1", Key::ext(scan::ins)},  {"kdch1", Key::ext(scan::del)},
    {"kf1", Key::ext(scan::f1)},     {"kf2", Key::ext(scan::f2)},
    {"kf3", Key::ext(scan::f3)},     {"kf4", Key::ext(scan::f4)},
    {"kf5", Key::ext(scan::f5)},     {"kf6", Key::ext(scan::f6)},
    {"kf7", Key::ext(scan::f7)},     {"kf8", Key::ext(scan::f8)},
    {"kf9", Key::ext(scan::f9)},     {"kf10", Key::ext(scan::f10)},
    {"kent", Key::ch(keys::enter)},
};

int msUntil(Clock::time_point t) {
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(t - Clock::now()).count();
    return int(std::clamp<long long>(ms, 0, INT_MAX));
}

// Writes all of it to the terminal; a terminal that has gone away takes nothing.
void writeOut(std::string_view bytes) {
    (void)writeAll(STDOUT_FILENO, bytes);
}

// The codes of the terminal terminfo has described.
TerminalCodes terminalCodes(bool utf8) {
    using namespace term;
    TerminalCodes t;
    const std::string cup = terminfoRaw("cup"), hpa = terminfoRaw("hpa"), cuf = terminfoRaw("cuf");
    t.moveTo = [cup](int r, int c) { return terminfoFormat(cup, r, c); };
    if (!hpa.empty()) t.toColumn = [hpa](int c) { return terminfoFormat(hpa, c); };
    if (!cuf.empty()) t.right = [cuf](int n) { return terminfoFormat(cuf, n); };

    const std::string setaf = terminfoRaw("setaf"), setab = terminfoRaw("setab");
    const int colors = terminfoNumber("colors");
    // The no-colour convention: set and not empty, whatever its value.
    const char* noColor = std::getenv("NO_COLOR");
    t.colors = !setaf.empty() && !setab.empty() && colors >= 8 && !(noColor && *noColor);
    t.brightColors = colors >= 16;
    if (t.colors) {
        for (int n = 0; n < (t.brightColors ? 16 : 8); ++n)
            t.setFg[std::size_t(n)] = terminfoFormat(setaf, n);
        for (int n = 0; n < 8; ++n) t.setBg[std::size_t(n)] = terminfoFormat(setab, n);
    }
    t.reset = terminfoString("sgr0");
    t.bold = terminfoString("bold");
    t.reverse = terminfoString("rev");
    t.underline = terminfoString("smul");
    t.clear = terminfoString("clear");
    t.showCursor = terminfoString("cnorm");
    t.hideCursor = terminfoString("civis");
    t.lastCellSafe = !terminfoFlag("am") || terminfoFlag("xenl");

    if (utf8) {
        t.glyph = utf8Glyphs();
        for (int code = 0; code < 256; ++code)
            if (wcwidth(wchar_t(cp437ToUnicode(std::uint8_t(code)))) != 1)
                t.glyph[std::size_t(code)] = "?";
        return t;
    }
    t.lineDrawingOn = terminfoString("smacs");
    t.lineDrawingOff = terminfoString("rmacs");
    t.resetEndsLineDrawing =
        !t.lineDrawingOff.empty() && t.reset.find(t.lineDrawingOff) != std::string::npos;
    // Each letter's character: the terminal's own (acsc pairs a letter with
    // it) in the line-drawing set, else an ASCII stand-in.
    std::array<char, 128> acsChar{};
    std::array<bool, 128> acsAlt{};
    for (const auto& a : acsAscii) acsChar[static_cast<unsigned char>(a[0])] = a[1];
    const std::string acsc = terminfoRaw("acsc");
    for (std::size_t k = 0; k + 1 < acsc.size(); k += 2) {
        const auto letter = std::size_t(static_cast<unsigned char>(acsc[k]));
        if (letter == 0 || letter >= acsChar.size()) continue;
        acsChar[letter] = acsc[k + 1];
        acsAlt[letter] = true;
    }
    for (int code = 0; code < 256; ++code) {
        const auto i = std::size_t(code);
        char g = '?';
        if (code == 0) {
            g = ' ';
        } else if (code >= 32 && code < 127) {
            g = char(code);
        } else if (acsLetter[i] != 0) {
            const auto letter = std::size_t(static_cast<unsigned char>(acsLetter[i]));
            g = acsChar[letter];
            t.lineDrawing[i] = acsAlt[letter] && !t.lineDrawingOn.empty();
        } else if (int b = wctob(wint_t(cp437ToUnicode(std::uint8_t(code)))); b >= 160) {
            g = char(b);  // a single-byte locale that has the letter
        }
        t.glyph[i] = std::string(1, g);
    }
    return t;
}

}  // namespace

struct TerminalPresenter::Impl {
    bool started = false;
    bool ended = false;
    bool utf8 = false;
    int termRows = screenRows;  // the terminal's last known height

    // What the terminal shows is the writer's to know; this presenter only
    // hands it the model and writes what it answers.
    std::optional<FrameWriter> writer;
    std::string plainScreen;  // reset and clear, for the notice
    std::string bell;
    bool tooSmall = false;
    // The model last presented. The console's screen outlives the presenter's
    // use, and shutdown() and a resize draw it as it is then.
    const Screen* model = nullptr;
    std::function<AttributeRoles()> roles;

    KeyDecoder decoder;
    Clock::time_point escDeadline{};
    bool inputEnded = false;
    // While keys wait to be read, the screen and the bell are left for the
    // moment they have all been read: a flood of input draws once.
    bool drawPending = false;
    bool bellPending = false;
    time_t localSecond = -1;  // the second localTime holds
    std::tm localTime{};

    void start();
    void end();
    void draw(const Screen& screen);
    void drawIfPending();
    bool inputReadable() const;
    bool inputWaiting() const { return decoder.ready() || inputReadable(); }
    void redrawAll();
    void resize();
    // Whether a terminal large enough has the whole model drawn again, or
    // only one that was too small until now.
    enum class Redraw { ifWasTooSmall, always };
    void fitTerminal(Redraw redraw);
    static std::pair<int, int> terminalSize();
    void readInput();
    void onWake();
};

void TerminalPresenter::Impl::start() {
    if (started) return;
    started = true;
    term::installHandlers();
    // Only the character type: numbers are formatted and read the C way everywhere.
    std::setlocale(LC_CTYPE, "");
    utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    term::saveTerminal(isatty(STDIN_FILENO) ? STDIN_FILENO : STDOUT_FILENO);

    // terminfo describes the terminal; the modes are set here, and the
    // frame writer draws. main() has checked the terminal before anything
    // else; this only keeps a presenter from starting on one it cannot use.
    if (const std::string problem = terminalProblem(); !problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        std::exit(1);
    }
    term::enterRawMode();
    termRows = terminalSize().first;

    TerminalCodes codes = terminalCodes(utf8);
    plainScreen = codes.reset + codes.clear;
    bell = term::terminfoString("bel");
    if (bell.empty()) bell = term::terminfoString("flash");
    // Into the full-screen mode: the alternate screen, the whole of it to
    // scroll, no insert mode, wrapping on, the cursor keys in their normal mode.
    // The scroll region is set once: after a resize the terminal resets it.
    const std::string rmkx = term::terminfoString("rmkx");
    const std::string modes = term::terminfoString("rmir") + term::terminfoString("smam") + rmkx;
    const std::string smcup = term::terminfoString("enacs") + term::terminfoString("smcup");
    term::setRestoreBytes(codes.lineDrawingOff + codes.reset + codes.showCursor +
                          term::terminfoString("rmcup") + rmkx);
    term::setResumeBytes(smcup + modes);
    writeOut(smcup + term::terminfoFormat(term::terminfoRaw("csr"), 0, termRows - 1) + modes);
    term::setTerminalActive(true);
    writer.emplace(std::move(codes));

    decoder = KeyDecoder(utf8);
    for (const auto& ck : capabilityKeys)
        decoder.define(term::terminfoString(ck.capability), ck.key);
    fitTerminal(Redraw::ifWasTooSmall);
}

void TerminalPresenter::Impl::end() {
    if (!started || ended) return;
    ended = true;
    // The shell goes on at the bottom line.
    writeOut(writer->finish() + term::terminfoFormat(term::terminfoRaw("cup"), termRows - 1, 0) +
             term::terminfoString("rmcup") + term::terminfoString("rmkx"));
    term::restoreModes();
    term::setTerminalActive(false);
}

// The terminal's size: from the terminal itself, else as terminfo has it.
std::pair<int, int> TerminalPresenter::Impl::terminalSize() {
    struct winsize ws;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
        return {ws.ws_row, ws.ws_col};
    const int h = term::terminfoNumber("lines"), w = term::terminfoNumber("cols");
    return {h > 0 ? h : 24, w > 0 ? w : 80};
}

void TerminalPresenter::Impl::redrawAll() {
    writer->invalidate();
    if (!tooSmall && model != nullptr) draw(*model);
}

// The terminal's size changed (SIGWINCH).
void TerminalPresenter::Impl::resize() {
    fitTerminal(Redraw::always);
}

// Shows the notice on a terminal smaller than the screen; draws the whole
// model once it is large enough again (or when redraw asks for it).
void TerminalPresenter::Impl::fitTerminal(Redraw redraw) {
    const auto [h, w] = terminalSize();
    termRows = h;
    writer->setTerminalSize(h, w);
    if (h < screenRows || w < screenCols) {
        writeOut(plainScreen + tooSmallNotice);
        writer->invalidate();
        tooSmall = true;
        return;
    }
    if (!tooSmall && redraw == Redraw::ifWasTooSmall) return;
    tooSmall = false;
    redrawAll();
}

// A signal woke the wait: a resize, or the program continued after a stop
// (the screen came back blank then).
void TerminalPresenter::Impl::onWake() {
    term::drainWake();
    if (!started || ended) return;
    if (term::takeResize()) resize();
    if (term::takeResume()) redrawAll();
}

void TerminalPresenter::Impl::draw(const Screen& screen) {
    if (roles) writer->setRoles(roles());
    std::string out = writer->update(screen);
    if (bellPending) out += bell;
    drawPending = bellPending = false;
    writeOut(out);
}

void TerminalPresenter::Impl::drawIfPending() {
    if (!drawPending && !bellPending) return;
    if (ended || tooSmall || model == nullptr) {
        if (bellPending && !ended) writeOut(bell);
        drawPending = bellPending = false;
        return;
    }
    draw(*model);
}

// Standard input has bytes, or its end, to read at once.
bool TerminalPresenter::Impl::inputReadable() const {
    if (inputEnded) return false;
    pollfd in{STDIN_FILENO, POLLIN, 0};
    return poll(&in, 1, 0) > 0 && in.revents != 0;
}

// Reads what standard input has (poll said it would not block).
void TerminalPresenter::Impl::readInput() {
    char buf[4096];
    const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n > 0) {
        // The Esc delay runs from the last byte: a sequence still arriving (a
        // long paste, say) is ended by its bytes, never cut by the clock.
        decoder.feed(std::string_view(buf, std::size_t(n)));
        if (decoder.pending()) escDeadline = Clock::now() + std::chrono::milliseconds(escDelayMs);
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        inputEnded = true;  // hang-up or end of input: every later read fails at once
    }
}

std::string terminalProblem() {
    constexpr const char* needs = "; quendal needs a terminal such as xterm";
    const char* name = std::getenv("TERM");
    if (name == nullptr || *name == '\0') return std::string("quendal: TERM is not set") + needs;
    const std::string named = std::string("quendal: TERM=") + name;
    switch (term::loadTerminfo(STDOUT_FILENO)) {
        case term::TerminfoLoad::unknown:
            return named + " is not known here" + needs;
        case term::TerminfoLoad::hardcopy:
            return named + " cannot move the cursor" + needs;
        case term::TerminfoLoad::ok:
            break;
    }
    if (term::terminfoRaw("cup").empty()) return named + " cannot move the cursor" + needs;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        return "quendal: standard input and output must be a terminal";
    return {};
}

TerminalPresenter::TerminalPresenter() : impl_(std::make_unique<Impl>()) {}

TerminalPresenter::~TerminalPresenter() {
    impl_->end();
}

void TerminalPresenter::present(const Screen& screen) {
    Impl& m = *impl_;
    m.model = &screen;
    m.start();
    if (m.ended || m.tooSmall) return;
    if (m.inputWaiting())
        m.drawPending = true;  // drawn before the next wait for a key
    else
        m.draw(screen);
}

void TerminalPresenter::presentNow(const Screen& screen) {
    Impl& m = *impl_;
    m.model = &screen;
    m.start();
    if (m.ended || m.tooSmall) return;
    m.draw(screen);
}

std::optional<Key> TerminalPresenter::readKey(int timeoutMs) {
    Impl& m = *impl_;
    m.start();
    if (term::stopRequested() || m.ended) throw InputClosed{};
    if (auto k = m.decoder.next()) return k;  // a key of a burst already read: no clock
    const bool forever = timeoutMs < 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(forever ? 0 : timeoutMs);
    for (;;) {
        if (term::stopRequested() || m.ended) throw InputClosed{};
        if (auto k = m.decoder.next()) return k;
        if (m.inputEnded) {
            m.decoder.flush();
            if (auto k = m.decoder.next()) return k;
            throw InputClosed{};
        }
        if (m.decoder.pending() && Clock::now() >= m.escDeadline) {
            // Bytes already waiting are no pause, however late they are read.
            if (m.inputReadable()) {
                m.readInput();
                continue;
            }
            m.decoder.flush();  // nothing followed the Esc in time: a lone Esc
            continue;
        }
        // Block until a key, a signal, the Esc delay or the deadline, with
        // the screen brought up to date first.
        m.drawIfPending();
        int wait = forever ? -1 : msUntil(deadline);
        // A look without waiting still waits out a key that has begun to
        // arrive (50 ms at most), so a lone Esc is seen as a key like any.
        if (m.decoder.pending()) {
            const int esc = msUntil(m.escDeadline);
            wait = wait <= 0 ? esc : std::min(wait, esc);
        }
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {term::wakeFd(), POLLIN, 0}};
        const int r = poll(fds, fds[1].fd >= 0 ? 2 : 1, wait);
        if (r < 0) {
            if (errno != EINTR && errno != EAGAIN) m.inputEnded = true;
            continue;
        }
        if (r > 0 && fds[1].revents != 0) m.onWake();
        if (r > 0 && fds[0].revents != 0) m.readInput();
        if (r == 0 && !forever && msUntil(deadline) == 0 && !m.decoder.pending())
            return std::nullopt;
    }
}

void TerminalPresenter::beep() {
    Impl& m = *impl_;
    m.start();
    if (m.ended) return;
    if (m.inputWaiting())
        m.bellPending = true;  // one bell for a flood of refused keys
    else
        writeOut(m.bell);
}

void TerminalPresenter::beepWithNextFrame() {
    Impl& m = *impl_;
    m.start();
    if (!m.ended) m.bellPending = true;  // written with the next draw, or before a key wait
}

LocalTime TerminalPresenter::now() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    // The menus ask at every key; the calendar changes only with the second.
    Impl& m = *impl_;
    if (ts.tv_sec != m.localSecond) {
        const time_t seconds = ts.tv_sec;
        localtime_r(&seconds, &m.localTime);
        m.localSecond = ts.tv_sec;
    }
    const std::tm& t = m.localTime;
    return LocalTime{t.tm_year + 1900,
                     t.tm_mon + 1,
                     t.tm_mday,
                     t.tm_hour,
                     t.tm_min,
                     std::min(t.tm_sec, 59),
                     int(ts.tv_nsec / 1000000)};
}

void TerminalPresenter::sleep(double seconds) {
    if (!(seconds > 0)) return;
    term::installHandlers();
    impl_->drawIfPending();  // a pause shows what it pauses on
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(seconds));
    // Keys typed meanwhile stay unread; only a signal can end the pause early.
    while (!term::stopRequested()) {
        const int ms = msUntil(deadline);
        if (ms <= 0) break;
        pollfd wake{term::wakeFd(), POLLIN, 0};
        if (poll(&wake, wake.fd >= 0 ? 1 : 0, ms) > 0) impl_->onWake();
    }
}

void TerminalPresenter::followRoles(std::function<AttributeRoles()> roles) {
    impl_->roles = std::move(roles);
}

void TerminalPresenter::shutdown() {
    Impl& m = *impl_;
    if (m.started && !m.ended && !m.tooSmall && m.model != nullptr) m.draw(*m.model);
    m.end();
}

}  // namespace quendal
