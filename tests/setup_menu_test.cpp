// The setup menu: schemes, starting number, default drive and QDLCOLOR.DAT.
#include "setup/setup_menu.h"

#include "files/file_dialogs.h"
#include "harness.h"
#include "store/config_file.h"

namespace quendal::test {
namespace {

// Drives the setup menu with whole runs of keys and checks what they leave on the screen, in the
// configuration in memory and in the configuration file. toSetup opens the menu and feeds it the
// keys, after which a test reads the state where the run stopped. Colour schemes, the starting
// number and departments change memory at once, but the file is written only when the drive
// question, reached by Esc or F7, gets its answer. Tests of the file's bytes therefore end their
// keys with a drive key, and tests that stop earlier expect no file or an untouched one.
constexpr ColorPair setupColors{15, 0};
const std::string placeholderLine = "\"  ----------------- \",\"*\"\r\n";

// QDLCOLOR.DAT as the harness's departments give it, after that first line
// and with that third department line.
std::string expectedFile(const std::string& firstLine,
                         const std::string& thirdDepartment = "\"  FLAGS             \",\"FFF\"") {
    std::string bytes = firstLine + "\r\n";
    bytes += "\"  MAINT SHOP        \",\"MMM\"\r\n";
    bytes += "\"  PURCHASING        \",\"PPP\"\r\n";
    bytes += thirdDepartment + "\r\n";
    // Starts at 3 because three departments are already written; the unused slots still get a
    // line, so the file has a fixed number of lines.
    for (int i = 3; i < departmentCount; ++i) bytes += placeholderLine;
    return bytes;
}

// Line n (from 1) of a file's bytes, without its CR LF.
std::string lineOf(const std::string& bytes, int n) {
    // For n = 1 the loop does not run and start stays 0. With "a\r\nb\r\n" and n = 2, the CR LF is
    // found at 1, start becomes 3 and the result is "b".
    std::size_t start = 0;
    for (int i = 1; i < n && start != std::string::npos; ++i) {
        start = bytes.find("\r\n", start);
        if (start != std::string::npos) start += 2;
    }
    if (start == std::string::npos) return "<none>";
    // Without a closing CR LF, find gives npos; the length is then larger than what is left, and
    // substr stops at the end of the bytes.
    return bytes.substr(start, bytes.find("\r\n", start) - start);
}

// The setup menu from the main menu's hot key.
void toSetup(Harness& h, std::string_view keys) {
    h.journey("P" + std::string(keys), ScreenId::mainMenu);
}

TEST(SetupMenu, ShowsItsEightRowsInWhiteOnBlack) {
    Harness h;
    toSetup(h, "");
    const char* rows[] = {
        "[F1] White/Black",
        "[F2] Red/White/Blue",
        "[F3] White/Black/Yellow/Blue",
        "[F4] Gray/Black",
        "[F5] Department Setup",
        "[F6] Set Starting Number (Filename)(1001-1012 Etc.) for Maintenance Flags",
        "[F7] Set Default Drive",
        "[ESC] Menu",
    };
    for (int row = 1; row <= 8; ++row)
        EXPECT_TRUE(h.shows(row, 1, rows[row - 1], setupColors)) << "row " << row;
    EXPECT_TRUE(h.shows(10, 1, "Select", setupColors));
    // The bottom right corner lies far below the text, so this shows that the whole screen was
    // painted, not just the rows.
    EXPECT_TRUE(h.colorAt(25, 80) == setupColors);
    EXPECT_FALSE(h.scr().cursorVisible());
}

TEST(SetupMenu, SchemesSetAllEightColours) {
    struct Case {
        const char* keys;
        ColorRoles roles;
    };
    const Case cases[] = {
        {"<F1>", {{7, 0}, {15, 0}, {0, 15}, {15, 0}}},
        {"<F2>", {{15, 1}, {15, 1}, {15, 4}, {15, 1}}},
        {"<F3>", {{15, 0}, {9, 0}, {14, 9}, {14, 0}}},
        {"<F4>", {{7, 0}, {7, 0}, {0, 7}, {7, 0}}},
        {"<F3><F1>", {{7, 0}, {15, 0}, {0, 15}, {15, 0}}},  // only the last counts
    };
    for (const Case& c : cases) {
        Harness h;
        toSetup(h, c.keys);
        // Read before any drive question is answered, so a scheme must take effect in memory
        // without a save.
        const ColorRoles& got = h.app.config.colors;
        EXPECT_TRUE(got.normal == c.roles.normal && got.frame == c.roles.frame &&
                    got.highlight == c.roles.highlight && got.accent == c.roles.accent)
            << c.keys;
        // The setup screen itself keeps its colours.
        EXPECT_TRUE(h.shows(1, 1, "[F1] White/Black", setupColors)) << c.keys;
    }
}

TEST(SetupMenu, F2EscAWritesTheFileAndShowsTheMainMenuWhiteOnBlue) {
    // This run stops at the drive question to show that Esc alone writes nothing; the second
    // harness repeats the keys and answers it.
    Harness h;
    toSetup(h, "<F2><Esc>");
    // The drive question is drawn in the new scheme's colours.
    EXPECT_TRUE(h.shows(12, 7, "WHICH DRIVE FOR DEFAULT ? PRESS A, B, C, D. Currently set to ",
                        ColorPair{15, 1}));
    EXPECT_TRUE(h.shows(12, 68, "C", ColorPair{15, 1}));
    EXPECT_FALSE(std::filesystem::exists(h.dir.path() / configFileName));

    Harness done;
    toSetup(done, "<F2><Esc>A");
    // The first line holds the normal, frame, highlight and accent pairs, then the starting number
    // and the drive, both quoted.
    EXPECT_EQ(done.fileAt(configFileName), expectedFile("15,1,15,1,15,4,15,1,\"1001\",\"A\""));
    EXPECT_TRUE(done.shows(2, 43, "QUENDAL", ColorPair{15, 1}));
    EXPECT_TRUE(done.colorAt(1, 1) == (ColorPair{15, 1}));
    EXPECT_TRUE(done.shows(2, 5, " Add New Record        ", ColorPair{15, 4}));
}

TEST(SetupMenu, DriveQuestionStoresAnyCharacterUpperCased) {
    struct Case {
        const char* key;
        const char* stored;
    };
    // The answer is not limited to the letters in the prompt: "5" has no capital and is stored as
    // it is. Code 130 is é in code page 437, whose capital É is 0x90, so upper-casing must reach
    // beyond ASCII.
    for (const Case& c : {Case{"b", "B"}, Case{"5", "5"}, Case{"z", "Z"}, Case{"<#130>", "\x90"}}) {
        Harness h;
        toSetup(h, std::string("<F7>") + c.key);
        EXPECT_EQ(h.app.config.defaultDrive, c.stored) << c.key;
        EXPECT_EQ(lineOf(h.fileAt(configFileName), 1),
                  std::string("15,1,14,1,0,7,11,1,\"1001\",\"") + c.stored + "\"")
            << c.key;
    }
    // A function key has no character: a beep, and the question waits.
    Harness h;
    toSetup(h, "<F7><F1><Up>d");
    EXPECT_EQ(h.keys.beeps(), 2);
    EXPECT_EQ(h.app.config.defaultDrive, "D");
}

// Esc, Enter, Tab or a Ctrl-letter leaves the drive as it was; the file is
// written with it, and the space bar still finds the drive afterwards.
TEST(SetupMenu, AControlCharacterAtTheDriveQuestionKeepsTheDrive) {
    // The keys are all codes below 32, with both ends of the range, 1 and 31, among them.
    for (const char* key : {"<Esc>", "<Enter>", "<Tab>", "<BS>", "<#1>", "<#26>", "<#31>"}) {
        Harness h;
        // B differs from the harness's own drive C, so falling back to the default would show up
        // here.
        h.app.config.defaultDrive = "B";
        toSetup(h, std::string("<Esc>") + key);
        EXPECT_EQ(h.app.config.defaultDrive, "B") << key;
        EXPECT_EQ(lineOf(h.fileAt(configFileName), 1), "15,1,14,1,0,7,11,1,\"1001\",\"B\"") << key;
        EXPECT_EQ(h.keys.beeps(), 0) << key;
        EXPECT_EQ(h.at(8, 43, 14), "CURRENT FILE: ") << key;
    }
    // Esc twice, as anyone would leave, then the space bar at a drive question.
    Harness h;
    h.app.config.defaultDrive = "B";
    // Gives drive B something to list; a drive without its directory would end in the error box
    // that the next test expects.
    h.putFile("8806.MMM", "", "B");
    toSetup(h, "<Esc><Esc><Down><Down><Enter><Space>");
    EXPECT_EQ(h.keys.beeps(), 0);
    EXPECT_EQ(h.at(1, 32, 17), "Files in drive B:");
}

TEST(SetupMenu, ADefaultDriveWithoutItsDirectoryIsTakenAndShowsWhereUsed) {
    Harness h;
    toSetup(h, "<F7>b<Down><Down><Enter><Space>");
    EXPECT_EQ(lineOf(h.fileAt(configFileName), 1), "15,1,14,1,0,7,11,1,\"1001\",\"B\"");
    EXPECT_EQ(h.at(12, 15, 51), "** ERROR ** Disk or other type..[ENTER] to continue");
}

TEST(SetupMenu, KeysItDoesNotKnowBeepAndChangeNothing) {
    Harness h;
    toSetup(h, "");
    const std::string before = h.at(1, 1, 80 * 10);
    Harness keys;
    toSetup(keys, "x8<Enter><F8><F9><F10><Up><Down><Space>");
    // One beep for each of the nine keys: x, 8, Enter, F8, F9, F10, Up, Down and Space.
    EXPECT_EQ(keys.keys.beeps(), 9);
    EXPECT_EQ(keys.at(1, 1, 80 * 10), before);
    EXPECT_FALSE(std::filesystem::exists(keys.dir.path() / configFileName));
}

TEST(SetupMenu, StartingNumberEntryTakesFourCharacters) {
    Harness h;
    h.app.config.flagStartFile = "1001";
    toSetup(h, "<F6>");
    EXPECT_TRUE(h.shows(11, 1, "CURRENT STARTING FILE IS 1001", setupColors));
    EXPECT_TRUE(h.shows(
        12, 1,
        "Enter Starting Number (1001-1012 / 1101-1112 Etc.) for Maintenance Flags: ", setupColors));
    // The prompt fills columns 1 to 74, so the entry begins at 75.
    EXPECT_EQ(h.scr().col(), 75);

    struct Case {
        const char* typed;
        const char* stored;
        int beeps;
    };
    // The fifth character of "12345" beeps and is dropped. An empty entry replaces 1001 with
    // nothing instead of keeping it, and letters are accepted and upper-cased.
    for (const Case& c : {Case{"1101", "1101", 0}, Case{"12345<wait 0.1>", "1234", 1},
                          Case{"", "", 0}, Case{"ab", "AB", 0}}) {
        Harness t;
        toSetup(t, std::string("<F6>") + c.typed + "<Enter>");
        EXPECT_EQ(t.app.config.flagStartFile, c.stored) << c.typed;
        EXPECT_EQ(t.keys.beeps(), c.beeps) << c.typed;
        // Back at the setup menu, and nothing written yet.
        EXPECT_EQ(t.at(1, 1, 16), "[F1] White/Black") << c.typed;
        EXPECT_FALSE(std::filesystem::exists(t.dir.path() / configFileName));
    }
    // F1 is no number: a beep and the entry again.
    Harness f1;
    toSetup(f1, "<F6>12<F1>");
    EXPECT_EQ(f1.keys.beeps(), 1);
    // One column wider than the entry, so it also shows that the typed 12 was wiped.
    EXPECT_EQ(f1.at(12, 75, 5), "     ");
    EXPECT_EQ(f1.app.config.flagStartFile, "1001");

    Harness saved;
    toSetup(saved, "<F6>1101<Enter><Esc>C");
    EXPECT_EQ(lineOf(saved.fileAt(configFileName), 1), "15,1,14,1,0,7,11,1,\"1101\",\"C\"");
}

TEST(SetupMenu, EscInTheStartingNumberLeavesWithoutWritingButKeepsTheScheme) {
    Harness h;
    // Text that the program would never write itself, so any save would be noticed.
    h.putFile(configFileName, "old bytes");
    toSetup(h, "<F2><F6>99<Esc>");
    EXPECT_EQ(h.fileAt(configFileName), "old bytes");
    EXPECT_EQ(h.app.config.flagStartFile, "1001");
    EXPECT_TRUE(h.app.config.colors.highlight == (ColorPair{15, 4}));
    // The main menu, without the drive question, in the new colours.
    EXPECT_TRUE(h.shows(2, 5, " Add New Record        ", ColorPair{15, 4}));
}

TEST(SetupMenu, DepartmentScreenComesBackHereAndSavesOnlyOnTheWayOut) {
    Harness h;
    // The letter c picks the third department; its name and then its extension are typed, and Esc
    // returns to the setup menu.
    toSetup(h, "<F5>cMAINT SHOP<Enter>tx<Enter><Esc>");
    EXPECT_TRUE(h.shows(1, 1, "[F1] White/Black", setupColors));
    EXPECT_FALSE(std::filesystem::exists(h.dir.path() / configFileName));

    Harness saved;
    toSetup(saved, "<F5>cMAINT SHOP<Enter>tx<Enter><Esc><F7>c");
    EXPECT_EQ(saved.fileAt(configFileName),
              expectedFile("15,1,14,1,0,7,11,1,\"1001\",\"C\"", "\"  MAINT SHOP        \",\"TX\""));
}

TEST(SetupMenu, DoubleQuotesAreWrittenDoubledAndReadBack) {
    Harness h;
    // Code 34 is the double quote. The keys put one in a department name, an extension, the
    // starting number and finally the drive, whose answer writes the file.
    toSetup(h, "<F5>aA<#34>B<Enter><#34>X<Enter><Esc><F6>1<#34>0<Enter><F7><#34>");
    const std::string bytes = h.fileAt(configFileName);
    // The drive is a single quote character: doubled and then enclosed, it becomes four in a row.
    EXPECT_EQ(lineOf(bytes, 1), "15,1,14,1,0,7,11,1,\"1\"\"0\",\"\"\"\"");
    // The name is padded to 20 characters before its quote is doubled: 2 spaces, 3 typed
    // characters and 15 spaces, which take 21 places in the file.
    EXPECT_EQ(lineOf(bytes, 2), "\"  A\"\"B" + std::string(15, ' ') + "\",\"\"\"X\"");

    Config back;
    ASSERT_EQ(readConfig(h.dir.path() / configFileName, back), ConfigError::none);
    EXPECT_EQ(back.flagStartFile, "1\"0");
    EXPECT_EQ(back.defaultDrive, "\"");
    EXPECT_EQ(back.departments[0].name, "  A\"B" + std::string(15, ' '));
    EXPECT_EQ(back.departments[0].extension, "\"X");
    // The department after the quoted one must still be read correctly, which fails if a doubled
    // quote is taken for the end of a field.
    EXPECT_EQ(back.departments[1].name, "  PURCHASING        ");
}

TEST(SetupMenu, AFailedWriteKeepsTheOldFileAndTheNewSettings) {
    Harness h;
    h.putFile(configFileName, "old bytes");
    // Without write permission on the directory no new file can be created in it. Root ignores
    // these bits, hence the unprivileged user below.
    std::filesystem::permissions(h.dir.path(), std::filesystem::perms(0555));
    const bool ok = asUnprivilegedUser([&] {
        h.journey("P<F4><Esc>B", ScreenId::mainMenu);
        const bool box =
            h.at(12, 12, 57) == "** ERROR ** Check disk drive or printer. [ENTER] for menu";
        const bool kept = h.fileAt(configFileName) == "old bytes";
        const bool inForce =
            h.app.config.defaultDrive == "B" && h.app.config.colors.highlight == ColorPair{0, 7};
        // The box leads to the main menu, drawn in the scheme just chosen (an
        // Enter typed into a fresh journey would open Add New Record).
        h.journey("", ScreenId::mainMenu);
        const bool menu = h.shows(2, 5, " Add New Record        ", ColorPair{0, 7});
        // Counts everything but the configuration file, so a partly written temporary file left in
        // the directory fails the test.
        std::size_t leftovers = 0;
        for (const auto& entry : std::filesystem::directory_iterator(h.dir.path()))
            leftovers += entry.path().filename() != configFileName;
        return box && kept && inForce && menu && leftovers == 0;
    });
    EXPECT_TRUE(ok);
}

}  // namespace
}  // namespace quendal::test
