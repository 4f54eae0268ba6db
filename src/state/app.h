#pragma once
// The one program-wide state. Screens read and change it directly.
#include <string>

#include "store/config.h"
#include "store/drives.h"
#include "store/plain_paths.h"
#include "store/printer.h"
#include "store/record_store.h"
#include "store/sharing.h"
#include "ui/console/console.h"

namespace quendal {

// Working state that functions keep between their steps; the main menu resets
// it on every entry.
struct SearchState {
    std::string searchName;
    int searchType = 0;  // 0: none chosen
    bool totalsMode = false;
    double runningTotal = 0;
    int searchFrom = 1;
    bool walkActive = false;
    bool inSearch = false;
    bool editFromSearch = false;
    int lastFileNumber = 9999;  // the last file of a walk of types 2 and 4; 9999: none
    std::string walkDrive;      // where the walk's first file was loaded
};

struct FlagReportState {
    bool printAllFlags = false;
    int reportPage = 1;
    int dueRecordsOnPage = 0;
    bool headerPending = false;
    // Lines of the page in print beyond its header's and its records' usual
    // seven, where a line reached 80 characters and the printer ended it.
    int wrappedLines = 0;
};

struct App {
    App(Console& console, const std::filesystem::path& dataDir)
        : con(console), drives(dataDir), printer(joinPath(dataDir.native(), printerFileName)) {}

    Console& con;
    Drives drives;
    Printer printer;
    Config config;
    RecordStore store;
    // Other copies in the data directory see this one's hold on the file it
    // has in memory; the settings file's bytes as read at start-up or last
    // written are checked before the setup menu writes it again.
    FileHold hold;
    DiskBaseline configOnDisk;
    int todayNumber = 0;

    int stopColumn = 0;  // editLine's limit, kept between entries
    bool quitAfterSave = false;
    bool newFileSequence = false;
    bool flagSearchPending = false;
    int currentRecord = 1;  // the record the record screen shows
    SearchState search;
    FlagReportState flagReport;
    double fileTotal = 0;
    std::string exitNote;   // a line for standard error once the screen is gone
    bool workLost = false;  // unsaved work that the emergency save could not keep

    Screen& scr() { return con.screen(); }
    const ColorRoles& colors() const { return config.colors; }
};

// YYMMDD of a date, for example 891231 or 101 (1 January 2000).
int todayNumberOf(const LocalTime& t);

}  // namespace quendal
