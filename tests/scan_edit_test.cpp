// The scan/edit screen: the record display, its keys and actions, insert and
// delete, and the Edit Record prompt.
#include "records/scan_edit.h"

#include "print/print_records.h"
#include "records_fixture.h"
#include "state/key_search_names.h"
#include "state/record_display.h"
#include "store/data_file.h"
#include "ui/number_format.h"

namespace quendal::test {
namespace {

const ColorRoles roles = testColors();

// A harness with the five records loaded. It serves as a base of the fixture and also as a local
// object, so that each case in a loop starts with unchanged records, an empty screen and no beeps.
struct Scan {
    Harness h;
    Scan() { loadFiveRecords(h); }
    // Opens the screen directly at the given record, bypassing the menu. A result of nullopt means
    // the keys ran out while the screen was still waiting; a ScreenId means it was left.
    std::optional<ScreenId> scanAt(int record, std::string_view keys) {
        h.app.currentRecord = record;
        return h.run(runScanCurrentRecord, keys);
    }
    const Record& rec(int i) { return h.app.store.record(i); }
};
// Inheriting from Scan lets the tests use h, scanAt and rec without a prefix.
struct ScanEdit : ::testing::Test, Scan {};

// Keeps every frame shown, to see what stands on screen during a pause.
struct RecordingPresenter : HeadlessPresenter {
    // Each frame is a full copy, because the console goes on drawing over its own screen after
    // showing it.
    std::vector<Screen> frames;
    void present(const Screen& s) override { frames.push_back(s); }
};

TEST_F(ScanEdit, RecordDisplayRowsAndColours) {
    scanAt(2, "");
    EXPECT_TRUE(h.shows(1, 1, "Total Records= 5 ", roles.normal));
    EXPECT_TRUE(h.shows(1, 29, "Edit Record #", roles.normal));
    EXPECT_TRUE(h.shows(1, 43, " 2 ", roles.accent));
    EXPECT_TRUE(h.shows(1, 48, "HOURS=", roles.normal));
    EXPECT_TRUE(h.shows(1, 64, "       3.00", roles.accent));
    EXPECT_TRUE(h.shows(2, 1, std::string(79, '='), roles.frame));
    EXPECT_TRUE(h.shows(20, 1, std::string(79, '='), roles.frame));
    // Each field takes three rows: label, value, rule. The fifth field has no name in the fixture
    // and still shows its number and colon. Record 2 holds 2 * 1.5, hence the 3.00 above.
    struct Row {
        int label;
        const char* name;
        const char* value;
    } rows[] = {{3, "1) DATE:", "880602"}, {6, "2) SITE:", "SITE 2"}, {9, "3) WORK:", "WORK 2"},
                {12, "4) PARTS:", ""},     {15, "5) :", ""},          {18, "6) TECH:", "TECH 2"}};
    for (const auto& r : rows) {
        EXPECT_TRUE(h.shows(r.label, 1, r.name, roles.accent)) << r.label;
        EXPECT_TRUE(h.shows(r.label + 1, 4, r.value, roles.normal)) << r.label;
        EXPECT_EQ(h.at(r.label + 1, 1, 3), "   ");
        // The sixth label is on row 18, so its rule would fall on row 20, where the closing line
        // of equals signs already stands.
        if (r.label < 18) {
            EXPECT_TRUE(h.shows(r.label + 2, 1, std::string(79, '-'), roles.frame));
        }
    }
}

TEST_F(ScanEdit, KeyLines) {
    scanAt(1, "");
    EXPECT_EQ(h.at(21, 1, 79),
              " [F] Scan Fwd   [B] Scan Back   [E] Edit   [I] Insert   [F3] Delete   [M] Menu ");
    EXPECT_EQ(h.at(25, 1, 78),
              " A) Add to Total    S) Subtotal    N) Edit Numeric    P) Print    K) Key Words");
    // The columns point at the key names themselves: on row 21 the brackets around them keep the
    // normal colour, as does the text after the letters on row 25.
    for (auto [row, col, name] : {std::tuple{21, 3, "F"},
                                  {21, 18, "B"},
                                  {21, 34, "E"},
                                  {21, 45, "I"},
                                  {21, 58, "F3"},
                                  {21, 72, "M"},
                                  {25, 2, "A"},
                                  {25, 21, "S"},
                                  {25, 36, "N"},
                                  {25, 55, "P"},
                                  {25, 67, "K"}})
        EXPECT_TRUE(h.shows(row, col, name, roles.accent)) << name;
    EXPECT_TRUE(h.colorAt(21, 2) == roles.normal);
    EXPECT_TRUE(h.colorAt(25, 3) == roles.normal);
}

// A value is rounded to two decimals and set in ten places after a blank. If it does not fit, it
// is shown unrounded after a percent sign: 9999999.994 gives the ten characters 9999999.99, but
// -999999.999 would round to -1000000.00, which is eleven.
TEST_F(ScanEdit, ValueForms) {
    struct Case {
        double value;
        const char* shown;
        // The value starts in column 64 unless it would then reach column 79, which belongs to the
        // mark for an added record. The longest one here has 21 characters, so it starts in column
        // 58 and ends in 78.
        int col;
    } cases[] = {
        {0, "       0.00", 64},
        {12.5, "      12.50", 64},
        {-5, "      -5.00", 64},
        {3.14159265358979, "       3.14", 64},
        {9999999.994, " 9999999.99", 64},
        {-999999.994, " -999999.99", 64},
        {-999999.999, " %-999999.999 ", 64},  // rounds to eight places
        {10000000, " %10000000 ", 64},
        {1e16, " %1E+016 ", 64},
        // Too long for its place: whole, and clear of the mark's column.
        {-12345678.12345678, " %-12345678.12345678 ", 58},
        {12345678.1234567, " %12345678.1234567 ", 60},
    };
    for (const auto& c : cases) {
        h.app.store.record(1).number = c.value;
        scanAt(1, "");
        const std::string text = c.shown;
        EXPECT_EQ(recordValueText(c.value), text) << c.value;
        EXPECT_TRUE(h.shows(1, c.col, text, roles.accent)) << c.value;
        // The start of row 2 must be intact, which shows that a long value did not run over the
        // end of row 1.
        EXPECT_EQ(h.at(2, 1, 3), "===") << c.value;
    }
}

TEST_F(ScanEdit, ForwardAndBackWrap) {
    struct Case {
        int from;
        const char* keys;
        int shown;
    } cases[] = {
        {1, "F", 2}, {5, "F", 1}, {5, " ", 1},     {1, "B", 5},
        {3, "b", 2}, {4, "f", 5}, {1, "FFFFF", 1}, {2, "BBB", 4},
    };
    for (const auto& c : cases) {
        Scan t;
        t.scanAt(c.from, c.keys);
        EXPECT_EQ(t.h.app.currentRecord, c.shown) << c.keys;
        EXPECT_EQ(t.h.at(1, 43, 3), plainNumber(c.shown)) << c.keys;
        EXPECT_EQ(t.h.at(4, 4, 6), "88060" + std::to_string(c.shown)) << c.keys;
        EXPECT_EQ(t.h.keys.beeps(), 0);
    }
    // With a single record both directions wrap onto that same record.
    Harness one;
    loadNumberedRecords(one, 1);
    one.app.currentRecord = 1;
    one.run(runScanCurrentRecord, "FB");
    EXPECT_EQ(one.app.currentRecord, 1);
}

TEST_F(ScanEdit, MenuAndEscLeave) {
    for (const char* keys : {"M", "m", "<Esc>"}) {
        Scan t;
        EXPECT_EQ(t.scanAt(1, keys), ScreenId::mainMenu) << keys;
    }
}

TEST_F(ScanEdit, OtherKeysBeepAndDrawAfresh) {
    for (const char* keys : {"<Enter>", "D", "7", "<F2>", "<Down>", "x"}) {
        Scan t;
        // The A first puts a mark in column 79, which gives the following key something to wipe. D
        // is among the refused keys, since deleting is done with F3.
        t.scanAt(3, std::string("A") + keys);
        EXPECT_EQ(t.h.keys.beeps(), 1) << keys;
        EXPECT_EQ(t.h.at(1, 79, 1), " ") << keys;  // the mark went with the fresh display
        EXPECT_EQ(t.h.at(21, 1, 4), " [F]") << keys;
    }
}

TEST_F(ScanEdit, EditAField) {
    scanAt(2, "E3new work<Enter>");
    EXPECT_EQ(rec(2).text[2], "NEW WORK");
    EXPECT_TRUE(h.shows(10, 4, "NEW WORK", roles.normal));
    // The new text has eight characters from column 4, so anything left of the old display would
    // show from column 12 on.
    EXPECT_EQ(h.at(10, 12, 20), std::string(20, ' '));
    EXPECT_EQ(h.at(22, 1, 79), std::string(79, ' '));
    EXPECT_EQ(h.at(23, 1, 79), std::string(79, ' '));
    EXPECT_EQ(h.at(21, 1, 4), " [F]");
    EXPECT_EQ(h.at(25, 1, 3), " A)");
}

TEST_F(ScanEdit, FieldPromptAndEntryRows) {
    scanAt(2, "E");
    EXPECT_TRUE(h.shows(21, 1, "Field # to change [", roles.normal));
    EXPECT_TRUE(h.shows(21, 20, "Press 1-6", roles.accent));
    EXPECT_TRUE(h.shows(21, 29, "]", roles.normal));
    EXPECT_EQ(h.at(25, 1, 79), std::string(79, ' '));
    Scan t;
    // The digits run to 7 on the keyboard but only 1 to 6 are text fields; the seventh is numeric
    // and has its own key, N. The 2 that follows is taken as the answer.
    t.scanAt(2, "E72");  // 7 is ignored without a beep
    EXPECT_EQ(t.h.keys.beeps(), 0);
    EXPECT_TRUE(t.h.shows(21, 1, "2) SITE", roles.accent));
    EXPECT_EQ(t.h.scr().cell(22, 1).ch, 218);
    EXPECT_EQ(t.h.scr().cell(22, 69).ch, 191);
    EXPECT_EQ(t.h.scr().row(), 23);
    EXPECT_EQ(t.h.scr().col(), 1);
}

// Whatever way the entry ends, the record display and its key lines must be back and the entry row
// blank.
TEST_F(ScanEdit, FieldEditEdges) {
    struct Case {
        std::string keys;
        std::string field3;
    } cases[] = {
        {"E3<Enter>", ""},         // empty entry empties the field
        {"E3abc<Esc>", "WORK 2"},  // Esc keeps the value
        {"E<Esc>", "WORK 2"},      // Esc at the field number
        {"E3" + std::string(75, 'z') + "<Enter>", std::string(69, 'Z')},  // the limit
        {"E3ab<F1><Space>x<Enter>", "X"},  // F1: the reminder, then the field again
    };
    for (const auto& c : cases) {
        Scan t;
        t.scanAt(2, c.keys);
        EXPECT_EQ(t.rec(2).text[2], c.field3) << c.keys;
        EXPECT_EQ(t.h.at(21, 1, 4), " [F]") << c.keys;
        EXPECT_EQ(t.h.at(23, 1, 79), std::string(79, ' ')) << c.keys;
    }
}

TEST_F(ScanEdit, FromTheSearchEscInTheEntryAsksForTheFieldAgain) {
    // This flag changes what Esc does: in the scan screen it leaves the edit altogether, but
    // during a search it goes back one step to the field number.
    h.app.search.editFromSearch = true;
    h.app.currentRecord = 2;
    const auto edit = [&](std::string_view keys) {
        // The lambda gives mainMenu only after changeField has returned, so nullopt proves that it
        // is still asking.
        return h.run(
            [](App& app) {
                changeField(app);
                return ScreenId::mainMenu;
            },
            keys);
    };
    EXPECT_EQ(edit("3abc<Esc>"), std::nullopt);  // waiting for the field number again
    EXPECT_TRUE(h.shows(21, 20, "Press 1-6", roles.accent));
    EXPECT_EQ(h.at(22, 1, 5), "     ");
    EXPECT_EQ(edit("4parts<Enter>"), ScreenId::mainMenu);
    EXPECT_EQ(rec(2).text[3], "PARTS");
}

TEST_F(ScanEdit, NumericEntry) {
    scanAt(2, "N");
    EXPECT_TRUE(h.shows(23, 20, "Enter HOURS ", roles.accent));
    // The prompt is built from the name of the seventh field, and its twelve characters from
    // column 20 leave the cursor in column 32.
    EXPECT_EQ(h.scr().col(), 32);

    struct Case {
        const char* keys;
        double value;
    } cases[] = {
        {"N12abc<Enter>", 12},  {"Nabc<Enter>", 0}, {"N-7.25<Enter>", -7.25},
        {"N1E16<Enter>", 1e16}, {"N5<Esc>", 3},     {"N9<F1>4<Enter>", 4},
    };
    for (const auto& c : cases) {
        Scan t;
        t.scanAt(2, c.keys);
        EXPECT_EQ(t.rec(2).number, c.value) << c.keys;
        // A newly entered value is drawn in the normal colour. Only the Esc case ends with 3, and
        // there the original display in the accent colour remains.
        EXPECT_TRUE(
            t.h.shows(1, 64, recordValueText(c.value), c.value == 3 ? roles.accent : roles.normal))
            << c.keys;
        EXPECT_EQ(t.h.at(23, 20, 40), std::string(40, ' ')) << c.keys;
        EXPECT_EQ(t.h.at(21, 1, 4), " [F]") << c.keys;  // the key lines stay
    }
}

TEST_F(ScanEdit, NumericEntryOverALongValue) {
    h.app.store.record(2).number = -12345678.12345678;
    scanAt(2, "N5<Enter>");
    // The old value covered columns 58 to 78, while the new one needs only 64 to 74. Both ends of
    // the old one have to be blanked, or its digits would stand around the 5.00.
    EXPECT_EQ(h.at(1, 48, 33), "HOURS=                 5.00      ");
}

TEST_F(ScanEdit, AddTwiceThenSubtotal) {
    h.app.store.record(2).number = 12.5;
    scanAt(2, "AAS");
    // Adding the same record twice counts it twice, 12.5 + 12.5 = 25, and showing the subtotal
    // does not reset the sum.
    EXPECT_EQ(h.app.search.runningTotal, 25);
    EXPECT_TRUE(h.shows(1, 79, "A", roles.normal));
    EXPECT_EQ(h.at(23, 1, 79), std::string(79, ' '));
    EXPECT_EQ(h.at(21, 1, 4), " [F]");

    // What shows during the pauses.
    RecordingPresenter shown;
    // The harness shows only what is left at the end, when the messages are already gone. A
    // separate console and App with the recording presenter keep them.
    Console con(shown);
    App app(con, h.dir.path());
    app.config.colors = roles;
    loadFiveRecords(h);
    app.store = h.app.store;
    app.currentRecord = 2;
    // Loading the fixture again put 3 back into record 2, so the value has to be set once more,
    // this time in the store of the second App.
    app.store.record(2).number = 12.5;
    addToTotal(app);
    ASSERT_FALSE(shown.frames.empty());
    // The last frame presented still has the message, whereas the console's own screen is already
    // wiped when the call returns. The reference points into the vector, so it must not be used
    // after further calls add frames.
    const Screen& during = shown.frames.back();
    EXPECT_EQ(during.text(23, 32, 16), " Added to Total ");
    EXPECT_EQ(during.cell(23, 32).bg, roles.highlight.bg);
    EXPECT_EQ(con.screen().text(23, 32, 18), std::string(18, ' '));
    addToTotal(app);
    showSubtotal(app);
    EXPECT_EQ(shown.frames.back().text(23, 19, 44), "Subtotal Dollars or Other Number       25.00");
    EXPECT_EQ(shown.frames.back().cell(23, 19).fg, roles.accent.fg);
    EXPECT_EQ(con.screen().text(23, 1, 79), std::string(79, ' '));
}

TEST_F(ScanEdit, RunningTotalStartsAgainFromTheMainMenu) {
    h.app.store.record(1).number = 12.5;
    // The first visit adds 12.5 twice. After M and a second F4 the total must be 0 again, and
    // asking for the subtotal leaves it so.
    h.journey("<F4>AAM<F4>S", ScreenId::mainMenu);
    EXPECT_EQ(h.app.search.runningTotal, 0);
}

// Records 3 to 5 move up to 4 to 6, and the blank one takes number 3 and stays on display, ready
// to be filled in.
TEST_F(ScanEdit, InsertOnRecordThreeOfFive) {
    scanAt(3, "I");
    EXPECT_EQ(h.app.store.recordCount, 6);
    EXPECT_EQ(h.app.currentRecord, 3);
    EXPECT_EQ(rec(3).text[0], "");
    EXPECT_EQ(rec(3).number, 0);
    EXPECT_EQ(rec(4).text[0], "880603");
    EXPECT_EQ(rec(6).text[0], "880605");
    EXPECT_EQ(h.at(1, 1, 17), "Total Records= 6 ");
    EXPECT_EQ(h.at(4, 4, 6), "      ");
}

TEST_F(ScanEdit, InsertIntoAFullStoreBeeps) {
    Harness full;
    loadNumberedRecords(full, 120);
    full.app.currentRecord = 7;
    full.run(runScanCurrentRecord, "I");
    EXPECT_EQ(full.keys.beeps(), 1);
    EXPECT_EQ(full.app.store.recordCount, 120);
    // A refused insert must not have begun to move records: number 7 still holds its own text.
    EXPECT_EQ(full.app.store.record(7).text[0], "REC 7");
    EXPECT_EQ(full.at(4, 4, 5), "REC 7");
}

// After a delete the next record moves into the freed number and is shown. When the last record
// goes, nothing has that number any more, so the screen returns to the main menu, as it does when
// the store becomes empty.
TEST_F(ScanEdit, DeleteOutcomes) {
    EXPECT_EQ(scanAt(2, "<F3>"), std::nullopt);
    EXPECT_EQ(h.app.store.recordCount, 4);
    EXPECT_EQ(h.at(4, 4, 6), "880603");
    EXPECT_EQ(h.at(1, 1, 17), "Total Records= 4 ");
    EXPECT_EQ(rec(5).text[0], "");  // the slot left behind is blank

    Scan last;
    EXPECT_EQ(last.scanAt(5, "<F3>"), ScreenId::mainMenu);
    EXPECT_EQ(last.h.app.store.recordCount, 4);
    EXPECT_EQ(last.rec(5).text[0], "");

    Harness one;
    loadNumberedRecords(one, 1);
    one.app.currentRecord = 1;
    EXPECT_EQ(one.run(runScanCurrentRecord, "<F3>"), ScreenId::mainMenu);
    EXPECT_EQ(one.app.store.recordCount, 0);
    EXPECT_EQ(one.app.store.record(1).text[0], "");
}

// Whatever the spare slot after the 120th record holds, a delete never brings
// it into the file.
TEST_F(ScanEdit, DeleteOnAFullStoreLeavesNoOldRecordBehind) {
    Harness full;
    loadNumberedRecords(full, 120);
    full.app.store.record(121).text[0] = "OLD";
    full.app.currentRecord = 1;
    // The delete moves records 2 to 120 down by one and must blank slot 120 instead of copying
    // slot 121 into it. The insert then moves 119 records up again, so "REC 2" to "REC 120" are
    // back at their own numbers behind a blank first record.
    full.run(runScanCurrentRecord, "<F3>I");
    const RecordStore& s = full.app.store;
    EXPECT_EQ(s.recordCount, 120);
    EXPECT_EQ(s.record(1).text[0], "");  // the insert
    EXPECT_EQ(s.record(2).text[0], "REC 2");
    EXPECT_EQ(s.record(120).text[0], "REC 120");
    for (int i = 1; i <= 120; ++i) EXPECT_NE(s.record(i).text[0], "OLD");
    // Deleting the last record of a full store has nothing to move down, and here too the slot
    // must become blank and not take the text of slot 121.
    deleteRecord(full.app.store, 120);
    EXPECT_EQ(s.record(120).text[0], "");
}

TEST_F(ScanEdit, PrintTheRecordShown) {
    scanAt(2, "P");
    // The printer is a file in the harness directory. The date has to be the one the harness gives
    // the App, because it is part of the sheet.
    EXPECT_EQ(h.fileAt(printerFileName), recordSheet(h.app.store, 2, "06-15-1988"));
    EXPECT_EQ(h.at(21, 1, 4), " [F]");
    EXPECT_EQ(h.at(25, 1, 3), " A)");
    EXPECT_EQ(h.keys.beeps(), 0);
}

TEST_F(ScanEdit, PrinterTroubleComesBackToTheRecord) {
    // A directory under the printer's name cannot be opened for writing, which stands for a
    // printer that does not answer.
    std::filesystem::create_directory(h.dir.path() / printerFileName);
    EXPECT_EQ(scanAt(2, "P"), std::nullopt);
    EXPECT_EQ(h.at(12, 12, 60), "** ERROR ** Check disk drive or printer. [ENTER] to continue");
    Scan t;
    std::filesystem::create_directory(t.h.dir.path() / printerFileName);
    // Here Enter leads back to record 2 and not to the menu, so the message ends in "to continue".
    EXPECT_EQ(t.scanAt(2, "P<Enter>"), std::nullopt);
    EXPECT_EQ(t.h.at(1, 29, 17), "Edit Record #  2 ");
    EXPECT_EQ(t.h.at(21, 1, 4), " [F]");
    EXPECT_EQ(t.h.app.store.recordCount, 5);
}

TEST_F(ScanEdit, KeySearchNamesPanel) {
    // The panel covers only the upper rows and blanks both key lines, since those keys do not
    // apply while it is open.
    for (const char* keys : {"K", "k", "<F1>"}) {
        Scan t;
        t.scanAt(2, keys);
        EXPECT_TRUE(t.h.shows(1, 32, "Key Search Names", roles.normal)) << keys;
        EXPECT_EQ(t.h.at(1, 1, 31), std::string(31, ' '));
        EXPECT_EQ(t.h.at(21, 1, 79), std::string(79, ' '));
        EXPECT_EQ(t.h.at(25, 1, 79), std::string(79, ' '));
        EXPECT_EQ(t.h.at(12, 1, 9), "4) PARTS:");  // the record stays below the panel
    }
    Scan after;
    // F9 has no meaning on the scan screen, yet it closes the panel without a beep: the key is
    // used up by the panel and not passed on.
    after.scanAt(2, "K<F9>");
    EXPECT_EQ(after.h.at(1, 1, 14), "Total Records=");
    EXPECT_EQ(after.h.at(21, 1, 4), " [F]");
    EXPECT_EQ(after.h.keys.beeps(), 0);
}

TEST(KeySearchNames, PanelRows) {
    Harness h;
    // The field names differ from the labels expected below, which shows that the panel has fixed
    // wording and does not take names from the store.
    h.app.store.fieldNames = {"X", "Y", "Z", "", "", "", ""};
    h.scr().setColor(roles.normal);
    h.scr().clear();

    drawKeySearchNames(h.app);
    EXPECT_TRUE(h.shows(1, 32, "Key Search Names", roles.normal));
    EXPECT_TRUE(h.shows(2, 1, "\xDA" + std::string(78, '\xC4') + "\xBF", roles.accent));
    EXPECT_TRUE(h.shows(9, 1, "\xC0" + std::string(78, '\xC4') + "\xD9", roles.accent));
    struct Row {
        int row;
        const char* label;
        const char* example;
    } rows[] = {
        {3, "DATE MM/DD/YY", "EXAMPLE: '02/05/89' '890205' (LEADING ZEROS)"},
        {4, "WORK SITE/WORK DONE", "EXAMPLE: 'BLUERIDGE OFFICE-PAINTED DOOR'"},
        {5, "PURCHASE ORDER NUMBER", "EXAMPLE: 'D34567' OR '98765' OR 'AAAAA' ETC."},
        {6, "VENDOR PURCHASED FROM", "EXAMPLE: 'ABC HARDWARE' OR 'XYZ ELECTRIC'"},
        {7, "DEPARTMENT CHARGED TO", "EXAMPLE: 'ACCOUNTING' OR ANY NUMBER"},
        {8, "ITEM(S) PURCHASED", "EXAMPLE: 'PAINT, GREEN' OR 'BRUSHES, 4 INCH'"},
    };
    for (const auto& r : rows) {
        EXPECT_TRUE(h.shows(r.row, 3, r.label, roles.accent)) << r.row;
        EXPECT_TRUE(h.shows(r.row, 30, r.example, roles.accent)) << r.row;
        EXPECT_TRUE(h.shows(r.row, 1, "\xB3", roles.accent));
        EXPECT_TRUE(h.shows(r.row, 80, "\xB3", roles.accent));
    }
    // The panel is drawn in the accent colour but must put the normal one back, or whatever is
    // drawn next would come out in the wrong colour.
    EXPECT_TRUE(h.scr().color() == roles.normal);
    EXPECT_FALSE(h.scr().cursorVisible());
}

TEST(EditRecord, PromptAndRefusals) {
    Harness h;
    loadFiveRecords(h);
    h.run(runEditRecord, "");
    EXPECT_EQ(h.at(12, 29, 23), "Record number to edit? ");
    EXPECT_EQ(h.scr().cell(11, 22).ch, 201);
    EXPECT_EQ(h.scr().col(), 52);

    struct Case {
        // The number is printed with a place for its sign, so -3 closes up to the word as
        // "Record-3" while the others have a blank there. Entries without a number count as 0, and
        // 5.5 is refused as typed, not cut to 5.
        const char* keys;
        const char* message;
    } cases[] = {
        {"<Enter>", "Record 0 is not on file !    [ENTER] for menu"},
        {"0<Enter>", "Record 0 is not on file !    [ENTER] for menu"},
        {"-3<Enter>", "Record-3 is not on file !    [ENTER] for menu"},
        {"abc<Enter>", "Record 0 is not on file !    [ENTER] for menu"},
        {"6<Enter>", "Record 6 is not on file !    [ENTER] for menu"},
        {"5.5<Enter>", "Record 5.5 is not on file !    [ENTER] for menu"},
        {"999<Enter>", "Record 999 is not on file !    [ENTER] for menu"},
    };
    for (const auto& c : cases) {
        Harness t;
        loadFiveRecords(t);
        const std::string message = c.message;
        // The x and y are echoed after the message without a beep and do not close it; only the
        // Enter that follows does. The one beep counted below belongs to the refusal.
        EXPECT_EQ(t.run(runEditRecord, std::string(c.keys) + "xy<Enter>"), ScreenId::mainMenu)
            << c.keys;
        EXPECT_EQ(t.at(12, 17, int(message.size())), message) << c.keys;
        EXPECT_EQ(t.at(12, 17 + int(message.size()), 2), "xy");
        EXPECT_EQ(t.scr().cell(11, 10).ch, 201);
        EXPECT_EQ(t.keys.beeps(), 1) << c.keys;
    }
}

TEST(EditRecord, ChoosesTheRecord) {
    struct Case {
        const char* keys;
        // A fraction within the range is accepted, and 2.5 opens record 2. After F1 the prompt
        // takes the 4 at once, with no key needed to close anything.
        int record;
    } cases[] = {{"3<Enter>", 3}, {"2.5<Enter>", 2}, {"5<Enter>", 5}, {"<F1>4<Enter>", 4}};
    for (const auto& c : cases) {
        Harness h;
        loadFiveRecords(h);
        EXPECT_EQ(h.run(runEditRecord, c.keys), ScreenId::scanCurrentRecord) << c.keys;
        EXPECT_EQ(h.app.currentRecord, c.record) << c.keys;
    }
    Harness esc;
    loadFiveRecords(esc);
    EXPECT_EQ(esc.run(runEditRecord, "2<Esc>"), ScreenId::mainMenu);
}

TEST(EditRecord, FromTheMainMenuRow) {
    Harness h;
    loadFiveRecords(h);
    h.journey("<Down><Down><Down><Enter>4<Enter>", ScreenId::mainMenu);
    EXPECT_EQ(h.at(1, 29, 17), "Edit Record #  4 ");
    EXPECT_EQ(h.at(4, 4, 6), "880604");
}

// Edit a field, save, and the saved file holds the new text.
TEST(ScanEditJourney, EditAFieldAndSave) {
    Harness h;
    const std::string original =
        "\"HOURS\",2,\"SHOP LOG\",7,\"DATE\",\"SITE\",\"WORK\",\"\",\"\",\"\",\"JUNE 1988\"\r\n"
        "\"880601\",\"BLUERIDGE\",\"MOWED\",\"\",\"\",\"\",1.5\r\n"
        "\"880602\",\"CITY HALL\",\"PAINTED\",\"\",\"\",\"\",0\r\n";
    h.putFile("8806.MMM", original);
    // Loads the file, opens the scan with F4, steps to record 2, changes its second field and its
    // number, then saves under the same name. Space at the drive question chooses the directory
    // the file came from.
    h.journey("L<Enter>c8806.MMM<Enter><F4>FE2oak hill<Enter>N-2.5<Enter>M<F5>y<Space>");
    std::string expected = original;
    // The expected file is the original with two replacements, so any other byte the save changed
    // would show. The 11 counts the quotes; the 6 below covers two quotes, comma, 0, CR and LF, a
    // sequence found only at the end of record 2.
    expected.replace(expected.find("\"CITY HALL\""), 11, "\"OAK HILL\"");
    expected.replace(expected.find("\"\",0\r\n"), 6, "\"\",-2.5\r\n");
    EXPECT_EQ(h.fileAt("8806.MMM"), expected);
}

}  // namespace
}  // namespace quendal::test

namespace quendal::test {
namespace {

// Fields at their 69-character limit and awkward numbers show, print and save
// exactly.
TEST(FullLengthRecord, ShowsPrintsAndSavesExactly) {
    // The same number has three forms. The screen shows -0.125 as -0.13, the listing puts dashes
    // in place of a negative value, and the file keeps all digits but drops the zero before the
    // point. A value of 1E16 is too wide for the columns and gets the percent sign in both
    // displays.
    struct Case {
        double number;
        const char* shown;
        const char* listed;
        const char* saved;
    } cases[] = {
        {-1e16, " %-1E+016 ", "--------", "-1E+016"},
        {1e16, " %1E+016 ", " %1E+016 ", "1E+016"},
        {1234.56789, "    1234.57", "    1234.57", "1234.56789"},
        {-0.125, "      -0.13", "--------", "-.125"},
    };
    for (const auto& c : cases) {
        Harness h;
        loadFiveRecords(h);
        Record& r = h.app.store.record(1);
        // Each field is filled with its own letter, so two fields exchanged on the way would be
        // noticed.
        for (int f = 0; f < textFields; ++f) r.text[f] = std::string(69, char('A' + f));
        r.number = c.number;
        h.app.currentRecord = 1;
        h.run(runScanCurrentRecord, "P");
        for (int f = 0; f < textFields; ++f) {
            // Seventy characters are read for a text of 69: the blank after it shows that nothing
            // was added at the limit.
            EXPECT_EQ(h.at(4 + 3 * f, 4, 70), r.text[f] + " ") << f;
        }
        EXPECT_EQ(h.at(1, 64, int(std::string(c.shown).size())), c.shown) << c.number;

        const std::string sheet = h.fileAt(printerFileName);
        for (const auto& text : r.text)
            EXPECT_NE(sheet.find("\r\n    " + text + "\r\n"), std::string::npos);
        // The label has 14 characters and starts at offset 29 of the sheet; the number follows it
        // directly in the same form as on the screen.
        EXPECT_EQ(sheet.substr(29, 14 + std::string(c.shown).size()),
                  std::string("NUMERIC ENTRY=") + c.shown);

        PrintText listing;
        // The block is built directly, without the listing around it: six text lines, the number
        // and a rule of 79 dashes.
        appendListingBlock(listing, r);
        std::string block;
        for (const auto& text : r.text) block += text + "\r\n";
        block += std::string(c.listed) + "\r\n" + std::string(79, '-') + "\r\n";
        EXPECT_EQ(listing.bytes(), block) << c.number;

        std::string line;
        for (const auto& text : r.text) line += "\"" + text + "\",";
        line += std::string(c.saved) + "\r\n";
        const std::string file = dataFileBytes(h.app.store);
        // The leading CR LF makes the match begin at the start of a line, so the record cannot be
        // found as the tail of a longer one.
        EXPECT_NE(file.find("\r\n" + line), std::string::npos) << c.number;
        RecordStore back;
        ASSERT_EQ(parseDataFile(file, back), LoadError::none);
        EXPECT_EQ(back.record(1).text, r.text);
        // Compared for exact equality: the digits written must be enough to give back the same
        // double, as for 1234.56789, which the screen rounds to 1234.57.
        EXPECT_EQ(back.record(1).number, c.number);
    }
}

}  // namespace
}  // namespace quendal::test
