// What becomes of unsaved work when input ends for good.
#include "files/emergency_save.h"

#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <functional>

#include "harness.h"
#include "store/data_file.h"

namespace quendal::test {
namespace {

namespace fs = std::filesystem;

const fs::path samples = QUENDAL_SAMPLES_DIR;
// L opens the load path, Enter takes the department the bar starts on (MMM), C picks the drive,
// and the name is typed at the prompt and entered.
const std::string load8806 = "L<Enter>C8806.MMM<Enter>";
// 8 moves the main menu's bar up and it wraps at the top, so 888 lands on the title entry, third
// from the bottom. There n turns down the title shown, the new one is typed, and y accepts it.
const std::string newTitle = "888<Enter>nNEW TITLE<Enter>y";

// Tests compare the whole list, in sorted order, so a stray or half-written file fails them as
// surely as a missing one.
std::vector<std::string> namesIn(const fs::path& dir) {
    return namesBesideLocks(dir);
}

// The sample 8806.MMM with the title the journey types.
std::string retitled(const std::string& title) {
    auto store = std::make_unique<RecordStore>();
    // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function that returns void.
    // After a failed parse the helper reports it and carries on with what was read.
    EXPECT_EQ(parseDataFile(readFile(samples / "8806.MMM"), *store), LoadError::none);
    store->dataTitle = title;
    return dataFileBytes(*store);
}

// Only puts a copy of the sample on drive C:. Nothing is in memory until a script types load8806,
// so cases that type nothing start with an empty store.
struct Loaded : Harness {
    Loaded() { putFile("8806.MMM", readFile(samples / "8806.MMM")); }
};

TEST(EmergencySave, AChangedFileIsWrittenBesideItUnderSav) {
    Loaded h;
    h.journey(load8806 + newTitle);
    // Stops here if the keys no longer reach the title, since the file checks below would then say
    // nothing about the emergency save.
    ASSERT_EQ(h.app.store.dataTitle, "NEW TITLE");
    EXPECT_EQ(h.fileAt("8806.SAV"), retitled("NEW TITLE"));
    // The file that was loaded must keep its old bytes; the changed data goes only to the new
    // name.
    EXPECT_EQ(h.fileAt("8806.MMM"), readFile(samples / "8806.MMM"));
    EXPECT_EQ(h.app.exitNote, "quendal: input ended with unsaved changes; they were saved in " +
                                  (h.dir.path() / "8806.SAV").string());
    EXPECT_EQ(namesIn(h.dir.path()), (std::vector<std::string>{"8806.MMM", "8806.SAV"}));
}

TEST(EmergencySave, NeverOverAFileThatIsThere) {
    Loaded h;
    h.putFile("8806.SAV", "earlier");
    // Lower case on purpose: on a host that tells case apart, 8806.sa1 and 8806.SA1 are different
    // files, yet this one must still count as SA1 being taken. With SAV and SA1 both gone, the
    // save lands on SA2.
    h.putFile("8806.sa1", "earlier too");
    h.journey(load8806 + newTitle);
    EXPECT_EQ(h.fileAt("8806.SAV"), "earlier");
    EXPECT_EQ(h.fileAt("8806.sa1"), "earlier too");
    EXPECT_EQ(h.fileAt("8806.SA2"), retitled("NEW TITLE"));

    const auto names = emergencyNames("8806.MMM");
    // One SAV, nine from SA1 to SA9 and ninety from S10 to S99 make 100, with the extension kept
    // to three characters throughout. ASSERT protects the index 99 below.
    ASSERT_EQ(names.size(), 100u);
    EXPECT_EQ(names[0], "8806.SAV");
    EXPECT_EQ(names[1], "8806.SA1");
    EXPECT_EQ(names[9], "8806.SA9");
    EXPECT_EQ(names[10], "8806.S10");
    EXPECT_EQ(names[99], "8806.S99");
    // With no name, or one with a blank inside, the stem falls back to QUENDAL. A usable name is
    // put in capitals and loses its extension, if it has one.
    EXPECT_EQ(emergencyNames("")[0], "QUENDAL.SAV");
    EXPECT_EQ(emergencyNames("88 06")[0], "QUENDAL.SAV");
    EXPECT_EQ(emergencyNames("template.mmm")[0], "TEMPLATE.SAV");
    EXPECT_EQ(emergencyNames("NOEXT")[0], "NOEXT.SAV");
}

TEST(EmergencySave, WhatMatchesTheDiskOrHoldsNothingIsNotWritten) {
    const struct {
        const char* what;
        std::string keys;
    } cases[] = {
        {"nothing typed", ""},
        {"a file loaded and left alone", load8806},
        {"a title answered as it was", load8806 + "888<Enter>y"},
        {"a changed file saved", load8806 + newTitle + "<F5>yc"},
    };
    for (const auto& c : cases) {
        // A fresh harness for each case, because both the store and the directory would otherwise
        // carry over into the next.
        Loaded h;
        h.journey(c.keys);
        EXPECT_EQ(h.app.exitNote, "") << c.what;
        // In the saved case 8806.MMM already holds the new title, so a SAV beside it would be a
        // needless second copy.
        EXPECT_EQ(namesIn(h.dir.path()), std::vector<std::string>{"8806.MMM"}) << c.what;
    }
}

TEST(EmergencySave, AFileClearedThroughTheMenuIsNotKept) {
    Loaded h;
    // The new title is still unsaved when the file is cleared, but y at that question gives the
    // data up on purpose, and the emergency save must not bring it back.
    h.journey(load8806 + newTitle + "8<Enter>y");
    EXPECT_FALSE(hasData(h.app.store));
    EXPECT_EQ(h.app.exitNote, "");
    EXPECT_EQ(namesIn(h.dir.path()), std::vector<std::string>{"8806.MMM"});
}

TEST(EmergencySave, ChangesAfterASaveAreKept) {
    Loaded h;
    // Saving makes the disk match, then LATER makes it differ again. Each file must end with its
    // own title: the first in 8806.MMM, the second in 8806.SAV.
    h.journey(load8806 + newTitle + "<F5>yc" + "888<Enter>nLATER<Enter>y");
    EXPECT_EQ(h.fileAt("8806.MMM"), retitled("NEW TITLE"));
    EXPECT_EQ(h.fileAt("8806.SAV"), retitled("LATER"));
}

TEST(EmergencySave, ANewFileGoesToQuendalSavOnC) {
    Harness h;
    // Drive C: is the harness directory itself and A: is its subdirectory A. It has to exist, so
    // that finding it empty shows the save passed over a drive that was there.
    fs::create_directory(h.dir.path() / "A");
    // The date line alone is enough to count as unsaved data; no record and no title are needed.
    h.app.store.dateLine = "JUNE 1988";
    h.app.store.currentDrive = "A:";
    // Starts at the main menu with the store filled in directly, so no file name is known and the
    // QUENDAL stem is used.
    h.journey("", ScreenId::mainMenu);
    EXPECT_EQ(h.fileAt("QUENDAL.SAV"), dataFileBytes(h.app.store));
    EXPECT_TRUE(fs::is_empty(h.dir.path() / "A"));
}

TEST(EmergencySave, AFileFromAnotherDriveIsKeptThere) {
    Harness h;
    h.putFile("8806.MMM", readFile(samples / "8806.MMM"), "A");
    h.journey("L<Enter>A8806.MMM<Enter>" + newTitle);
    EXPECT_EQ(readFile(h.dir.path() / "A" / "8806.SAV"), retitled("NEW TITLE"));

    // A drive that refuses the file leaves it to C:.
    Harness locked;
    locked.putFile("8806.MMM", readFile(samples / "8806.MMM"), "A");
    // Open to everyone, so the unprivileged user can write to C:, while A below can be read and
    // entered but takes no new file.
    chmod(locked.dir.path().c_str(), 0777);
    chmod((locked.dir.path() / "A").c_str(), 0555);
    // Mode bits do not hold root back, so the journey runs as another user to make the refusal
    // real under root too. The exit note is checked inside, and only the verdict comes out.
    EXPECT_TRUE(asUnprivilegedUser([&] {
        locked.journey("L<Enter>A8806.MMM<Enter>" + newTitle);
        return locked.app.exitNote.find((locked.dir.path() / "8806.SAV").string()) !=
               std::string::npos;
    }));
    // Write permission is given back because the files inside A cannot be deleted without it.
    chmod((locked.dir.path() / "A").c_str(), 0755);
    EXPECT_EQ(locked.fileAt("8806.SAV"), retitled("NEW TITLE"));
    EXPECT_EQ(namesIn(locked.dir.path() / "A"), std::vector<std::string>{"8806.MMM"});
}

// The sample 8806.MMM as `change` leaves it, in the file layout.
std::string sampleWith(const std::function<void(RecordStore&)>& change) {
    auto store = std::make_unique<RecordStore>();
    EXPECT_EQ(parseDataFile(readFile(samples / "8806.MMM"), *store), LoadError::none);
    // Runs after the parse, so a change sees the loaded records and alters only what the case is
    // about; all other bytes must match the sample.
    change(*store);
    return dataFileBytes(*store);
}

void newRecord(RecordStore& s, const std::array<std::string, textFields>& texts, double number) {
    // The sample holds five records, so the one being typed is the sixth. Records count from 1,
    // while the texts inside one count from 0.
    s.recordCount = 6;
    s.record(6).text = texts;
    s.record(6).number = number;
}

// Input ends in the middle of an entry bound for the store: what was typed
// goes in as Enter would have put it, and the emergency save keeps it.
TEST(EmergencySave, TheTextBeingTypedIsKept) {
    // Six Enters fill the six text fields, the fourth and fifth left empty, and bring the entry to
    // the number. The store holds the texts in capitals.
    const std::string sixFields = "880630<Enter>pump<Enter>oil<Enter><Enter><Enter>ray<Enter>";
    // Keys are typed after load8806 and, but for the last case, stop without the closing Enter. C
    // at the date line stands for the current date, which the harness fixes at 06-15-1988.
    const struct {
        const char* what;
        std::string keys;
        std::function<void(RecordStore&)> change;
    } cases[] = {
        {"the title", "888<Enter>nhalf a ti", [](RecordStore& s) { s.dataTitle = "HALF A TI"; }},
        {"a title past its 60 characters", "888<Enter>n" + std::string(61, 'x'),
         [](RecordStore& s) { s.dataTitle = std::string(60, 'X'); }},
        {"the date line", "2<Enter>njuly 19", [](RecordStore& s) { s.dateLine = "JULY 19"; }},
        {"C at the date line", "2<Enter>nc", [](RecordStore& s) { s.dateLine = "06-15-1988"; }},
        {"a text field's name", "2222<Enter>e3wor",
         [](RecordStore& s) { s.fieldNames[2] = "WOR"; }},
        {"the numeric field's name", "2222<Enter>e7hou",
         [](RecordStore& s) { s.fieldNames[6] = "HOU"; }},
        {"a new record's second field", "<Enter>880630<Enter>pu",
         [](RecordStore& s) {
             // The fields not reached yet must be empty and the number 0, not what the slot held
             // before.
             newRecord(s, {"880630", "PU", "", "", "", ""}, 0);
         }},
        {"a new record's number", "<Enter>" + sixFields + "12.5",
         [](RecordStore& s) {
             newRecord(s, {"880630", "PUMP", "OIL", "", "", "RAY"}, 12.5);
         }},
        {"a new record at its question", "<Enter>" + sixFields + "3<Enter>",
         [](RecordStore& s) {
             // All seven values are entered here and only the closing question is open; the record
             // is kept without its answer.
             newRecord(s, {"880630", "PUMP", "OIL", "", "", "RAY"}, 3);
         }},
    };
    for (const auto& c : cases) {
        Loaded h;
        // A slot above the count keeps an older record's texts after a load.
        h.app.store.record(6).text = {"OLD", "OLD", "OLD", "OLD", "OLD", "OLD"};
        // With the OLD texts, this makes leftovers visible: the half-typed record expects blanks
        // and 0 in the places nobody typed, so a slot that was not cleared first fails the
        // comparison.
        h.app.store.record(6).number = 99;
        h.journey(load8806 + c.keys);
        EXPECT_EQ(h.fileAt("8806.SAV"), sampleWith(c.change)) << c.what;
        EXPECT_EQ(h.fileAt("8806.MMM"), readFile(samples / "8806.MMM")) << c.what;
    }
}

// The scan/edit screen's entries, and the found record's, which share them.
// Waits for the record display to hand its field and number to editLine.
TEST(EmergencySave, TheValueBeingTypedOnTheRecordScreenIsKept) {
    // F4 opens on record 1 and Space steps to record 2, where e3 edits the third text, text[2].
    // The search for "city" stops at record 3, and e2 there edits text[1].
    const struct {
        const char* what;
        std::string keys;
        std::function<void(RecordStore&)> change;
    } cases[] = {
        {"a field of the scan screen", "<F4><Space>e3new wor",
         [](RecordStore& s) { s.record(2).text[2] = "NEW WOR"; }},
        {"the number of the scan screen", "<F4>n12.5",
         [](RecordStore& s) { s.record(1).number = 12.5; }},
        {"a field of a record found", "<F2>1city<Enter>e2town h",
         [](RecordStore& s) { s.record(3).text[1] = "TOWN H"; }},
    };
    for (const auto& c : cases) {
        Loaded h;
        h.journey(load8806 + c.keys);
        EXPECT_EQ(h.fileAt("8806.SAV"), sampleWith(c.change)) << c.what;
    }
}

// Nothing typed is nothing lost: the value the entry would replace stays,
// and a new record with no text is dropped as ever.
TEST(EmergencySave, AnEntryLeftEmptyChangesNothing) {
    // All six texts are passed over empty, so the 5 typed at the number has no text beside it and
    // does not make a record.
    const std::string sixEmptyFields = "<Enter><Enter><Enter><Enter><Enter><Enter>";
    // Typing ab and rubbing it out must count the same as typing nothing.
    const std::string cases[] = {"888<Enter>n", "888<Enter>nab<BS><BS>", "2222<Enter>e3",
                                 "<Enter><Enter><Enter>", "<Enter>" + sixEmptyFields + "5"};
    for (const std::string& keys : cases) {
        Loaded h;
        h.journey(load8806 + keys);
        EXPECT_EQ(h.app.exitNote, "") << keys;
        EXPECT_EQ(namesIn(h.dir.path()), std::vector<std::string>{"8806.MMM"}) << keys;
    }
}

// A command cut short is never acted on: a file name typed in full, or half
// typed, at the removal, load and save prompts, or a search name.
TEST(EmergencySave, ACommandBeingTypedIsNotActedOn) {
    const struct {
        const char* what;
        std::string keys;
        int row;
        // Compared with the screen from column 1 of `row`. It proves that the keys reached the
        // prompt; without it, a script that went astray would pass the checks that nothing
        // happened.
        std::string shown;
        const char* inMemory;
    } cases[] = {
        {"a name to remove", load8806 + "22<Enter>cy8806.MM", 23,
         "                 Enter file to remove from drive C: 8806.MM", "8806.MMM"},
        {"a name to load", "L<Enter>C8806.MMM", 8,
         "                      Enter filename plus extension: 8806.MMM", ""},
        {"a name to save under", load8806 + "<F5>n8806.MM", 23,
         "              Enter New Filename (YYMM.EXT):8806.MM", "8806.MMM"},
        {"a search name", load8806 + "<F2>1blue", 11, "  Type name to search for: BLUE",
         "8806.MMM"},
    };
    for (const auto& c : cases) {
        Loaded h;
        // The half-typed name 8806.MM is a real file here, so a removal or save that went ahead
        // would delete or overwrite it and be noticed.
        h.putFile("8806.MM", "keep me");
        h.journey(c.keys);
        EXPECT_EQ(h.at(c.row, 1, int(c.shown.size())), c.shown) << c.what;
        EXPECT_EQ(namesIn(h.dir.path()), (std::vector<std::string>{"8806.MM", "8806.MMM"}))
            << c.what;
        EXPECT_EQ(h.fileAt("8806.MM"), "keep me") << c.what;
        EXPECT_EQ(h.app.exitNote, "") << c.what;
        EXPECT_EQ(h.app.store.currentFileName, c.inMemory) << c.what;
        // An empty `inMemory` means nothing was loaded, so no records; otherwise the sample's five
        // must still be there.
        EXPECT_EQ(h.app.store.recordCount, *c.inMemory ? 5 : 0) << c.what;
    }
}

TEST(EmergencySave, QuittingThroughTheMenusWritesNothing) {
    Loaded h;
    // The title is unsaved when q is pressed, but leaving by the menus is the user's own choice,
    // not input running out, so neither a file nor a note is due.
    h.journey(load8806 + newTitle + "qn");
    EXPECT_EQ(h.app.exitNote, "");
    EXPECT_EQ(namesIn(h.dir.path()), std::vector<std::string>{"8806.MMM"});
}

}  // namespace
}  // namespace quendal::test
