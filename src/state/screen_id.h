#pragma once

namespace quendal {

// Every screen returns the one that comes next; app/run.cpp runs them.
enum class ScreenId {
    title,
    logoAndFirstMenu,  // draws the logo screen, then the first menu
    firstMenu,         // the menu box over a logo screen already shown
    createNewFile,
    loadOldFile,
    blankTemplate,
    flagSearch,
    quitFromFirstMenu,
    mainMenu,
    quitFromMainMenu,
    askSaveName,
    startNewFile,
    returnToFirstMenu,  // the question; Y clears as clearToFirstMenu does
    clearToFirstMenu,   // empties the store and the functions' leftover state, then the first menu
    dateSubtitle,
    fieldNames,
    titleLine,
    noMoreFiles,  // the end of a walk or of the flag search's first load

    // Records and printing.
    scanFile,           // the scan/edit screen from record 1
    scanCurrentRecord,  // the scan/edit screen at app.currentRecord
    editRecord,
    addNewRecord,
    printCurrentFile,

    // Search, totals, sort and the maintenance-due report.
    searchMenu,
    restrictedSearchMenu,  // items 5 and 6 only, after the first menu's flag search
    searchLoop,            // the record loop, resumed at searchFrom
    searchCompleted,
    numericTotals,
    sortFile,
    printAllFlags,

    // Setup, disk housekeeping and the documentation.
    setupMenu,
    diskDirectory,
    documentationFromFirstMenu,
    documentationFromMainMenu,

    exitProgram,
};

}  // namespace quendal
