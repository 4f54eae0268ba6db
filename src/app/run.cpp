/*
 * Drives the program as a chain of screens. startUp first puts today's number and the settings
 * into the App, or reports why it could not. runScreens then hands one ScreenId after another to
 * runScreen, and the function behind each id returns the id to follow; what the screens share
 * travels in the App. The chain ends at ScreenId::exitProgram, or when InputClosed is thrown out
 * of a screen: then the emergency save runs, and its outcome is left in the App for main to
 * report.
 */
#include "app/run.h"

#include <filesystem>
#include <string>
#include <string_view>

#include "app/header_lines.h"
#include "app/menus.h"
#include "disk/disk_directory.h"
#include "files/emergency_save.h"
#include "files/file_dialogs.h"
#include "files/file_selection.h"
#include "help/documentation.h"
#include "print/print_records.h"
#include "records/add_records.h"
#include "records/field_names.h"
#include "records/scan_edit.h"
#include "search/due_report.h"
#include "search/no_more_files.h"
#include "search/numeric_totals.h"
#include "search/search_loop.h"
#include "search/search_menu.h"
#include "search/sort_file.h"
#include "setup/setup_menu.h"
#include "store/config_file.h"
#include "store/plain_paths.h"
#include "ui/kit.h"

namespace quendal {

namespace {

// A word the shell takes as it is: quoted where it holds anything else.
std::string shellWord(std::string_view word) {
    // An empty word needs quotes too, or the shell would see no argument at all.
    if (!word.empty() &&
        word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                               "0123456789/._+-") == std::string_view::npos)
        return std::string(word);
    std::string quoted = "'";
    // A single quote cannot stand inside single quotes, so each one closes them, adds an escaped
    // quote and opens them again: it's becomes 'it'\''s'.
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

bool startUp(App& app, std::string& report) {
    app.store.fieldCount = 7;
    app.todayNumber = todayNumberOf(app.con.now());
    const ConfigError error = readConfig(joinPath(app.drives.dataDir().native(), configFileName),
                                         app.config, nullptr, &app.configOnDisk);
    if (error == ConfigError::none) return true;
    // Only a missing file gets the advice on where to start; another error gives the file's name
    // and what is wrong with it.
    report = error == ConfigError::fileNotFound
                 ? missingSettingsReport(QUENDAL_INSTALLED_SAMPLES, QUENDAL_UNINSTALLED_SAMPLES)
                 : std::string(configFileName) + ": " + describe(error);
    return false;
}

std::string missingSettingsReport(const std::filesystem::path& installed,
                                  const std::filesystem::path& uninstalled) {
    // Most often a newcomer in some other directory: say where to start, from
    // samples that are there to copy.
    std::string report = std::string(configFileName) + ": " + describe(ConfigError::fileNotFound) +
                         "; quendal starts in a data directory, which holds its settings " +
                         std::string(configFileName) + " and the data files";
    for (const std::filesystem::path& samples : {installed, uninstalled}) {
        // An empty path stands for no samples. Otherwise the settings file itself must be there,
        // since a copy without it would end in this same report.
        if (samples.empty() || !isRegularFileAt(joinPath(samples.native(), configFileName)))
            continue;
        // The first match wins, so installed samples go before uninstalled ones. The ~ stays
        // outside shellWord, as the shell does not expand it within quotes.
        return report + "; to start in a copy of the samples: cp -r " +
               shellWord(samples.string()) + " ~/quendal && cd ~/quendal && quendal";
    }
    return report;
}

namespace {

// A new ScreenId needs its case here: without one, control runs past the switch to the last return
// and the program ends as if Quit had been chosen.
ScreenId runScreen(App& app, ScreenId id) {
    // One screen a line: the table reads better than clang-format's layout.
    // clang-format off
    switch (id) {
        case ScreenId::title: return runTitle(app);
        case ScreenId::logoAndFirstMenu: return runFirstMenu(app, LogoScreen::draw);
        case ScreenId::firstMenu: return runFirstMenu(app, LogoScreen::asShown);
        case ScreenId::createNewFile: return runCreateNewFile(app);
        case ScreenId::loadOldFile: return runLoadOldFile(app);
        case ScreenId::blankTemplate: return runBlankTemplate(app);
        case ScreenId::flagSearch: return runFlagSearch(app);
        case ScreenId::quitFromFirstMenu: return runQuit(app, QuitFrom::firstMenu);
        case ScreenId::mainMenu: return runMainMenu(app);
        case ScreenId::quitFromMainMenu: return runQuit(app, QuitFrom::mainMenu);
        case ScreenId::askSaveName: return runAskSaveName(app);
        case ScreenId::startNewFile: return runStartNewFile(app);
        case ScreenId::returnToFirstMenu: return runReturnToFirstMenuQuestion(app);
        // Clears without a question; ScreenId::returnToFirstMenu, one line up, is the one that
        // asks first.
        case ScreenId::clearToFirstMenu: return returnToFirstMenu(app);
        case ScreenId::dateSubtitle: return runDateSubtitle(app);
        case ScreenId::fieldNames: return runFieldNames(app);
        case ScreenId::titleLine: return runTitleLine(app);
        case ScreenId::noMoreFiles: return runNoMoreFiles(app);

        case ScreenId::scanFile: return runScanFile(app);
        case ScreenId::scanCurrentRecord: return runScanCurrentRecord(app);
        case ScreenId::editRecord: return runEditRecord(app);
        case ScreenId::addNewRecord: return runAddNewRecord(app);
        case ScreenId::printCurrentFile: return runPrintCurrentFile(app);

        case ScreenId::searchMenu: return runSearchMenu(app);
        case ScreenId::restrictedSearchMenu: return runRestrictedSearchMenu(app);
        case ScreenId::searchLoop: return runSearchLoop(app);
        case ScreenId::searchCompleted: return runSearchCompleted(app);
        case ScreenId::numericTotals: return runNumericTotals(app);
        case ScreenId::sortFile: return runSortFile(app);
        case ScreenId::printAllFlags: return runPrintAllFlags(app);

        case ScreenId::setupMenu: return runSetupMenu(app);
        case ScreenId::diskDirectory: return runDiskDirectory(app);
        case ScreenId::documentationFromFirstMenu:
            return runDocumentation(app, ScreenId::logoAndFirstMenu);
        case ScreenId::documentationFromMainMenu: return runDocumentation(app, ScreenId::mainMenu);

        case ScreenId::exitProgram: break;
    }
    // clang-format on
    return ScreenId::exitProgram;
}

}  // namespace

void runScreens(App& app, ScreenId first) {
    try {
        // Each screen has returned before the next one starts, so moving between menus for hours
        // does not deepen the stack.
        for (ScreenId id = first; id != ScreenId::exitProgram;) id = runScreen(app, id);
    } catch (const InputClosed&) {
        // Input has ended for good (a hang-up, the end of input, a request
        // to stop): keep unsaved work, then leave as from any other screen.
        const EmergencyOutcome outcome = emergencySave(app);
        // The note is only stored here: main prints it once the terminal is shut down, and
        // workLost makes the exit status 1.
        app.exitNote = outcome.note;
        app.workLost = outcome.workLost;
    }
}

ScreenId runTitle(App& app) {
    Screen& scr = app.scr();
    scr.setColor(app.colors().normal);
    scr.clear();
    writeIn(app.con, app.colors(), app.colors().accent, 10, 30, "QUENDAL");
    scr.printAt(12, 24, "Maintenance and purchase records");
    // The title reads no key: the first menu follows by itself after this pause.
    app.con.sleep(2.0);
    return ScreenId::logoAndFirstMenu;
}

}  // namespace quendal
