// Printing: the print text rules, the listing of a range, the record sheet,
// and printer trouble.
#include "print/print_records.h"

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <vector>

#include "records_fixture.h"
#include "store/print_text.h"

namespace quendal::test {
namespace {

const std::string crlf = "\r\n";

std::string lfs(int n) {
    return std::string(n, '\n') + crlf;
}

// Paper lines: every CR LF ends one, every lone LF moves the paper one more.
int paperLines(const std::string& bytes) {
    int lines = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n') ++lines;
    return lines;
}

TEST(PrintText, CentredColumns) {
    struct Case {
        std::size_t length;
        int column;
    } cases[] = {{11, 34}, {13, 34}, {60, 10}, {1, 40}, {2, 39}, {8, 36}, {79, 1}, {100, 1}};
    for (const auto& c : cases) EXPECT_EQ(centredColumn(c.length), c.column) << c.length;
}

TEST(PrintText, TabsCentringAndTheEightiethColumn) {
    struct Case {
        const char* what;
        std::function<void(PrintText&)> build;
        std::string bytes;
    } cases[] = {
        {"tab pads with blanks",
         [](PrintText& p) {
             p.text("AB");
             p.tab(5);
             p.text("C");
         },
         "AB  C"},
        {"tab at the print position adds nothing",
         [](PrintText& p) {
             p.text("ABCD");
             p.tab(5);
         },
         "ABCD"},
        {"tab behind the position goes to the next line",
         [](PrintText& p) {
             p.text("ABCDEF");
             p.tab(5);
             p.text("X");
         },
         "ABCDEF\r\n    X"},
        {"centred after a short name",
         [](PrintText& p) {
             p.text("8806.MMM");
             p.centred("SHOP LOG");
         },
         "8806.MMM" + std::string(27, ' ') + "SHOP LOG"},
        {"an empty centred text prints nothing",
         [](PrintText& p) {
             p.text("X");
             p.centred("");
         },
         "X"},
        {"80 characters end the line by themselves",
         [](PrintText& p) { p.text(std::string(81, 'A')); }, std::string(80, 'A') + "\r\nA"},
        {"79 characters do not", [](PrintText& p) { p.line(std::string(79, '=')); },
         std::string(79, '=') + "\r\n"},
        {"line feeds and a line end", [](PrintText& p) { p.lineFeeds(3); }, "\n\n\n\r\n"},
    };
    for (const auto& c : cases) {
        PrintText p;
        c.build(p);
        EXPECT_EQ(p.bytes(), c.bytes) << c.what;
    }
}

// A one-record page written out by hand: the header, the block and the end.
std::string oneRecordPage() {
    // Seven lines come before the first field name; with seven names and the rule below them the
    // header is 15 lines.
    std::string page = " " + crlf + " " + crlf;
    page += "8806.MMM" + std::string(27, ' ') + "SHOP LOG" + crlf;
    page += " " + crlf + " " + crlf;
    page += std::string(35, ' ') + "JUNE 1988" + crlf;
    page += std::string(79, '=') + crlf;
    for (const char* name : {"DATE", "SITE", "WORK", "PARTS", "--------", "TECH", "HOURS"})
        page += name + crlf;
    page += std::string(79, '=') + crlf;
    // A record block is 8 lines: six texts, the number and a dashed rule. Empty texts show as
    // eight dashes and keep their line.
    for (const char* text : {"880602", "SITE 2", "WORK 2", "--------", "--------", "TECH 2"})
        page += text + crlf;
    page += "       3.00" + crlf;
    page += std::string(79, '-') + crlf;
    // 15 header lines and 8 for the record make 23; the 43 from lfs(42) complete the sheet of 66.
    return page + lfs(42);
}

TEST(PrintListing, OneRecordIsOnePageAndFourBeeps) {
    Harness h;
    loadFiveRecords(h);
    EXPECT_EQ(h.run(runPrintCurrentFile, "2<Enter>2<Enter>x"), ScreenId::mainMenu);
    const std::string printed = h.fileAt(printerFileName);
    EXPECT_EQ(printed, oneRecordPage());
    EXPECT_EQ(paperLines(printed), 66);
    EXPECT_EQ(h.keys.beeps(), 4);
    EXPECT_EQ(printed.find('\f'), std::string::npos);
}

TEST(PrintListing, RangeScreenTexts) {
    Harness h;
    loadFiveRecords(h);
    const ColorRoles roles = testColors();
    // The script ends at the second question, so the screen is left as it looks while waiting for
    // the ending number. The lower bound shown there is the 3 just entered.
    h.run(runPrintCurrentFile, "3<Enter>");
    EXPECT_TRUE(h.shows(11, 16, "Enter", roles.normal));
    EXPECT_TRUE(h.shows(11, 22, "STARTING", roles.accent));
    EXPECT_TRUE(h.shows(11, 31, "record number to print (1- 5 )", roles.normal));
    EXPECT_EQ(h.at(11, 65, 1), "3");
    EXPECT_TRUE(h.shows(13, 22, "ENDING", roles.accent));
    EXPECT_TRUE(h.shows(13, 29, "record number to print ( 3 - 5 )", roles.normal));
    EXPECT_EQ(h.at(13, 16, 5), "Enter");
    EXPECT_EQ(h.scr().row(), 13);
    EXPECT_EQ(h.scr().col(), 65);

    Harness ready;
    loadFiveRecords(ready);
    ready.run(runPrintCurrentFile, "1<Enter>5<Enter>");
    EXPECT_TRUE(ready.shows(25, 10, "Ready printer then press any key to print or [ESC] for menu",
                            roles.accent));
}

TEST(PrintListing, PagesOfSixRecords) {
    Harness h;
    loadNumberedRecords(h, 120);
    // 120 records at six to a page are 20 pages. The blank starts the printing and no key follows
    // it, so nothing stops the listing early.
    EXPECT_EQ(h.run(runPrintCurrentFile, "1<Enter>120<Enter> <wait 1>"), ScreenId::mainMenu);
    const std::string printed = h.fileAt(printerFileName);
    EXPECT_EQ(paperLines(printed), 20 * 66);
    // Each full page ends with its sixth block and two line feeds and a line end.
    const std::string blockEnd = std::string(79, '-') + crlf;
    EXPECT_NE(printed.find("REC 6\r\n"), std::string::npos);
    // A full page is 15 header lines and six blocks of 8, that is 63, so lfs(2) with its 3 lines
    // completes it.
    const std::size_t firstPageEnd = printed.find(blockEnd + lfs(2));
    ASSERT_NE(firstPageEnd, std::string::npos);
    EXPECT_EQ(paperLines(printed.substr(0, firstPageEnd + blockEnd.size() + 4)), 66);
    // One write per record, its page end or next header going with it.
    EXPECT_EQ(h.app.printer.writeCalls(), 120);
    EXPECT_EQ(printed.substr(printed.size() - lfs(2).size() - blockEnd.size()), blockEnd + lfs(2));

    Harness seven;
    loadNumberedRecords(seven, 7);
    seven.run(runPrintCurrentFile, "1<Enter>7<Enter> <wait 1>");
    const std::string two = seven.fileAt(printerFileName);
    EXPECT_EQ(paperLines(two), 132);
    // The second page: the header, record 7 and 42 line feeds.
    const std::size_t second = two.find(" \r\n \r\nBIG.MMM", 10);
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(paperLines(two.substr(second)), 66);
    EXPECT_NE(two.find("REC 7\r\n", second), std::string::npos);
}

TEST(PrintListing, ValuesNamesAndTheLongFileName) {
    Harness h;
    loadFiveRecords(h);
    RecordStore& s = h.app.store;
    // Zero and negative numbers print as dashes in the listing, while the record sheet keeps a
    // negative value. 1E16 is too wide for the ten places and gets the % form; 1234567.891 rounds
    // to exactly ten.
    s.record(1).number = 0;
    s.record(2).number = -4;
    s.record(3).number = 1e16;
    s.record(4).number = 1234567.891;
    s.record(5).text[0] = std::string(69, 'W');
    // The name's 12 characters leave the print position at column 13, past column 10 where a
    // 60-character title is centred.
    s.currentFileName = "TEMPLATE.MMM";
    s.dataTitle = std::string(60, 'T');
    h.run(runPrintCurrentFile, "1<Enter>5<Enter> <wait 1>");
    const std::string printed = h.fileAt(printerFileName);
    // The title goes to column 10 of the next line after a long file name.
    EXPECT_EQ(printed.substr(6, 14 + 9 + 60 + 2),
              "TEMPLATE.MMM\r\n" + std::string(9, ' ') + std::string(60, 'T') + crlf);
    EXPECT_NE(printed.find("TECH 1\r\n--------\r\n"), std::string::npos);
    EXPECT_NE(printed.find("TECH 2\r\n--------\r\n"), std::string::npos);
    EXPECT_NE(printed.find("TECH 3\r\n %1E+016 \r\n"), std::string::npos);
    EXPECT_NE(printed.find("TECH 4\r\n 1234567.89\r\n"), std::string::npos);
    EXPECT_NE(printed.find(std::string(69, 'W') + crlf), std::string::npos);
    // The header is a line longer and the page end one line shorter.
    EXPECT_EQ(paperLines(printed), 66);
}

// The paper line each occurrence of the marker begins on.
std::vector<int> linesAt(const std::string& bytes, const std::string& marker) {
    std::vector<int> found;
    for (std::size_t at = bytes.find(marker); at != std::string::npos;
         at = bytes.find(marker, at + 1))
        found.push_back(paperLines(bytes.substr(0, at)));
    return found;
}

// Lines that the printer ends at 80 characters, and a title that goes to the
// next line, are counted where the page is completed: every page of a
// listing begins on a new sheet of 66 lines.
TEST(PrintListing, WrappedLinesKeepEveryPageInPlace) {
    const std::string wide(100, 'W');
    struct Case {
        const char* what;
        std::function<void(RecordStore&)> change;
        std::vector<int> pageStarts;
        int lines;
    } cases[] = {
        {"a 60-character title after TEMPLATE.MMM",
         [](RecordStore& s) {
             s.currentFileName = "TEMPLATE.MMM";
             s.dataTitle = std::string(60, 'T');
         },
         {0, 66},
         132},
        {"a field of 100 characters on each page",
         [&](RecordStore& s) { s.record(2).text[3] = s.record(7).text[1] = wide; },
         {0, 66},
         132},
        {"a field name of 85 characters in every header",
         [](RecordStore& s) { s.fieldNames[6] = std::string(85, 'N'); },
         {0, 66},
         132},
        {"a title and two long fields fill page 1 exactly",
         [&](RecordStore& s) {
             s.currentFileName = "TEMPLATE.MMM";
             s.dataTitle = std::string(60, 'T');
             s.record(1).text[0] = s.record(3).text[0] = wide;
         },
         {0, 66},
         132},
        {"six fields of 255 characters run page 1 past a sheet",
         [](RecordStore& s) {
             for (int r = 1; r <= 6; ++r)
                 for (auto& text : s.record(r).text) text = std::string(255, 'L');
         },
         {0, 198},
         264},
    };
    for (const auto& c : cases) {
        Harness h;
        loadNumberedRecords(h, 7);
        c.change(h.app.store);
        h.run(runPrintCurrentFile, "1<Enter>7<Enter> <wait 1>");
        const std::string printed = h.fileAt(printerFileName);
        EXPECT_EQ(linesAt(printed, " \r\n \r\n" + h.app.store.currentFileName), c.pageStarts)
            << c.what;
        EXPECT_EQ(paperLines(printed), c.lines) << c.what;
    }
}

TEST(PrintListing, RefusedRangesAskAgainFromTheStart) {
    struct Case {
        const char* keys;
        int beeps;
    } cases[] = {
        {"0<Enter>", 1},  {"6<Enter>", 1},         {"<Enter>", 1},          {"AB<Enter>", 1},
        {"-1<Enter>", 1}, {"3<Enter>2<Enter>", 1}, {"3<Enter>6<Enter>", 1}, {"<F1>", 1},
    };
    for (const auto& c : cases) {
        Harness h;
        loadFiveRecords(h);
        EXPECT_EQ(h.run(runPrintCurrentFile, c.keys), std::nullopt) << c.keys;
        EXPECT_EQ(h.keys.beeps(), c.beeps) << c.keys;
        EXPECT_TRUE(h.shows(11, 22, "STARTING", testColors().accent)) << c.keys;
        EXPECT_EQ(h.at(13, 16, 5), "     ") << c.keys;
        EXPECT_FALSE(std::filesystem::exists(h.dir.path() / printerFileName));
    }
}

TEST(PrintListing, AFractionStandsForItsWholePart) {
    Harness h;
    loadFiveRecords(h);
    h.run(runPrintCurrentFile, "2.5<Enter>2.9<Enter> ");
    EXPECT_EQ(h.fileAt(printerFileName), oneRecordPage());
    Harness over;
    loadFiveRecords(over);
    // The bound is checked before the fraction is dropped, so 5.5 is refused although its whole
    // part is a valid record.
    over.run(runPrintCurrentFile, "5.5<Enter>");  // above the last record as typed
    EXPECT_EQ(over.keys.beeps(), 1);
}

TEST(PrintListing, EscapesAndNoRecords) {
    for (const char* keys : {"<Esc>", "1<Enter><Esc>", "1<Enter>2<Enter><Esc>"}) {
        Harness h;
        loadFiveRecords(h);
        EXPECT_EQ(h.run(runPrintCurrentFile, keys), ScreenId::mainMenu) << keys;
        EXPECT_FALSE(std::filesystem::exists(h.dir.path() / printerFileName)) << keys;
    }
    Harness empty;
    // With no records the upper bound is 0, so 1 is too high and 0 too low; the empty answer is
    // refused as well, which makes three beeps.
    EXPECT_EQ(empty.run(runPrintCurrentFile, "1<Enter>0<Enter><Enter>"), std::nullopt);
    EXPECT_EQ(empty.keys.beeps(), 3);
    EXPECT_EQ(empty.at(11, 31, 30), "record number to print (1- 0 )");
    EXPECT_EQ(empty.run(runPrintCurrentFile, "<Esc>"), ScreenId::mainMenu);
}

TEST(PrintListing, AKeyStopsAfterTheRecordAndCompletesThePage) {
    Harness h;
    loadNumberedRecords(h, 20);
    // The key comes while record 2 prints.
    EXPECT_EQ(h.run(runPrintCurrentFile, "3<Enter>20<Enter> <wait 0.001>x"), ScreenId::mainMenu);
    std::string printed = h.fileAt(printerFileName);
    EXPECT_EQ(paperLines(printed), 66);
    EXPECT_NE(printed.find("REC 4\r\n"), std::string::npos);
    EXPECT_EQ(printed.find("REC 5\r\n"), std::string::npos);
    // The header and two blocks are 15 + 16 = 31 lines, and lfs(34) adds 35 to reach 66.
    EXPECT_EQ(printed.substr(printed.size() - lfs(65 - 31).size()), lfs(65 - 31));
    EXPECT_EQ(h.keys.beeps(), 0);
    EXPECT_TRUE(h.keys.scriptDone());

    // Right after the header of page 2: a page holding only the header.
    Harness header;
    loadNumberedRecords(header, 20);
    // Record 6 is written together with the header of page 2, so stopping after it leaves that
    // header on paper and its page still has to be filled: 15 lines and the 51 of lfs(50).
    header.run(runPrintCurrentFile, "1<Enter>20<Enter> <wait 0.005>x");
    printed = header.fileAt(printerFileName);
    EXPECT_EQ(paperLines(printed), 132);
    EXPECT_EQ(printed.substr(printed.size() - 52), lfs(50));
    EXPECT_EQ(printed.find("REC 7\r\n"), std::string::npos);
}

TEST(PrintListing, ScreenWhilePrinting) {
    Harness h;
    loadNumberedRecords(h, 20);
    const ColorRoles roles = testColors();
    h.run(runPrintCurrentFile, "1<Enter>20<Enter> <wait 0.002>x");
    EXPECT_TRUE(h.shows(25, 30, "Press Any Key To Stop", roles.normal));
    EXPECT_TRUE(h.shows(12, 31, "Printing Record #", roles.normal));
    EXPECT_TRUE(h.shows(12, 48, " 3 ", roles.accent));
}

std::string sheetOf(const std::string& fileName, const std::string& title,
                    const std::string& value) {
    std::string sheet = "RECORD 2 " + std::string(20, ' ') + "NUMERIC ENTRY=" + value;
    sheet += std::string(64 - 29 - 14 - int(value.size()), ' ') + "06-15-1988" + crlf;
    sheet += " " + crlf + " " + crlf + " " + crlf;
    const int col = centredColumn(title.size());
    sheet += fileName + std::string(col - 1 - fileName.size(), ' ') + title + crlf;
    sheet += std::string(col - 1, ' ') + std::string(title.size(), '-') + crlf;
    sheet += " " + crlf + std::string(35, ' ') + "JUNE 1988" + crlf + " " + crlf + " " + crlf;
    const char* names[] = {"DATE", "SITE", "WORK", "PARTS", "", "TECH"};
    const char* texts[] = {"880602", "SITE 2", "WORK 2", "", "", "TECH 2"};
    for (int i = 0; i < 6; ++i) {
        sheet += std::string(names[i]) + crlf + " " + crlf + "    " + texts[i] + crlf;
        for (int k = 0; k < 4; ++k) sheet += " " + crlf;
    }
    return sheet + lfs(13);
}

TEST(RecordSheet, BytesOfOneSheet) {
    Harness h;
    loadFiveRecords(h);
    const std::string sheet = recordSheet(h.app.store, 2, "06-15-1988");
    EXPECT_EQ(sheet, sheetOf("8806.MMM", "SHOP LOG", "       3.00"));
    EXPECT_EQ(paperLines(sheet), 66);

    // A negative value keeps its number; an empty title leaves its underline
    // line empty.
    h.app.store.record(2).number = -12.345;
    h.app.store.dataTitle.clear();
    const std::string negative = recordSheet(h.app.store, 2, "06-15-1988");
    EXPECT_EQ(negative.substr(0, 76), "RECORD 2 " + std::string(20, ' ') +
                                          "NUMERIC ENTRY=     -12.35" + std::string(10, ' ') +
                                          "06-15-1988" + crlf);
    EXPECT_NE(negative.find(" \r\n8806.MMM\r\n\r\n \r\n"), std::string::npos);
    EXPECT_EQ(paperLines(negative), 66);
}

TEST(RecordSheet, WrappedLinesStillFillOnePage) {
    struct Case {
        const char* what;
        std::function<void(RecordStore&)> change;
    } cases[] = {
        {"a 60-character title after TEMPLATE.MMM",
         [](RecordStore& s) {
             s.currentFileName = "TEMPLATE.MMM";
             s.dataTitle = std::string(60, 'T');
         }},
        {"a long number pushes the date on",
         [](RecordStore& s) { s.record(2).number = -1.234567890123456e100; }},
        {"both",
         [](RecordStore& s) {
             s.currentFileName = "TEMPLATE.MMM";
             s.dataTitle = std::string(60, 'T');
             s.record(2).number = -1.234567890123456e100;
         }},
        {"a field of 255 characters",
         [](RecordStore& s) { s.record(2).text[4] = std::string(255, 'L'); }},
    };
    for (const auto& c : cases) {
        Harness h;
        loadFiveRecords(h);
        c.change(h.app.store);
        const std::string sheet = recordSheet(h.app.store, 2, "06-15-1988");
        EXPECT_EQ(paperLines(sheet), 66) << c.what;
        EXPECT_EQ(sheet.substr(sheet.size() - 4), "\n\n\r\n") << c.what;
    }
}

TEST(RecordSheet, ALongNumberPushesTheDateToTheNextLine) {
    Harness h;
    loadFiveRecords(h);
    // The number's text with its blanks is 26 characters after 43 others, so the print position is
    // column 70 and the date's column 65 is already behind it.
    h.app.store.record(2).number = -1.234567890123456e100;
    const std::string sheet = recordSheet(h.app.store, 2, "06-15-1988");
    EXPECT_EQ(sheet.substr(0, sheet.find(crlf) + 2),
              "RECORD 2 " + std::string(20, ' ') + "NUMERIC ENTRY= %-1.234567890123456E+100 \r\n");
    EXPECT_EQ(sheet.substr(sheet.find(crlf) + 2, 76), std::string(64, ' ') + "06-15-1988" + crlf);
}

// The printer file cannot be written: the error box, then back where the user
// came from; the store is untouched and nothing is reported as printed.
TEST(PrinterTrouble, ListingShowsTheErrorBoxThenTheMenu) {
    Harness h;
    loadFiveRecords(h);
    // A directory under the printer file's name cannot be opened for writing, so the first write
    // fails, even for root.
    std::filesystem::create_directory(h.dir.path() / printerFileName);
    EXPECT_EQ(h.run(runPrintCurrentFile, "1<Enter>5<Enter> <Enter>"), ScreenId::mainMenu);
    EXPECT_EQ(h.at(12, 12, 57), "** ERROR ** Check disk drive or printer. [ENTER] for menu");
    EXPECT_EQ(h.keys.beeps(), 1);  // the box's beep, no end-of-print beeps
    EXPECT_EQ(h.app.store.recordCount, 5);
    EXPECT_EQ(h.app.store.record(5).text[0], "880605");
}

// A disk that fills up part-way (a file-size limit, in a child process): what
// reached the file is a whole prefix of the listing, and the run is reported
// as failed.
TEST(PrinterTrouble, AFullDiskPartWay) {
    Harness whole;
    loadNumberedRecords(whole, 60);
    whole.run(runPrintCurrentFile, "1<Enter>60<Enter> <wait 1>");
    const std::string full = whole.fileAt(printerFileName);

    Harness h;
    loadNumberedRecords(h, 60);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4000, 4000};
        setrlimit(RLIMIT_FSIZE, &limit);
        const auto next = h.run(runPrintCurrentFile, "1<Enter>60<Enter> <wait 1><Enter>");
        const bool boxShown = h.at(12, 12, 41) == "** ERROR ** Check disk drive or printer. ";
        _exit(next == ScreenId::mainMenu && boxShown && h.keys.beeps() == 1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string printed = h.fileAt(printerFileName);
    EXPECT_EQ(printed.size(), 4000u);
    EXPECT_EQ(full.substr(0, printed.size()), printed);
}

}  // namespace
}  // namespace quendal::test

namespace quendal::test {
namespace {

TEST(PrintListing, FromTheMainMenuRow) {
    Harness h;
    loadFiveRecords(h);
    // The runs above call the print screen directly; this one reaches it through the main menu.
    // The keys up to the first Enter choose the listing, the two 1s give a range of one record and
    // the blank starts the printing.
    h.journey("22222222<Enter>1<Enter>1<Enter> ", ScreenId::mainMenu);
    EXPECT_NE(h.fileAt(printerFileName).find("880601\r\nSITE 1\r\n"), std::string::npos);
    EXPECT_EQ(h.at(10, 43, 16), "NO.  RECORDS: 5 ");  // back at the main menu
}

}  // namespace
}  // namespace quendal::test

namespace quendal::test {
namespace {

TEST(PrinterTrouble, AReadOnlyDirectoryFailsTheRecordSheet) {
    Harness h;
    loadFiveRecords(h);
    h.app.currentRecord = 2;
    // Without write permission on the directory the printer file cannot be created. Root is not
    // held by permission bits, so the check has to run as an unprivileged user.
    std::filesystem::permissions(h.dir.path(), std::filesystem::perms(0555));
    const bool ok = asUnprivilegedUser([&] {
        // The Enter is queued before the call because the error box waits for it inside
        // printRecordSheet.
        h.keys.type("<Enter>");
        const bool printed = printRecordSheet(h.app);
        return !printed && h.at(12, 12, 41) == "** ERROR ** Check disk drive or printer. " &&
               !std::filesystem::exists(h.dir.path() / printerFileName);
    });
    EXPECT_TRUE(ok);
}

}  // namespace
}  // namespace quendal::test
