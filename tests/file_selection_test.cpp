// Opening a file from the first menu: department, drive, listing and name.
#include "harness.h"
#include "store/data_file.h"

namespace quendal::test {
namespace {

const ColorRoles roles = testColors();

const std::string twoRecords =
    "\"HOURS\",2,\"SHOP LOG\",7,\"DATE\",\"SITE\",\"WORK\",\"\",\"\",\"\",\"JUNE 1988\"\r\n"
    "\"8806\",\"BLUERIDGE\",\"PUMP\",\"\",\"\",\"\",1.5\r\n"
    "\"8806\",\"OAK HILL\",\"VALVE\",\"\",\"\",\"\",2\r\n";

// One record in memory whose text field holds "OLD".
void holdOldRecord(Harness& h, int field) {
    // Records count from 1, but `field` counts from 0, so 5 is the last text field.
    h.app.store.recordCount = 1;
    h.app.store.record(1).text[field] = "OLD";
}

TEST(LoadOldFile, DepartmentDriveListingAndNameReachTheMainMenu) {
    Harness h;
    h.putFile("8806.MMM", twoRecords);
    // Stored second and in lower case, yet listed first and in capitals. The PPP file below
    // belongs to another department and must not be listed.
    h.putFile("8805.mmm", twoRecords);
    h.putFile("8806.PPP", twoRecords);
    h.journey("L<Enter>c");
    EXPECT_TRUE(h.shows(1, 31, "QDL Files on drive C:", roles.accent));
    EXPECT_EQ(h.scr().cell(2, 1).ch, 205);
    EXPECT_TRUE(h.colorAt(2, 1) == roles.frame);
    EXPECT_EQ(h.at(3, 1, 80), std::string(80, ' '));
    // Each entry takes 18 columns: eight for the name, four for the extension and six blanks. Two
    // entries make 36.
    EXPECT_EQ(h.at(4, 1, 36), "8805    .MMM      8806    .MMM      ");
    EXPECT_TRUE(h.colorAt(4, 1) == roles.accent);
    EXPECT_EQ(h.at(5, 1, 1), " ");
    EXPECT_NE(h.at(5, 1, 80).find("Bytes free"), std::string::npos);
    EXPECT_EQ(h.scr().cell(6, 1).ch, 205);
    EXPECT_EQ(h.at(8, 23, 31), "Enter filename plus extension: ");
    // The prompt starts in column 23 and is 31 wide, so typing begins in 54.
    EXPECT_EQ(h.scr().col(), 54);

    Harness load;
    load.putFile("8806.MMM", twoRecords);
    // Typed in lower case, while the store and the main menu show the name in capitals.
    load.journey("L<Enter>c8806.mmm<Enter>");
    EXPECT_EQ(load.at(8, 43, 22), "CURRENT FILE: 8806.MMM");
    EXPECT_EQ(load.at(10, 43, 16), "NO.  RECORDS: 2 ");
    EXPECT_EQ(load.app.store.currentDrive, "C:");
    EXPECT_EQ(load.app.store.currentExtension, "MMM");
    EXPECT_EQ(load.app.store.workingPath, "8806.MMM");
    EXPECT_EQ(load.app.store.record(2).text[1], "OAK HILL");
}

TEST(LoadOldFile, LongListingsRunFourToALineAndScroll) {
    Harness h;
    // 100 names at four to a line make 25 lines, as many as the screen has, before the heading,
    // the free space and the prompt are counted.
    for (int i = 0; i < 100; ++i) h.putFile(std::to_string(8000 + i) + ".MMM", twoRecords);
    h.journey("L<Enter><Space>");
    // 25 lines of entries do not fit: the screen has moved up.
    EXPECT_EQ(h.at(25, 23, 31), "Enter filename plus extension: ");
    EXPECT_EQ(h.scr().cell(23, 1).ch, 205);
    EXPECT_NE(h.at(22, 1, 80).find("Bytes free"), std::string::npos);
    // The last line of entries is 8096 to 8099, four times 18 columns, just above the free space
    // line.
    EXPECT_EQ(h.at(21, 1, 72),
              "8096    .MMM      8097    .MMM      8098    .MMM      8099    .MMM      ");
}

TEST(LoadOldFile, DirectoryErrorWhenNothingOrNoDrive) {
    for (const char* drive : {"A", "C"}) {  // A: has no directory, C: no MMM file
        Harness h;
        h.journey(std::string("L<Enter>") + drive);
        EXPECT_EQ(h.at(12, 12, 60), std::string("MMM Data data was not found on drive ") + drive +
                                        ":  [ENTER] to continue");
        EXPECT_EQ(h.keys.beeps(), 1);
        Harness back;
        // The letters typed before Enter must not disturb the way back to the first menu.
        back.journey(std::string("L<Enter>") + drive + "xyz<Enter>");
        EXPECT_TRUE(back.shows(4, 52, " Load An Old File     ", roles.highlight));
    }
}

TEST(LoadOldFile, MissingFileWithEmptyStoreLeadsBackToTheFirstMenu) {
    Harness h;
    // Gives the listing something to show; without an MMM file the directory error would come
    // before a name could be typed.
    h.putFile("8806.MMM", twoRecords);
    h.journey("L<Enter>C9999.MMM<Enter>");
    EXPECT_EQ(h.at(12, 15, 51), "** ERROR ** Disk or other type..[ENTER] to continue");
    Harness back;
    back.putFile("8806.MMM", twoRecords);
    back.journey("L<Enter>C9999.MMM<Enter><Enter>");
    EXPECT_TRUE(back.shows(4, 52, " Load An Old File     ", roles.highlight));
    // The failed load must leave the store as empty as it was, with no working path pointing at
    // the missing file.
    EXPECT_EQ(back.app.store.recordCount, 0);
    EXPECT_EQ(back.app.store.fieldCount, 0);
    EXPECT_EQ(back.app.store.workingPath, "");
}

TEST(LoadOldFile, ShortFileKeepsWhatWasReadAndShowsTheMainMenu) {
    Harness h;
    // The header promises five records and only one follows. The count stays 5 as read, and the
    // record that did arrive is kept.
    h.putFile("8806.MMM",
              "\"HOURS\",5,\"SHOP LOG\",7,\"DATE\",\"SITE\",\"\",\"\",\"\",\"\",\"\"\r\n"
              "\"8806\",\"BLUERIDGE\",\"\",\"\",\"\",\"\",1\r\n");
    // The first Enter after the name starts the load, the second answers the error message.
    h.journey("L<Enter>C8806.MMM<Enter><Enter>");
    EXPECT_EQ(h.at(10, 43, 16), "NO.  RECORDS: 5 ");
    EXPECT_EQ(h.app.store.record(1).text[1], "BLUERIDGE");
}

TEST(LoadOldFile, BinaryFileTakesTheLoadErrorPath) {
    Harness h;
    // 3000 bytes without a line end or a quote, and one zero byte among them. The file is there
    // and gets listed, so it is the reading that fails, not the search for it.
    std::string binary(3000, '\x9a');
    binary[100] = '\0';
    h.putFile("8806.MMM", binary);
    h.journey("L<Enter>C8806.MMM<Enter>");
    EXPECT_EQ(h.at(12, 15, 32), "** ERROR ** Disk or other type..");
    Harness back;
    back.putFile("8806.MMM", binary);
    back.journey("L<Enter>C8806.MMM<Enter><Enter>");
    EXPECT_EQ(back.app.store.recordCount, 0);
    EXPECT_TRUE(back.shows(4, 52, " Load An Old File     ", roles.highlight));
}

TEST(LoadOldFile, DiscardQuestionWithDataInMemory) {
    Harness h;
    h.putFile("8806.MMM", twoRecords);
    // The sixth text field is the only one filled, which is enough to bring up the question.
    holdOldRecord(h, 5);
    h.journey("L");
    EXPECT_TRUE(h.shows(12, 7, "A data file is currently in memory. Ok to clear old file ? (Y/N)",
                        roles.accent));
    EXPECT_EQ(h.keys.beeps(), 1);

    Harness refuse;
    holdOldRecord(refuse, 5);
    // The question beeps once and x, which is no answer, once more. Esc then counts as no and the
    // old record stays.
    refuse.journey("Lx<Esc>");
    EXPECT_EQ(refuse.keys.beeps(), 2);
    EXPECT_EQ(refuse.app.store.record(1).text[5], "OLD");
    EXPECT_TRUE(refuse.shows(4, 52, " Load An Old File     ", roles.highlight));

    Harness accept;
    accept.putFile("8806.MMM", twoRecords);
    holdOldRecord(accept, 5);
    accept.journey("Ly<Enter>C8806.MMM<Enter>");
    // The loaded record has an empty sixth text, so OLD would show here if the old data had not
    // been cleared.
    EXPECT_EQ(accept.app.store.record(1).text[5], "");
    EXPECT_EQ(accept.app.store.recordCount, 2);
}

TEST(LoadOldFile, NoQuestionWhenRecordOneIsEmpty) {
    Harness h;
    // Only record 1 decides whether the question is asked: with text in record 2 and a count of 2
    // the menu still opens at once.
    h.app.store.recordCount = 2;
    h.app.store.record(2).text[0] = "LATER";
    h.journey("L");
    EXPECT_EQ(h.keys.beeps(), 0);
    EXPECT_EQ(h.at(4, 52, 20), "  MAINT SHOP        ");
}

TEST(DepartmentMenu, BoxBarWrapAndEsc) {
    Harness h;
    h.journey("L");
    EXPECT_EQ(h.at(3, 50, 24), "\xDA" + std::string(22, '\xC4') + "\xBF");
    EXPECT_EQ(h.at(24, 50, 24), "\xC0" + std::string(22, '\xC4') + "\xD9");
    EXPECT_EQ(h.scr().cell(23, 73).ch, 179);
    EXPECT_TRUE(h.shows(4, 52, "  MAINT SHOP        ", roles.highlight));
    EXPECT_TRUE(h.shows(23, 52, "  ----------------- ", roles.accent));

    Harness wrap;
    // 8 moves up, and from the first line it wraps to the last, on row 23; the line it left goes
    // back to the accent colour.
    wrap.journey("L8");
    EXPECT_TRUE(wrap.shows(23, 52, "  ----------------- ", roles.highlight));
    EXPECT_TRUE(wrap.shows(4, 52, "  MAINT SHOP        ", roles.accent));

    Harness pick;
    pick.journey("L2<Enter>");  // PURCHASING
    EXPECT_EQ(pick.app.store.currentExtension, "PPP");
    EXPECT_EQ(pick.at(12, 10, 59), "Press A, B, C, D for drive or [SPACEBAR] for Default Drive ");
    // The prompt starts in column 10 and is 59 wide, so the default drive is shown right behind it
    // in 69.
    EXPECT_TRUE(pick.shows(12, 69, "C", roles.accent));
    for (auto [col, name] : {std::pair{16, "A"}, {19, "B"}, {22, "C"}, {25, "D"}, {41, "SPACEBAR"}})
        EXPECT_TRUE(pick.shows(12, col, name, roles.accent)) << name;

    Harness esc;
    esc.journey("L<Esc>");
    // The first menu's box is drawn again over the blanked area.
    EXPECT_TRUE(esc.shows(4, 52, " Load An Old File     ", roles.highlight));
    // The department box is taller than the first menu's, so the rows below the smaller box must
    // be blank again.
    EXPECT_EQ(esc.at(20, 50, 25), std::string(25, ' '));
    EXPECT_TRUE(esc.colorAt(20, 50) == roles.accent);
}

TEST(DrivePrompt, LettersSpacebarAndRefusals) {
    struct Case {
        const char* keys;
        const char* drive;
        int beeps;
    } cases[] = {{"b", "B:", 0}, {"D", "D:", 0}, {"<Space>", "C:", 0}, {"e1<F1>a", "A:", 3}};
    for (const auto& c : cases) {
        Harness h;
        // B: exists but holds no files, so every choice in the table ends in the directory error,
        // whether the drive is there or not.
        std::filesystem::create_directory(h.dir.path() / "B");
        h.journey(std::string("L<Enter>") + c.keys);
        EXPECT_EQ(h.app.store.currentDrive, c.drive) << c.keys;
        EXPECT_EQ(h.keys.beeps(), c.beeps + 1) << c.keys;  // the directory error beeps too
    }
    for (const char* drive : {"Z", "c"}) {  // only A to D in capitals is a drive
        Harness odd;
        // The default drive is shown as configured but checked when Space takes it. Typed letters
        // are put in capitals, this one is not, so "c" is refused like "Z": one beep, and no drive
        // is set.
        odd.app.config.defaultDrive = drive;
        odd.journey("L<Enter><Space>");
        EXPECT_TRUE(odd.shows(12, 69, drive, roles.accent));
        EXPECT_EQ(odd.keys.beeps(), 1) << drive;
        EXPECT_EQ(odd.app.store.currentDrive, "") << drive;
    }
    Harness odd;
    odd.app.config.defaultDrive = "Z";
    odd.journey("L<Enter><Space>");
    EXPECT_EQ(odd.keys.beeps(), 1);
    EXPECT_EQ(odd.app.store.currentDrive, "");
}

TEST(BlankTemplate, LoadsTheDepartmentTemplate) {
    Harness h;
    h.putFile("TEMPLATE.PPP", twoRecords, "B");
    // b opens the template path, 2 moves down to the PPP department, and the last b is the drive.
    // The name comes from the department, so no listing or name prompt follows.
    h.journey("b2<Enter>b");
    EXPECT_EQ(h.at(8, 43, 26), "CURRENT FILE: TEMPLATE.PPP");
    EXPECT_EQ(h.app.store.dataTitle, "SHOP LOG");

    Harness missing;
    // The last Enter answers the error, and the first menu returns.
    missing.journey("B<Enter>C<Enter>");
    EXPECT_TRUE(missing.shows(4, 52, " Load An Old File     ", roles.highlight));
}

TEST(FlagSearch, LoadsTheFirstFlagFileWithoutAskingToDiscard) {
    Harness h;
    h.putFile("1001.FFF", twoRecords);
    holdOldRecord(h, 0);
    // 22 moves down to the third department. Its first flag file is loaded with no name typed.
    h.journey("m22<Enter>C");
    EXPECT_EQ(h.app.store.currentFileName, "1001.FFF");
    EXPECT_TRUE(h.app.store.flagFileMode);
    EXPECT_EQ(h.app.store.record(1).text[0], "8806");
    // The discard question would have beeped; the old record is replaced without it, as the check
    // above shows.
    EXPECT_EQ(h.keys.beeps(), 0);
}

TEST(FlagSearch, MissingFirstFileEndsLikeAWalk) {
    Harness h;
    h.journey("M<Enter>C");
    // A missing first file gives the message for the end of a search, not the directory error that
    // a load would show.
    EXPECT_TRUE(h.shows(
        12, 1, "No more files to search! Press any key to clear file and return to first menu.",
        roles.accent));
    Harness after;
    after.journey("M<Enter>Cx");
    EXPECT_TRUE(after.shows(4, 52, " Load An Old File     ", roles.highlight));
    // Both flags must be down again, or the next ordinary load would be treated as part of a
    // search.
    EXPECT_FALSE(after.app.store.flagFileMode);
    EXPECT_FALSE(after.app.flagSearchPending);
}

TEST(FlagSearch, EscAtDepartmentOrDriveCancelsIt) {
    for (const char* keys : {"M<Esc>", "M<Enter><Esc>"}) {
        Harness h;
        h.putFile("8806.MMM", twoRecords);
        // The ordinary load after the Esc is the real check: a search still pending would turn it
        // into flag file mode.
        h.journey(std::string(keys) + "L<Enter>C8806.MMM<Enter>");
        EXPECT_FALSE(h.app.store.flagFileMode) << keys;
        EXPECT_EQ(h.at(8, 43, 22), "CURRENT FILE: 8806.MMM") << keys;
    }
}

}  // namespace
}  // namespace quendal::test
