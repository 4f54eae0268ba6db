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
#include <string>

#include "ui/console/cp437.h"
#include "ui/console/key_decoder.h"
#include "ui/console/screen.h"
#include "ui/console/terminal/signals.h"
#include "ui/console/terminal/terminfo.h"

// Last: its macros (clear, erase, move, timeout …) must not meet the headers above.
#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace quendal {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int escDelayMs = 50;
constexpr char tooSmallNotice[] = "QUENDAL needs a terminal of 80 x 25";

// PC colour n is curses colour pcToCurses[n & 7], plus 8 when bright: the PC
// counts blue as 1 and red as 4, curses the other way round.
constexpr short pcToCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                 COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Where the locale cannot show Unicode: the line-drawing character (its
// letter in the VT100 set, as acs_map[] takes it) that stands in for a CP437
// box, block or symbol character.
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

struct Style {
    attr_t attr = A_NORMAL;
    short pair = 0;
};

}  // namespace

struct TerminalPresenter::Impl {
    bool started = false;
    bool ended = false;
    SCREEN* term = nullptr;
    bool utf8 = false;

    // Colours: a style per PC foreground (0-15) and background (0-7).
    bool colors = false;
    bool brightColors = false;  // COLORS >= 16: bright foregrounds are colours 8-15
    bool pairZeroGreyOnBlack = false;
    short nextPair = 1;
    std::array<std::array<short, 8>, 16> pairOf{};  // by curses colours; 0: none yet
    std::array<std::array<Style, 8>, 16> styleOf{};
    std::array<std::array<bool, 8>, 16> styleKnown{};

    // What the terminal shows, so that a present writes only what changed.
    std::array<std::array<Cell, screenCols>, screenRows> shown{};
    bool shownValid = false;
    bool cursorShown = false;
    int cursorRow = -1, cursorCol = -1;
    bool tooSmall = false;
    // The model last presented. The console's screen outlives the presenter's
    // use, and shutdown() and a resize draw it as it is then.
    const Screen* model = nullptr;

    KeyDecoder decoder;
    Clock::time_point escDeadline{};
    bool inputEnded = false;

    void start();
    void end();
    void setUpColors();
    Style style(int fg, int bg);
    short pairFor(short fg, short bg);
    void draw(const Screen& screen);
    void writeRun(const Screen& screen, int row, int col0, int col1);
    void resize();
    void fitTerminal(bool redraw);
    void readInput();
};

void TerminalPresenter::Impl::start() {
    if (started) return;
    started = true;
    term::installHandlers();
    // Only the character type: numbers are formatted and read the C way everywhere.
    std::setlocale(LC_CTYPE, "");
    utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    term::saveTerminal(isatty(STDIN_FILENO) ? STDIN_FILENO : STDOUT_FILENO);

    use_tioctl(TRUE);  // the window size from the terminal, not from $LINES/$COLUMNS
    term = newterm(nullptr, stdout, stdin);
    if (term == nullptr) {
        const char* name = std::getenv("TERM");
        std::fprintf(stderr, "quendal: cannot use the terminal \"%s\"\n", name ? name : "");
        std::exit(1);
    }
    term::setRestoreBytes(term::terminfoString("sgr0") + term::terminfoString("cnorm") +
                          term::terminfoString("rmcup"));
    term::setTerminalActive(true);

    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, FALSE);  // the decoder reads the key sequences itself
    typeahead(-1);          // never put off an update because keys are waiting
    set_escdelay(escDelayMs);
    leaveok(stdscr, TRUE);
    curs_set(0);
    setUpColors();

    decoder = KeyDecoder(utf8);
    for (const auto& ck : capabilityKeys)
        decoder.define(term::terminfoString(ck.capability), ck.key);
    fitTerminal(false);
}

void TerminalPresenter::Impl::end() {
    if (!started || ended) return;
    ended = true;
    endwin();
    term::setTerminalActive(false);
    delscreen(term);
    term = nullptr;
}

void TerminalPresenter::Impl::setUpColors() {
    if (!has_colors()) return;
    start_color();
    colors = true;
    brightColors = COLORS >= 16;
    // Every pair of 8 or 16 foregrounds and 8 backgrounds needs a number; when
    // the terminal has one too few, pair 0 serves as light grey on black.
    const int needed = (brightColors ? 16 : 8) * 8;
    if (COLOR_PAIRS <= needed) {
        assume_default_colors(COLOR_WHITE, COLOR_BLACK);
        pairZeroGreyOnBlack = true;
    }
}

short TerminalPresenter::Impl::pairFor(short fg, short bg) {
    if (pairZeroGreyOnBlack && fg == COLOR_WHITE && bg == COLOR_BLACK) return 0;
    short& p = pairOf[std::size_t(fg)][std::size_t(bg)];
    if (p == 0 && nextPair < COLOR_PAIRS && init_pair(nextPair, fg, bg) == OK) p = nextPair++;
    return p;
}

Style TerminalPresenter::Impl::style(int fg, int bg) {
    fg &= 15;
    bg &= 7;
    if (styleKnown[std::size_t(fg)][std::size_t(bg)])
        return styleOf[std::size_t(fg)][std::size_t(bg)];
    Style s;
    const bool bright = fg >= 8;
    if (colors) {
        const short cfg = short(pcToCurses[fg & 7] + (bright && brightColors ? 8 : 0));
        s.pair = pairFor(cfg, pcToCurses[bg]);
        if (bright && !brightColors) s.attr = A_BOLD;
    } else {
        // No colours: bright is bold, dark text on a light ground is reverse.
        if (bright) s.attr |= A_BOLD;
        if (bg == 7 && (fg & 7) != 7) s.attr |= A_REVERSE;
    }
    styleKnown[std::size_t(fg)][std::size_t(bg)] = true;
    return styleOf[std::size_t(fg)][std::size_t(bg)] = s;
}

// Writes the cells col0..col1-1 of one row (0-based) into stdscr.
void TerminalPresenter::Impl::writeRun(const Screen& screen, int row, int col0, int col1) {
    const int n = col1 - col0;
    if (utf8) {
        cchar_t cells[screenCols];
        for (int i = 0; i < n; ++i) {
            const Cell& c = screen.cell(row + 1, col0 + i + 1);
            const Style s = style(c.fg, c.bg);
            wchar_t text[2] = {wchar_t(cp437ToUnicode(c.ch)), 0};
            if (wcwidth(text[0]) != 1) text[0] = L'?';
            setcchar(&cells[i], text, s.attr, s.pair, nullptr);
        }
        mvwadd_wchnstr(stdscr, row, col0, cells, n);
    } else {
        chtype cells[screenCols];
        for (int i = 0; i < n; ++i) {
            const Cell& c = screen.cell(row + 1, col0 + i + 1);
            const Style s = style(c.fg, c.bg);
            chtype glyph = '?';
            if (c.ch == 0)
                glyph = ' ';
            else if (c.ch >= 32 && c.ch < 127)
                glyph = c.ch;
            else if (acsLetter[c.ch] != 0)
                glyph = NCURSES_ACS(acsLetter[c.ch]);
            else if (int b = wctob(wint_t(cp437ToUnicode(c.ch))); b >= 160)
                glyph = chtype(b);
            cells[i] = glyph | s.attr | COLOR_PAIR(s.pair);
        }
        mvwaddchnstr(stdscr, row, col0, cells, n);
    }
}

void TerminalPresenter::Impl::draw(const Screen& screen) {
    bool changed = false;
    for (int r = 0; r < screenRows; ++r) {
        int c = 0;
        while (c < screenCols) {
            if (shownValid && screen.cell(r + 1, c + 1) == shown[r][c]) {
                ++c;
                continue;
            }
            const int first = c;
            while (c < screenCols && !(shownValid && screen.cell(r + 1, c + 1) == shown[r][c])) {
                shown[r][c] = screen.cell(r + 1, c + 1);
                ++c;
            }
            writeRun(screen, r, first, c);
            changed = true;
        }
    }
    shownValid = true;

    const bool visible = screen.cursorVisible();
    if (!visible && cursorShown) {
        curs_set(0);
        cursorShown = false;
    }
    if (visible) {
        const int r = screen.row() - 1, c = screen.col() - 1;
        if (r != cursorRow || c != cursorCol || !cursorShown) changed = true;
        cursorRow = r;
        cursorCol = c;
        leaveok(stdscr, FALSE);
        wmove(stdscr, r, c);
    } else {
        leaveok(stdscr, TRUE);
    }
    if (changed) {
        wnoutrefresh(stdscr);
        doupdate();
    }
    if (visible && !cursorShown) {
        curs_set(1);
        cursorShown = true;
    }
}

// The terminal's size changed (SIGWINCH).
void TerminalPresenter::Impl::resize() {
    if (!started || ended) return;
    struct winsize ws;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
        resizeterm(ws.ws_row, ws.ws_col);
    fitTerminal(true);
}

// Shows the notice on a terminal smaller than the screen; draws the whole
// model once it is large enough again (or when redraw asks for it).
void TerminalPresenter::Impl::fitTerminal(bool redraw) {
    int h, w;
    getmaxyx(stdscr, h, w);
    if (h < screenRows || w < screenCols) {
        werase(stdscr);
        mvwaddstr(stdscr, 0, 0, tooSmallNotice);
        leaveok(stdscr, TRUE);
        if (cursorShown) curs_set(0);
        cursorShown = false;
        clearok(curscr, TRUE);
        wnoutrefresh(stdscr);
        doupdate();
        tooSmall = true;
        shownValid = false;
        return;
    }
    if (!tooSmall && !redraw) return;
    tooSmall = false;
    werase(stdscr);
    clearok(curscr, TRUE);
    shownValid = false;
    if (model != nullptr) {
        draw(*model);
    } else {
        wnoutrefresh(stdscr);
        doupdate();
    }
}

// Reads what standard input has (poll said it would not block).
void TerminalPresenter::Impl::readInput() {
    char buf[256];
    const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n > 0) {
        decoder.feed(std::string_view(buf, std::size_t(n)));
        escDeadline = Clock::now() + std::chrono::milliseconds(escDelayMs);
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        inputEnded = true;  // hang-up or end of input: every later read fails at once
    }
}

TerminalPresenter::TerminalPresenter() : impl_(std::make_unique<Impl>()) {}

TerminalPresenter::~TerminalPresenter() {
    impl_->end();
}

void TerminalPresenter::present(const Screen& screen) {
    impl_->model = &screen;
    impl_->start();
    if (!impl_->ended && !impl_->tooSmall) impl_->draw(screen);
}

std::optional<Key> TerminalPresenter::readKey(int timeoutMs) {
    Impl& m = *impl_;
    m.start();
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
            m.decoder.flush();  // nothing followed the Esc in time: a lone Esc
            continue;
        }
        // Block until a key, a signal, the Esc delay or the deadline.
        int wait = forever ? -1 : msUntil(deadline);
        if (m.decoder.pending()) {
            const int esc = msUntil(m.escDeadline);
            wait = wait < 0 ? esc : std::min(wait, esc);
        }
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {term::wakeFd(), POLLIN, 0}};
        const int r = poll(fds, fds[1].fd >= 0 ? 2 : 1, wait);
        if (r < 0) {
            if (errno != EINTR && errno != EAGAIN) m.inputEnded = true;
            continue;
        }
        if (r > 0 && fds[1].revents != 0) {
            term::drainWake();
            if (term::takeResize()) m.resize();
        }
        if (r > 0 && fds[0].revents != 0) m.readInput();
        if (r == 0 && !forever && msUntil(deadline) == 0) return std::nullopt;
    }
}

void TerminalPresenter::beep() {
    impl_->start();
    if (!impl_->ended) ::beep();
}

LocalTime TerminalPresenter::now() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    const time_t seconds = ts.tv_sec;
    std::tm t{};
    localtime_r(&seconds, &t);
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
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(seconds));
    // Keys typed meanwhile stay unread; only a signal can end the pause early.
    while (!term::stopRequested()) {
        const int ms = msUntil(deadline);
        if (ms <= 0) break;
        pollfd wake{term::wakeFd(), POLLIN, 0};
        if (poll(&wake, wake.fd >= 0 ? 1 : 0, ms) > 0) {
            term::drainWake();
            if (term::takeResize()) impl_->resize();
        }
    }
}

void TerminalPresenter::shutdown() {
    Impl& m = *impl_;
    if (m.started && !m.ended && !m.tooSmall && m.model != nullptr) m.draw(*m.model);
    m.end();
}

}  // namespace quendal
