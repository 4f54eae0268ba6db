#include "disk/disk_directory.h"

#include <algorithm>
#include <ctime>
#include <optional>
#include <string>

#include "disk/removal_name.h"
#include "files/directory_listing.h"
#include "files/file_dialogs.h"
#include "store/limits.h"
#include "store/sharing.h"
#include "ui/edit_line.h"
#include "ui/kit.h"

namespace quendal {

namespace {

// "A:" to "D:", or nullopt after Esc. Any other key, and a default that is no
// drive, shows the prompt again.
std::optional<std::string> askListDrive(App& app) {
    Screen& scr = app.scr();
    const ColorRoles& roles = app.colors();
    const std::string& defaultDrive = app.config.defaultDrive;
    for (;;) {
        scr.setColor(roles.normal);
        scr.clear();
        scr.printAt(12, 10, "Press A, B, C, D for drive or [SPACEBAR] for default drive ");
        scr.setColor(roles.accent);
        scr.print(defaultDrive);
        for (const LegendKey& key : {LegendKey{16, "A"}, LegendKey{19, "B"}, LegendKey{22, "C"},
                                     LegendKey{25, "D"}, LegendKey{41, "SPACEBAR"}})
            scr.printAt(12, key.col, key.name);
        scr.setColor(roles.normal);

        const Key key = app.con.waitKey();
        if (key.is(keys::esc)) return std::nullopt;
        std::string letter;
        if (key.is(keys::space))
            letter = upperCase(defaultDrive);
        else if (!key.extended())
            letter = std::string(1, char(upperCaseChar(key.code)));
        if (letter.size() == 1 && letter[0] >= 'A' && letter[0] <= 'D') return letter + ":";
    }
}

// Every entry of the drive between two rules, then the question; false when
// the drive cannot be read or holds nothing.
bool showListing(App& app, const std::string& drive) {
    Screen& scr = app.scr();
    const ColorRoles& roles = app.colors();
    scr.setColor(roles.normal);
    scr.clear();
    scr.printAt(1, 31, " Files in drive " + drive);
    scr.setColor(roles.frame);
    scr.printAt(2, 1, doubleRule);
    scr.newline();
    scr.setColor(roles.accent);
    const bool listed = listDirectory(scr, app.drives, drive, "*");
    if (listed) {
        scr.setColor(roles.frame);
        scr.print(doubleRule);
    }
    scr.setColor(roles.normal);
    return listed;
}

// "Remove any of these files from disk ?": true for Y; N and Esc say no, and
// other keys are passed over.
bool askToRemove(App& app) {
    app.scr().printAt(23, 18, "Remove any of these files from disk ? (Y/N)");
    for (;;) {
        const Key key = app.con.waitKey();
        if (key.letter('Y')) return true;
        if (key.letter('N') || key.is(keys::esc)) return false;
    }
}

// The one name to remove, or nullopt after Esc. A name that could stand for
// anything but one unprotected file on this drive beeps and is asked again.
std::optional<std::string> askRemovalName(App& app, const std::string& drive) {
    Screen& scr = app.scr();
    for (;;) {
        clearRow(app.con, 23);
        scr.printAt(23, 18, "Enter file to remove from drive " + drive + " ");
        app.stopColumn = entryStop(scr.col(), maxFileNameLength);
        auto typed = editLine(app.con, app.stopColumn);
        if (!typed) return std::nullopt;
        if (*typed != f1Code && checkRemovalName(*typed) == RemovalName::ok) return typed;
        app.con.beep();
    }
}

// A file that another copy holds is removed only on a yes: "NAME is in use by
// USER on HOST; remove it anyway ? (Y/N)" on the question's row, the host cut
// so that the line fits. True where no one else holds it. This copy's own
// hold of the file it has loaded would show as another's, so it is let go
// while asking; it is taken again whatever the answer, as the file is still
// this copy's work in memory.
bool confirmRemoveWhenHeld(App& app, const std::string& dosPath, const std::string& name) {
    std::filesystem::path file;
    if (app.drives.locate(dosPath, file) != FileError::none) return true;
    const bool ownHold = app.hold.holdsFile(file);
    if (ownHold) app.hold.release();
    const std::optional<Holder> holder = findHolder(file);
    bool remove = true;
    if (holder) {
        const std::string user = holder->user.empty() ? "?" : fitText(holder->user, 16);
        const std::string head =
            fitText(name, int(maxFileNameLength)) + " is in use by " + user + " on ";
        const std::string tail = "; remove it anyway ? (Y/N)";
        const int room = 79 - static_cast<int>(head.size() + tail.size());
        const std::string host = holder->host.empty() ? "?" : fitText(holder->host, room);
        const std::string question = head + host + tail;
        clearRow(app.con, 23);
        app.scr().printAt(23, std::max(1, (80 - static_cast<int>(question.size())) / 2 + 1),
                          question);
        app.con.beep();
        remove = waitYesNo(app.con, YesNoEsc::cancels).value_or(false);
    }
    if (ownHold) app.hold.take(file, std::time(nullptr));
    return remove;
}

ScreenId removalError(App& app) {
    Screen& scr = app.scr();
    scr.setColor(app.colors().normal);
    scr.clear();
    app.con.beep();
    drawPromptBox(app.con, app.colors());
    scr.printAt(12, 20, "File not found...Press any key for menu");
    app.con.waitKey();
    return ScreenId::mainMenu;
}

}  // namespace

ScreenId runDiskDirectory(App& app) {
    const auto drive = askListDrive(app);
    if (!drive) return ScreenId::mainMenu;
    if (!showListing(app, *drive)) return showDiskError(app);
    while (askToRemove(app)) {
        const auto name = askRemovalName(app, *drive);
        if (!name) return ScreenId::mainMenu;
        // No, or Esc, leaves as Esc at the name does: nothing removed.
        if (!confirmRemoveWhenHeld(app, *drive + *name, *name)) return ScreenId::mainMenu;
        clearRow(app.con, 23);
        app.scr().printAt(23, 32, "Removing " + *name + "...");
        app.con.show();
        if (app.drives.remove(*drive + *name) != FileError::none) return removalError(app);
        // The list may now be empty; that too ends here.
        if (!showListing(app, *drive)) return removalError(app);
    }
    return ScreenId::mainMenu;
}

}  // namespace quendal
