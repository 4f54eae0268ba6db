#pragma once
// The one-row selection bar of the first menu, the main menu and the
// department menu.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/color_roles.h"
#include "ui/console/console.h"

namespace quendal {

class HighlightMenu {
public:
    // items[0] stands on firstRow; all items have the same length.
    HighlightMenu(int column, int firstRow, std::vector<std::string> items,
                  std::optional<int> idleSeconds = std::nullopt);

    // Writes the first row in `highlight`, the others in `accent`; the bar is on
    // the first row and the idle count starts.
    void draw(Console& con, const ColorRoles& roles);

    enum class Event { enter, key, idle };
    struct Result {
        Event event;
        Key key{};  // the key, for Event::key
        int row;    // the bar's row
    };
    // Moves the bar on Up, Down, "8" and "2" until Enter, another key or the
    // idle time-out. onIdleTick, if given, runs whenever no key has come for a
    // whole second (the main menu's clock); waits block until the next tick or
    // the idle mark. On Enter the colours return to `normal`.
    Result run(Console& con, const ColorRoles& roles,
               const std::function<void()>& onIdleTick = nullptr);

    int barRow() const { return bar_; }
    void setBarRow(int row) { bar_ = row; }  // does not redraw
    // Restarts the idle count (the menu was drawn again or a key came).
    void restartIdle(Console& con);

private:
    void writeRow(Console& con, Paint paint, int row);
    void moveBar(Console& con, const ColorRoles& roles, int to);
    // Milliseconds the next poll may wait, or -1 for no limit.
    int pollTimeout(Console& con, bool ticking) const;
    int idleMark() const { return idleRef_ + idleSeconds_.value_or(0); }

    int column_, firstRow_, lastRow_;
    std::vector<std::string> items_;
    std::optional<int> idleSeconds_;
    int bar_;
    int idleRef_ = 0;         // seconds of the day of the last key
    bool idleFired_ = false;  // the idle event has come since that key
};

}  // namespace quendal
