// Add New Record: the entry screen, its questions, the empty record, the F1
// key and the two "list is full" screens.
#include "records/add_records.h"

#include "records_fixture.h"

namespace quendal::test {
namespace {

const ColorRoles roles = testColors();
std::string doubleRuleText() {
    return std::string(79, char(205));
}

// Six texts and a number, each ended by Enter.
std::string record(const std::string& first, const std::string& number = "1") {
    // No answers to the questions are included, so record("x") alone leaves the input ending at
    // "Is this correct ?"; the caller appends "y", "n" or more.
    return first + "<Enter>b<Enter>c<Enter>d<Enter>e<Enter>f<Enter>" + number + "<Enter>";
}

// The five records loaded here make the new one number 6. A test that needs a second run builds
// its own Harness and loads it again, so that records and beeps of the first run do not count in
// it.
struct AddRecords : ::testing::Test {
    Harness h;
    AddRecords() { loadFiveRecords(h); }
    std::optional<ScreenId> add(std::string_view keys) { return h.run(runAddNewRecord, keys); }
    const Record& rec(int i) { return h.app.store.record(i); }
};

TEST_F(AddRecords, EntryScreenRows) {
    add(record("a", "7"));
    EXPECT_TRUE(h.shows(1, 1, doubleRuleText(), roles.frame));
    EXPECT_TRUE(h.shows(2, 29, "ADD RECORD #  6 ", roles.normal));
    EXPECT_TRUE(h.shows(3, 1, doubleRuleText(), roles.frame));
    const char* labels[] = {"DATE", "SITE", "WORK", "PARTS", "", "TECH"};
    const char* values[] = {"A", "B", "C", "D", "E", "F"};
    for (int f = 0; f < 6; ++f) {
        // A field takes three rows: label, ruler, entry. Field 0 has rows 4, 5 and 6, field 5 has
        // rows 19, 20 and 21, and the number follows on row 22.
        const int row = 4 + 3 * f;
        EXPECT_TRUE(h.shows(row, 1, labels[f], roles.accent)) << row;
        // Code 218 is the left corner of the ruler that drawEntryRuler puts over an entry.
        EXPECT_EQ(h.scr().cell(row + 1, 1).ch, 218) << row;
        EXPECT_TRUE(h.colorAt(row + 1, 1) == roles.normal);
        EXPECT_TRUE(h.shows(row + 2, 1, values[f], roles.normal)) << row;
    }
    EXPECT_TRUE(h.shows(22, 1, "HOURS ", roles.accent));
    EXPECT_TRUE(h.shows(22, 7, "7", roles.normal));
    EXPECT_TRUE(h.shows(23, 1, doubleRuleText(), roles.frame));
    EXPECT_TRUE(h.shows(25, 1, "Is this correct ? (Y/N)", roles.normal));
    // Input ended at the question: the record is kept, as either answer
    // would keep it.
    EXPECT_EQ(h.app.store.recordCount, 6);
}

TEST_F(AddRecords, CorrectThenNoMore) {
    // The "y" answers the first question and the input ends at the second, so no next screen is
    // chosen and the result is nullopt.
    EXPECT_EQ(add(record("new site", "12abc") + "y"), std::nullopt);
    EXPECT_EQ(h.app.store.recordCount, 6);
    EXPECT_EQ(h.at(25, 1, 26), "Add another record ? (Y/N)");
    Harness again;
    loadFiveRecords(again);
    EXPECT_EQ(again.run(runAddNewRecord, record("new site", "12abc") + "yn"), ScreenId::mainMenu);
    EXPECT_EQ(again.app.store.record(6).text[0], "NEW SITE");
    EXPECT_EQ(again.app.store.record(6).number, 12);
    EXPECT_EQ(again.app.store.recordCount, 6);
}

TEST_F(AddRecords, AnotherRecordStartsTheNextScreen) {
    // Of the two "y", the first accepts the record and the second asks for another.
    add(record("one") + "yy" + record("two") + "yn");
    EXPECT_EQ(h.app.store.recordCount, 7);
    EXPECT_EQ(rec(6).text[0], "ONE");
    EXPECT_EQ(rec(7).text[0], "TWO");
    Harness mid;
    loadFiveRecords(mid);
    mid.run(runAddNewRecord, record("one") + "yy");
    EXPECT_EQ(mid.at(2, 29, 16), "ADD RECORD #  7 ");
    // The first record's text "ONE" must be gone from the entry row of the second screen.
    EXPECT_EQ(mid.at(6, 1, 5), "     ");
}

TEST_F(AddRecords, NotCorrectOpensTheScanScreenAtIt) {
    EXPECT_EQ(add(record("oops") + "n"), ScreenId::scanCurrentRecord);
    EXPECT_EQ(h.app.store.recordCount, 6);
    EXPECT_EQ(h.app.currentRecord, 6);
    // No keys: the scan screen is just drawn, in the same harness, to show that it opens at the
    // record in currentRecord.
    h.journey("", ScreenId::scanCurrentRecord);
    EXPECT_EQ(h.at(1, 1, 17), "Total Records= 6 ");
    EXPECT_EQ(h.at(1, 43, 3), " 6 ");
    EXPECT_EQ(h.at(4, 4, 4), "OOPS");
}

TEST_F(AddRecords, AnEmptyRecordIsDropped) {
    // Six empty texts with a number still count as an empty record, whichever way the question is
    // answered.
    const std::string onlyNumber = "<Enter><Enter><Enter><Enter><Enter><Enter>25<Enter>";
    for (const char* answer : {"y", "n"}) {
        Harness t;
        loadFiveRecords(t);
        EXPECT_EQ(t.run(runAddNewRecord, onlyNumber + answer), ScreenId::mainMenu) << answer;
        EXPECT_EQ(t.app.store.recordCount, 5) << answer;
    }
}

TEST_F(AddRecords, EscInAnyEntryLeavesTheCountAlone) {
    // Esc comes in the first text, in the fourth and in the number. Even with six texts finished
    // the count stays at 5.
    for (const char* keys : {"ab<Esc>", "a<Enter>b<Enter>c<Enter>d<Esc>",
                             "a<Enter>b<Enter>c<Enter>d<Enter>e<Enter>f<Enter>5<Esc>"}) {
        Harness t;
        loadFiveRecords(t);
        EXPECT_EQ(t.run(runAddNewRecord, keys), ScreenId::mainMenu) << keys;
        EXPECT_EQ(t.app.store.recordCount, 5) << keys;
    }
}

TEST_F(AddRecords, QuestionsBeepOnOtherKeys) {
    // Esc beeps here like "q" and Enter, which makes three; the question stays on the screen.
    add(record("x") + "<Esc>q<Enter>");
    EXPECT_EQ(h.keys.beeps(), 3);
    EXPECT_EQ(h.at(25, 1, 23), "Is this correct ? (Y/N)");
    Harness t;
    loadFiveRecords(t);
    // The capital "Y" is taken as an answer, so Esc and "z" fall to the second question and give
    // the two beeps.
    t.run(runAddNewRecord, record("x") + "Y<Esc>z");
    EXPECT_EQ(t.keys.beeps(), 2);
    EXPECT_EQ(t.app.store.recordCount, 6);
}

TEST_F(AddRecords, TypingPastTheLimit) {
    // The 70th character is taken back with a beep.
    add(std::string(70, 'q') +
        "<wait 0.1><Enter>b<Enter>c<Enter>d<Enter>e<Enter>f<Enter>1<Enter>y");
    EXPECT_EQ(h.keys.beeps(), 1);
    EXPECT_EQ(rec(6).text[0], std::string(69, 'Q'));
}

TEST_F(AddRecords, F1InTheFirstFieldShowsTheKeyNamesAndStartsAgain) {
    // The input ends after F1, which leaves the list of key names on the screen to be checked.
    add("abc<F1>");
    EXPECT_TRUE(h.shows(1, 32, "Key Search Names", roles.normal));
    EXPECT_EQ(h.at(3, 3, 13), "DATE MM/DD/YY");
    Harness t;
    loadFiveRecords(t);
    // The "x" only closes the list. It must not turn up in the entry, which starts again empty
    // with the same record number.
    t.run(runAddNewRecord, "abc<F1>x");
    EXPECT_EQ(t.at(2, 29, 16), "ADD RECORD #  6 ");
    EXPECT_EQ(t.at(6, 1, 3), "   ");
    EXPECT_EQ(t.scr().row(), 6);
    EXPECT_EQ(t.scr().col(), 1);
    EXPECT_EQ(t.app.store.record(6).text[0], "");
}

// F1 in fields 2 to 6: the reminder, then the same field again with the
// fields before it kept; the key's code is never stored.
TEST_F(AddRecords, F1InALaterFieldAsksThatFieldAgain) {
    // The blank after F1 closes the reminder and is not typed into the field. The third field has
    // its label on row 10 and its entry on row 12, where "zz" must be gone.
    add("a<Enter>b<Enter>zz<F1> ");
    EXPECT_EQ(h.at(6, 1, 2), "A ");
    EXPECT_EQ(h.at(9, 1, 2), "B ");
    EXPECT_TRUE(h.shows(10, 1, "WORK", roles.accent));
    EXPECT_EQ(h.at(12, 1, 3), "   ");
    EXPECT_EQ(h.scr().row(), 12);
    Harness t;
    loadFiveRecords(t);
    t.run(runAddNewRecord,
          "a<Enter>b<Enter>zz<F1> c<Enter>d<Enter>e<Enter>f<F1> f<Enter>3<Enter>yn");
    const Record& r = t.app.store.record(6);
    // Had the text typed before F1 been kept, the third field would read "ZZC" and the sixth "FF".
    EXPECT_EQ(r.text, (std::array<std::string, 6>{"A", "B", "C", "D", "E", "F"}));
    EXPECT_EQ(r.number, 3);
    EXPECT_EQ(t.app.store.recordCount, 6);
}

TEST_F(AddRecords, F1InTheNumberBeepsAndStartsTheEntryAgain) {
    add("a<Enter>b<Enter>c<Enter>d<Enter>e<Enter>f<Enter>12<F1>");
    EXPECT_EQ(h.keys.beeps(), 1);
    // Unlike in the text fields no key is needed to go on: the typed 12 is wiped and the cursor is
    // back at column 7, just after "HOURS ".
    EXPECT_EQ(h.at(22, 1, 10), "HOURS     ");
    EXPECT_EQ(h.scr().col(), 7);
    Harness t;
    loadFiveRecords(t);
    t.run(runAddNewRecord, "a<Enter>b<Enter>c<Enter>d<Enter>e<Enter>f<Enter>12<F1>34<Enter>yn");
    // 34 and not 1234: the digits typed before F1 are dropped.
    EXPECT_EQ(t.app.store.record(6).number, 34);
}

TEST(AddRecordsFull, TheBoxComesAtOnceWithAFullStore) {
    Harness h;
    loadNumberedRecords(h, 120);
    // With 120 records there is no entry screen, so "ab" is typed at the box's message and echoed
    // behind it, as "menuab" below shows.
    EXPECT_EQ(h.run(runAddNewRecord, "ab<Enter>"), ScreenId::mainMenu);
    EXPECT_EQ(h.keys.beeps(), 1);
    EXPECT_EQ(h.at(12, 32, 15), "LIST IS FULL !!");
    EXPECT_EQ(h.at(13, 12, 53), "To add records, save file on disk then re-run program");
    EXPECT_EQ(h.at(14, 31, 18), "[ENTER] for menuab");
    // Codes 201 and 188 are the top left and bottom right double corners of a box on rows 11-15,
    // columns 1-79.
    EXPECT_EQ(h.scr().cell(11, 1).ch, 201);
    EXPECT_EQ(h.scr().cell(15, 79).ch, 188);
    EXPECT_EQ(h.app.store.recordCount, 120);
}

TEST(AddRecordsFull, TheLastRecordFillsTheStore) {
    Harness y;
    loadNumberedRecords(y, 119);
    // The second "y" asks for a 121st record. That brings the plain notice, whose lines stand on
    // other rows than those of the box.
    EXPECT_EQ(y.run(runAddNewRecord, record("last") + "yy<Enter>"), ScreenId::mainMenu);
    EXPECT_EQ(y.app.store.recordCount, 120);
    EXPECT_EQ(y.keys.beeps(), 1);
    EXPECT_EQ(y.at(11, 33, 15), "LIST IS FULL !!");
    EXPECT_EQ(y.at(13, 11, 53), "To add records, save file on disk then re-run program");
    EXPECT_EQ(y.at(15, 34, 18), "[ENTER] for menu? ");
    EXPECT_EQ(y.scr().cell(11, 1).ch, ' ');  // no box

    Harness n;
    loadNumberedRecords(n, 119);
    // Declining another record goes straight to the menu, with neither notice nor beep, although
    // the store is now full.
    EXPECT_EQ(n.run(runAddNewRecord, record("last") + "yn"), ScreenId::mainMenu);
    EXPECT_EQ(n.app.store.recordCount, 120);
    EXPECT_EQ(n.keys.beeps(), 0);
}

// From an empty file through to 120 records, in one journey from the main
// menu: the plain notice after the 120th, the box on the next try.
TEST(AddRecordsFull, ThroughToOneHundredAndTwenty) {
    Harness h;
    // The first Enter picks Add New Record in the main menu.
    std::string keys = "<Enter>";
    for (int i = 1; i <= 120; ++i)
        keys += record("r" + std::to_string(i), std::to_string(i)) + "yy";
    keys += "<Enter><Enter>";  // past the notice, then Add New Record once more
    h.journey(keys, ScreenId::mainMenu);
    ASSERT_EQ(h.app.store.recordCount, 120);
    EXPECT_EQ(h.app.store.record(120).text[0], "R120");
    EXPECT_EQ(h.app.store.record(120).number, 120);
    // One beep comes from the notice after the 120th record and one from the box on the next try.
    EXPECT_EQ(h.keys.beeps(), 2);
    EXPECT_EQ(h.at(12, 32, 15), "LIST IS FULL !!");
}

}  // namespace
}  // namespace quendal::test
