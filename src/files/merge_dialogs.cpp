#include "files/merge_dialogs.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/file_dialogs.h"
#include "store/config_file.h"
#include "store/data_file.h"
#include "store/limits.h"
#include "store/merge.h"
#include "store/plain_paths.h"
#include "ui/kit.h"
#include "ui/number_format.h"

namespace quendal {

namespace {

// What the other desk did, added up over the rounds of one merge.
struct Tally {
    int added = 0;
    int changed = 0;
    int removed = 0;
    std::vector<std::string> keptHere;

    void add(const RecordMerge& merge) {
        added += merge.addedOnDisk;
        changed += merge.changedOnDisk;
        removed += merge.removedOnDisk;
        for (const std::string& item : merge.keptHere)
            if (std::find(keptHere.begin(), keptHere.end(), item) == keptHere.end())
                keptHere.push_back(item);
    }
};

// "title", "title and date line", "title, date line and name of field 3".
std::string listed(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
        text += items[i];
    }
    return text;
}

// A key that must be one of the letters named or the one other key (Enter,
// Esc); every other key beeps.
Key waitForOneOf(App& app, std::initializer_list<char> letters, std::uint8_t otherKey) {
    for (;;) {
        const Key key = app.con.waitKey();
        if (key.is(otherKey)) return key;
        for (char letter : letters)
            if (key.letter(letter)) return key;
        app.con.beep();
    }
}

// The value of a record as the record display names and shows it: "3) SITE:"
// and the text, or "COST=" and the number.
struct ShownValue {
    std::string label;
    std::string disk;
    std::string here;
};

std::string valueText(const Record& record, int value) {
    return value < textFields ? record.text[value] : recordValueText(record.number);
}

bool sameValue(const Record& a, const Record& b, int value) {
    return value < textFields ? a.text[value] == b.text[value] : a.number == b.number;
}

bool emptyValue(const Record& r, int value) {
    return value < textFields ? r.text[value].empty() : r.number == 0;
}

// The values that differ between the two versions; where one side removed
// the record, those the other holds (the first alone for a blank record).
std::vector<ShownValue> differingValues(const RecordConflict& conflict,
                                        const std::array<std::string, fieldNameCount>& names) {
    const auto label = [&](int value) {
        return value < textFields ? std::to_string(value + 1) + ") " + names[value] + ":"
                                  : names[textFields] + "=";
    };
    const auto side = [](const std::optional<Record>& record, int value) {
        return record ? valueText(*record, value) : std::string("(removed)");
    };
    std::vector<int> values;
    for (int value = 0; value < fieldNameCount; ++value) {
        const bool differs =
            conflict.disk && conflict.here
                ? !sameValue(*conflict.disk, *conflict.here, value)
                : !emptyValue(conflict.disk ? *conflict.disk : *conflict.here, value);
        if (differs) values.push_back(value);
    }
    if (values.empty()) values.push_back(0);
    std::vector<ShownValue> shown;
    shown.reserve(values.size());
    for (int value : values)
        shown.push_back({label(value), side(conflict.disk, value), side(conflict.here, value)});
    return shown;
}

// One conflict on a screen of its own; nothing on Esc.
std::optional<ConflictChoice> askConflict(App& app, const RecordConflict& conflict, int n, int m,
                                          const std::array<std::string, fieldNameCount>& names) {
    Screen& scr = app.scr();
    const ColorRoles& roles = app.colors();
    scr.setColor(roles.normal);
    scr.clear();
    scr.showCursor(false);
    writeIn(app.con, roles, roles.accent, 1, 1, "RECORD CHANGED AT BOTH DESKS");
    scr.printAt(1, 70, std::to_string(n) + " OF " + std::to_string(m));
    scr.setColor(roles.frame);
    scr.printAt(2, 1, equalsRule);
    scr.setColor(roles.normal);
    int row = 3;
    for (const ShownValue& value : differingValues(conflict, names)) {
        writeIn(app.con, roles, roles.accent, row, 1, fitText(value.label, 79));
        scr.printAt(row + 1, 1, "ON DISK:");
        scr.printAt(row + 1, 11, fitText(value.disk, int(maxTextLength)));
        scr.printAt(row + 2, 1, "HERE:");
        scr.printAt(row + 2, 11, fitText(value.here, int(maxTextLength)));
        row += 3;
    }
    scr.setColor(roles.frame);
    scr.printAt(24, 1, equalsRule);
    scr.setColor(roles.normal);
    drawBracketedLegend(app.con, roles, 25, 1,
                        "[D] Keep disk's   [H] Keep this desk's   [B] Keep both   [ESC] for menu");
    const Key key = waitForOneOf(app, {'D', 'H', 'B'}, keys::esc);
    if (key.is(keys::esc)) return std::nullopt;
    if (key.letter('D')) return ConflictChoice::disk;
    if (key.letter('H')) return ConflictChoice::here;
    return ConflictChoice::both;
}

// The box in the warning's place, without a beep: it tells of success.
void drawMergeBox(App& app, std::string_view headline) {
    app.scr().setColor(app.colors().normal);
    app.scr().clear();
    drawWidePromptBox(app.con, app.colors());
    writeIn(app.con, app.colors(), app.colors().accent, 12, centredInBox(headline.size()),
            fitText(headline, 77));
}

void showMerged(App& app, const Tally& tally) {
    drawMergeBox(app, "Merged: " + std::to_string(tally.added) + " added, " +
                          std::to_string(tally.changed) + " changed and " +
                          std::to_string(tally.removed) + " removed at the other desk");
    if (!tally.keptHere.empty())
        writeCentredInBox(app, 13, listed(tally.keptHere) + " kept as typed here");
    const std::string_view line = "[ENTER] to continue";
    drawBracketedLegend(app.con, app.colors(), 14, centredInBox(line.size()), line);
    waitForOneOf(app, {}, keys::enter);
}

// More records than a file holds: nothing written; N saves this desk's
// file under a new name, Esc leaves for the menu.
ScreenId refuseTooMany(App& app, int count) {
    app.con.beep();
    drawMergeBox(app, "The merged file would hold " + std::to_string(count) +
                          " records, more than " + std::to_string(maxRecords));
    const std::string_view line = "[N] New filename   [ESC] for menu";
    drawBracketedLegend(app.con, app.colors(), 14, centredInBox(line.size()), line);
    app.store.workingPath = app.store.currentFileName;
    if (waitForOneOf(app, {'N'}, keys::esc).letter('N')) return saveUnderNewName(app);
    app.quitAfterSave = false;
    return ScreenId::mainMenu;
}

ScreenId leaveForMenu(App& app) {
    app.store.workingPath = app.store.currentFileName;
    app.quitAfterSave = false;
    return ScreenId::mainMenu;
}

}  // namespace

ScreenId mergeAndSave(App& app) {
    RecordStore& store = app.store;
    const std::string name = store.currentFileName;
    std::filesystem::path file;
    if (app.drives.locate(store.workingPath, file) != FileError::none) {
        showDiskOrPrinterError(app);
        return leaveForMenu(app);
    }
    // The baseline as this copy loaded or last saved it; a load that ended
    // early is what the store was loaded from all the same.
    auto base = std::make_unique<RecordStore>();
    if (parseDataFile(store.onDisk.bytes, *base) == LoadError::garbled)
        return answerChangedFile(app, "Cannot merge: " + fitText(name, int(maxFileNameLength)) +
                                          " as loaded can no longer be read");
    // The merged file is made in a copy, so that the store stays as it was
    // until the file is on disk.
    auto here = std::make_unique<RecordStore>(store);
    Tally tally;
    for (;;) {
        clearFailureReason();
        const FileRead disk = readRegularFile(file);
        auto onDisk = std::make_unique<RecordStore>();
        if (disk.error == FileError::none) {
            if (parseDataFile(disk.bytes, *onDisk) != LoadError::none)
                return answerChangedFile(app,
                                         "Cannot merge: " + fitText(name, int(maxFileNameLength)) +
                                             " on disk is not a whole data file");
            const RecordMerge merge = mergeRecords(*base, *onDisk, *here);
            std::vector<ConflictChoice> choices(merge.conflicts.size(), ConflictChoice::here);
            for (std::size_t i = 0; i < merge.conflicts.size(); ++i) {
                const auto choice = askConflict(app, merge.conflicts[i], int(i) + 1,
                                                int(merge.conflicts.size()), merge.fieldNames);
                if (!choice) return leaveForMenu(app);
                choices[i] = *choice;
            }
            if (const int count = mergedCount(merge, choices); count > maxRecords)
                return refuseTooMany(app, count);
            applyMerge(merge, choices, *here);
            tally.add(merge);
            // Written only over the very file that was merged with.
            noteOnDisk(here->onDisk, file, disk.bytes);
        } else if (disk.error != FileError::notFound) {
            showDiskOrPrinterError(app);
            return leaveForMenu(app);
        }
        // A file removed since the load needs no merge: it is written again.
        app.scr().setColor(app.colors().normal);
        app.scr().clear();
        app.scr().printAt(12, 29, "Saving ");
        writeIn(app.con, app.colors(), app.colors().accent, 12, 36, " " + store.workingPath + " ");
        app.con.show();
        SaveWait wait(app, name);
        const FileError error = writeDataFile(app.drives, *here, IfChanged::keep, wait.pause());
        if (error == FileError::none) break;
        if (error == FileError::lockNotHad) return stoppedWaiting(app, wait, name);
        if (error != FileError::changedOnDisk) {
            showDiskOrPrinterError(app);
            return leaveForMenu(app);
        }
        // Saved once more by another copy meanwhile: what was merged is the
        // new baseline, and the merge goes round again.
        if (disk.error == FileError::none) base = std::move(onDisk);
    }
    std::swap(store, *here);
    showMerged(app, tally);
    return finishSave(app);
}

bool mergeAndWriteSettings(App& app) {
    // As the settings writer spells it on disk (qdlcolor.dat is found too).
    std::filesystem::path file = findEntry(app.drives.dataDir(), configFileName);
    if (file.empty()) file = joinPath(app.drives.dataDir().native(), configFileName);
    Config base;
    parseConfig(app.configOnDisk.bytes, base);
    Config here = app.config;
    for (;;) {
        clearFailureReason();
        const FileRead disk = readRegularFile(file);
        DiskBaseline expected = app.configOnDisk;
        if (disk.error == FileError::none) {
            Config onDisk;
            parseConfig(disk.bytes, onDisk);
            here = mergeConfig(base, onDisk, here);
            base = onDisk;
            noteOnDisk(expected, file, disk.bytes);
        }
        SaveWait wait(app, configFileName);
        const FileError error = writeConfig(file, here, expected, IfChanged::keep, wait.pause());
        if (error == FileError::changedOnDisk) continue;
        if (error == FileError::lockNotHad) {
            stoppedWaiting(app, wait, configFileName);
            return false;
        }
        if (error != FileError::none) {
            showDiskOrPrinterError(app);
            return false;
        }
        app.configOnDisk = expected;
        app.config = here;
        return true;
    }
}

}  // namespace quendal
