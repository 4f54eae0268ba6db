#pragma once
// A whole program on the headless presenter, in a fresh data directory.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "app/run.h"
#include "state/app.h"
#include "state/screen_id.h"
#include "ui/console/headless.h"

namespace quendal::test {

class TempDir {
public:
    TempDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("quendal-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
        // Open to every user, for the tests that run a step as another one.
        std::filesystem::permissions(path_, std::filesystem::perms(0755));
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline void writeFile(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// The names in a directory, sorted, without the lock files that copies of the
// program keep beside the files they load and save (".8801.MMM.lock").
inline std::vector<std::string> namesBesideLocks(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        const bool lock = name.size() > 6 && name[0] == '.' && name.ends_with(".lock");
        if (!lock) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The column at which the wide prompt box's rows centre a text (columns
// 2-78), as the sharing notices and the merge boxes put theirs.
inline int centredInWideBox(std::string_view text) {
    return 2 + (77 - int(text.size())) / 2;
}

// This machine's name as a save's temporary file carries it.
inline std::string thisHost() {
    char buf[256] = {};
    EXPECT_EQ(gethostname(buf, sizeof buf - 1), 0);
    std::string host = std::string(buf).substr(0, 64);
    for (char& c : host)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') c = '_';
    return host;
}

// Runs fn as a user whom permissions bind: as root, in a child process that
// has become "nobody". True when fn returned true.
inline bool asUnprivilegedUser(const std::function<bool()>& fn) {
    if (geteuid() != 0) return fn();
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        _exit(fn() ? 0 : 1);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A scheme whose roles differ from each other, so a cell shows which painted it.
inline ColorRoles testColors() {
    return ColorRoles{{15, 1}, {14, 1}, {0, 7}, {11, 1}};
}

struct Harness {
    HeadlessPresenter keys;
    Console con{keys};
    TempDir dir;
    App app{con, dir.path()};

    Harness() {
        app.config.colors = testColors();
        for (auto& d : app.config.departments) d = {"  ----------------- ", "*"};
        app.config.departments[0] = {"  MAINT SHOP        ", "MMM"};
        app.config.departments[1] = {"  PURCHASING        ", "PPP"};
        app.config.departments[2] = {"  FLAGS             ", "FFF"};
    }

    // Runs the program's screens from `from` until the keys run out.
    void journey(std::string_view script, ScreenId from = ScreenId::logoAndFirstMenu) {
        keys.type(script);
        runScreens(app, from);
    }
    // A file in the data directory (drive C:) or in a drive's directory.
    void putFile(const std::string& name, const std::string& bytes, const char* drive = "") {
        auto folder = dir.path();
        if (*drive) {
            folder /= drive;
            std::filesystem::create_directories(folder);
        }
        writeFile(folder / name, bytes);
    }
    std::string fileAt(const std::string& name) { return readFile(dir.path() / name); }
    // True when the text stands at (row, col) in the colours.
    bool shows(int row, int col, std::string_view text, ColorPair color) {
        if (at(row, col, int(text.size())) != text) return false;
        for (int c = col; c < col + int(text.size()); ++c)
            if (!(colorAt(row, c) == color)) return false;
        return true;
    }

    Screen& scr() { return con.screen(); }
    // The characters of a row from a column, as written.
    std::string at(int row, int col, int count) { return scr().text(row, col, count); }
    ColorPair colorAt(int row, int col) {
        const Cell& c = scr().cell(row, col);
        return ColorPair{c.fg, c.bg};
    }
    // Runs one screen function with the keys; the end of the keys ends it too.
    template <class F>
    std::optional<ScreenId> run(F&& screen, std::string_view script) {
        keys.type(script);
        try {
            return screen(app);
        } catch (const InputClosed&) {
            return std::nullopt;
        }
    }
};

// Whether a legend stands at (row, col) of the screen with each key name
// between brackets in accent and the rest, the brackets too, in normal.
template <class Shown>
bool showsLegend(Shown& shown, int row, int col, std::string_view line, const ColorRoles& roles) {
    if (shown.at(row, col, int(line.size())) != line) return false;
    bool inKey = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '[' || line[i] == ']') inKey = line[i] == '[';
        const bool accent = inKey && line[i] != '[';
        if (!(shown.colorAt(row, col + int(i)) == (accent ? roles.accent : roles.normal)))
            return false;
    }
    return true;
}

// A second copy of the program in the same data directory as a Harness, with
// its settings.
struct Desk {
    HeadlessPresenter keys;
    Console con{keys};
    App app;
    explicit Desk(const Harness& h) : app(con, h.dir.path()) { app.config = h.app.config; }
    void journey(std::string_view script, ScreenId from) {
        keys.type(script);
        runScreens(app, from);
    }
    std::string at(int row, int col, int count) { return con.screen().text(row, col, count); }
    ColorPair colorAt(int row, int col) {
        const Cell& c = con.screen().cell(row, col);
        return ColorPair{c.fg, c.bg};
    }
};

}  // namespace quendal::test
