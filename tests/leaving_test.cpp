// Clearing the file, returning to the first menu, and the new-file sequence.
#include "app/menus.h"
#include "harness.h"

namespace quendal::test {
namespace {

const ColorRoles roles = testColors();

// Fills the store directly, without loading a file. The text in record 1 matters most: the
// new-file question looks there and not at the record count.
void someData(Harness& h) {
    RecordStore& s = h.app.store;
    s.currentFileName = "8806.MMM";
    s.currentExtension = "MMM";
    s.workingPath = "8806.MMM";
    s.recordCount = 1;
    s.record(1).text[0] = "8806";
    s.fieldNames[0] = "DATE";
    s.dataTitle = "LOG";
}

TEST(StartNewFile, AsksWhenThereIsData) {
    // Each answer gets a harness of its own, because an accepted question empties the store.
    Harness refuse;
    someData(refuse);
    EXPECT_EQ(refuse.run(runStartNewFile, "n"), ScreenId::mainMenu);
    EXPECT_EQ(refuse.at(12, 7, 35), "A data file is currently in memory.");
    EXPECT_EQ(refuse.app.store.record(1).text[0], "8806");

    Harness accept;
    someData(accept);
    // Yes empties the store before the first menu is shown, so the count and the file name are
    // already gone when the screen returns.
    EXPECT_EQ(accept.run(runStartNewFile, "Y"), ScreenId::logoAndFirstMenu);
    EXPECT_EQ(accept.app.store.recordCount, 0);
    EXPECT_EQ(accept.app.store.currentFileName, "");

    Harness empty;
    empty.app.store.recordCount = 3;  // record 1 empty: no question
    empty.app.store.dataTitle = "GONE";
    // No keys are scripted, so the screen can only return if it asks nothing. The title still has
    // to go, since skipping the question does not skip the clearing.
    EXPECT_EQ(empty.run(runStartNewFile, ""), ScreenId::logoAndFirstMenu);
    EXPECT_EQ(empty.app.store.dataTitle, "");
    EXPECT_EQ(empty.keys.beeps(), 0);
}

TEST(ReturnToFirstMenu, YesEmptiesEverythingOtherKeysGoBack) {
    Harness h;
    someData(h);
    // State is set in the store, the search and the flag report, because yes has to reset all
    // three and not the data alone.
    h.app.store.flagFileMode = true;
    h.app.search.walkActive = true;
    h.app.flagReport.printAllFlags = true;
    EXPECT_EQ(h.run(runReturnToFirstMenuQuestion, "y"), ScreenId::logoAndFirstMenu);
    EXPECT_EQ(h.at(12, 26, 27), "OK to Clear All Data ?(Y/N)");
    const RecordStore& s = h.app.store;
    EXPECT_EQ(s.currentFileName, "");
    EXPECT_EQ(s.currentExtension, "");  // emptied even though a walk was on
    EXPECT_EQ(s.workingPath, "");
    EXPECT_EQ(s.fieldNames[0], "");
    EXPECT_EQ(s.recordCount, 0);
    EXPECT_FALSE(s.flagFileMode);
    EXPECT_FALSE(h.app.search.walkActive);
    EXPECT_FALSE(h.app.flagReport.printAllFlags);

    // Unlike the yes/no wait, this question takes any other key as a no: it goes back at once,
    // without a beep, and the data stays.
    for (const char* key : {"n", "<Esc>", "x"}) {
        Harness other;
        someData(other);
        EXPECT_EQ(other.run(runReturnToFirstMenuQuestion, key), ScreenId::mainMenu) << key;
        EXPECT_EQ(other.app.store.recordCount, 1);
        EXPECT_EQ(other.keys.beeps(), 0);
    }
}

TEST(NewFileSequence, DateFieldNamesTitleThenMainMenu) {
    Harness h;
    // Date line "C", confirmed; field 1 named; title typed and confirmed.
    h.journey(
        "c"
        "yc<Enter>y"
        "E1work site<Enter>C"
        "yshop log<Enter>y");
    EXPECT_EQ(h.app.store.dateLine, "06-15-1988");
    EXPECT_EQ(h.app.store.fieldNames[0], "WORK SITE");
    EXPECT_EQ(h.app.store.dataTitle, "SHOP LOG");
    // The sequence must switch itself off at its end.
    EXPECT_FALSE(h.app.newFileSequence);
    EXPECT_EQ(h.at(21, 3, 25), "CURRENT   TITLE: SHOP LOG");
    EXPECT_EQ(h.at(22, 3, 27), "FILE DATE/SUBTL: 06-15-1988");
    // The new data has no file name yet, so blanks follow the label.
    EXPECT_EQ(h.at(8, 43, 15), "CURRENT FILE:  ");
}

TEST(NewFileSequence, DiscardIsAskedFirstWhenThereIsData) {
    Harness h;
    someData(h);
    // The c starts a new file from the first menu and N declines to discard the data.
    h.journey("cN");
    // Declining leads back to the first menu with its bar on the load item, and the record is
    // untouched.
    EXPECT_TRUE(h.shows(4, 52, " Load An Old File     ", roles.highlight));
    EXPECT_EQ(h.app.store.record(1).text[0], "8806");
}

}  // namespace
}  // namespace quendal::test
