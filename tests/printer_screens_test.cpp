// What the user sees around printer work: a notice drawn before the printer
// is written is on the terminal before the write starts, and printer trouble
// is reported in a box that holds its message.
#include <filesystem>
#include <functional>
#include <vector>

#include "files/file_dialogs.h"
#include "print/print_records.h"
#include "records/scan_edit.h"
#include "records_fixture.h"
#include "search_fixture.h"
#include "ui/number_format.h"

namespace quendal::test {
namespace {

// A presenter that keeps every frame it puts on the terminal, with the
// length the printer file had at that moment.
struct FrameLog : HeadlessPresenter {
    struct Frame {
        std::string row12, row21, row25;
        std::uintmax_t printed;
    };
    std::filesystem::path printerFile;
    std::vector<Frame> frames;

    void present(const Screen& s) override {
        HeadlessPresenter::present(s);
        std::error_code ec;
        const auto size = std::filesystem::file_size(printerFile, ec);
        frames.push_back({s.rowText(12), s.rowText(21), s.rowText(25), ec ? 0 : size});
    }
};

struct Watched {
    FrameLog keys;
    Console con{keys};
    TempDir dir;
    App app{con, dir.path()};

    Watched() {
        keys.printerFile = dir.path() / printerFileName;
        keys.setTime(LocalTime{1989, 2, 5, 8, 0, 0, 0});
        app.config.colors = testColors();
        app.todayNumber = 890205;
    }
    std::string printed() { return readFile(keys.printerFile); }
    void fill(int count) {
        RecordStore& s = app.store;
        s.currentFileName = "1001.FFF";
        s.currentExtension = "FFF";
        s.currentDrive = "C:";
        s.fieldNames = {"A", "B", "C", "D", "E", "F", "N"};
        s.recordCount = count;
        for (int i = 1; i <= count; ++i) {
            s.record(i).text = {"REC " + std::to_string(i), "", "", "", "", ""};
            s.record(i).number = 890101;
        }
    }
    void journey(std::string_view script, ScreenId from) {
        keys.type(script);
        runScreens(app, from);
    }
};

// The frames showing the text at (row 12, col), and what was printed then.
std::vector<std::string> printedWhileShown(Watched& w, int col, const std::string& text) {
    std::vector<std::string> found;
    const std::string all = w.printed();
    for (const auto& f : w.keys.frames)
        if (f.row12.compare(std::size_t(col - 1), text.size(), text) == 0)
            found.push_back(all.substr(0, f.printed));
    return found;
}

TEST(PrinterNotices, TheListingShowsEachRecordNumberBeforeItsRecordIsPrinted) {
    Watched w;
    w.fill(8);  // a page and two records
    w.keys.type("1<Enter>8<Enter> <wait 1>");
    runPrintCurrentFile(w.app);
    for (int r = 1; r <= 8; ++r) {
        const auto shown = printedWhileShown(w, 31, "Printing Record #" + plainNumber(r));
        ASSERT_FALSE(shown.empty()) << r;
        // The first frame that shows r: record r is not on paper yet, the one
        // before it is.
        const std::string& before = shown.front();
        EXPECT_EQ(before.find("REC " + std::to_string(r) + "\r\n"), std::string::npos) << r;
        if (r > 1) {
            EXPECT_NE(before.find("REC " + std::to_string(r - 1) + "\r\n"), std::string::npos) << r;
        }
    }
    // The printer question is gone from the terminal before record 1 is written.
    for (const auto& f : w.keys.frames)
        if (f.row25.find("Ready printer") != std::string::npos) {
            EXPECT_EQ(f.printed, 0u);
        }
    EXPECT_NE(w.keys.frames.back().row25.find("Press Any Key To Stop"), std::string::npos);
}

TEST(PrinterNotices, TheDueReportShowsItsNoticeBeforeTheFirstPage) {
    Watched w;
    w.fill(3);
    w.journey("88<Enter>x<wait 100>", ScreenId::mainMenu);  // Print All Maint.Flags
    const auto shown = printedWhileShown(w, 24, "Printing Maintenance Due Report...");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), "");
    for (const auto& f : w.keys.frames)
        if (f.row12.find("Printing Maintenance") != std::string::npos) {
            EXPECT_NE(f.row25.find("Press any key to stop"), std::string::npos);
        }
    EXPECT_NE(w.printed().find("REC 3 "), std::string::npos);
}

TEST(PrinterNotices, TheRecordSheetClearsTheKeyLinesBeforeItPrints) {
    Watched w;
    w.fill(3);
    w.keys.type("P");
    try {
        runScanCurrentRecord(w.app);
    } catch (const InputClosed&) {
    }
    const std::string blank(80, ' ');
    bool shownBlank = false;
    for (const auto& f : w.keys.frames)
        if (f.row21 == blank && f.row25 == blank && f.printed == 0) shownBlank = true;
    EXPECT_TRUE(shownBlank);
    EXPECT_FALSE(w.printed().empty());
}

// Printer trouble in each place it is reported: the text from column 12 in
// a box that holds it. "[ENTER] to continue" runs to column 71, so it gets the
// wide message box; "[ENTER] for menu", as after a failed save, keeps the
// prompt box.
TEST(PrinterTrouble, TheErrorBoxHoldsItsMessage) {
    const std::string error = "** ERROR ** Check disk drive or printer. ";
    struct Case {
        const char* what;
        std::function<void(Harness&)> run;
        std::string prompt;
        int left, right;
        std::string reason = {};  // on row 14 of the wide prompt box, where there is one
    } cases[] = {
        {"P on the scan/edit screen",
         [](Harness& h) {
             loadFiveRecords(h);
             h.run(runScanCurrentRecord, "P");
         },
         "[ENTER] to continue", 1, 79, "Is a directory"},
        {"P at a found record",
         [](Harness& h) {
             h.putFile("8801.MMM", dataFileOf("JANUARY", {{{"880105", "BLUERIDGE"}, 1.5}}));
             loadIntoStore(h, "8801.MMM");
             h.journey("<F2>1BLU<Enter>p", ScreenId::mainMenu);
         },
         "[ENTER] to continue", 1, 79, "Is a directory"},
        {"the due report's last feed",
         [](Harness& h) {
             h.app.todayNumber = 890205;
             h.putFile("1001.FFF", dataFileOf("NONE DUE", {{{"X"}, 0}}));
             h.journey("M22<Enter>C6x");
         },
         "[ENTER] to continue", 1, 79, "Is a directory"},
        {"the listing",
         [](Harness& h) {
             loadFiveRecords(h);
             h.run(runPrintCurrentFile, "1<Enter>5<Enter> ");
         },
         "[ENTER] for menu", 1, 79, "Is a directory"},
        {"a save",
         [](Harness& h) {
             loadFiveRecords(h);
             std::filesystem::create_directory(h.dir.path() / "8806.MMM");
             h.run(runAskSaveName, "yc<Enter>");
         },
         "[ENTER] for menu", 1, 79, "Is a directory"},
    };
    const ColorPair frame = testColors().frame;
    for (const auto& c : cases) {
        Harness h;
        std::filesystem::create_directory(h.dir.path() / printerFileName);
        c.run(h);
        EXPECT_EQ(h.at(12, 12, int(error.size() + c.prompt.size())), error + c.prompt) << c.what;
        EXPECT_EQ(h.at(11, c.left, 1), "\xC9") << c.what;
        EXPECT_EQ(h.at(11, c.right, 1), "\xBB") << c.what;
        // A failure with a reason grows the box to row 15 and tells it on 14.
        const int bottom = c.reason.empty() ? 13 : 15;
        EXPECT_EQ(h.at(bottom, c.right, 1), "\xBC") << c.what;
        if (!c.reason.empty()) {
            const int col = centredInWideBox(c.reason);
            EXPECT_EQ(h.at(14, col, int(c.reason.size())), c.reason) << c.what;
        }
        for (int col : {c.left, c.right}) {
            EXPECT_EQ(h.at(12, col, 1), "\xBA") << c.what << " " << col;
            EXPECT_TRUE(h.colorAt(12, col) == frame) << c.what << " " << col;
        }
        if (c.left > 1) {
            EXPECT_EQ(h.at(11, 1, c.left - 1), std::string(std::size_t(c.left - 1), ' ')) << c.what;
        }
        EXPECT_EQ(h.keys.beeps(), 1) << c.what;
    }
}

}  // namespace
}  // namespace quendal::test
