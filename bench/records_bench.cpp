// In-process figures of the record screens and printing, beside their goals:
// the terminal bytes and key-to-bytes time of one move to the next record on
// the scan/edit screen (xterm codes, the program's own frame writer), and the
// time and write calls of printing all 120 records of a full file.
//
//   build/quendal_records_bench [REPEATS]
//
// It never fails because something is slow.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "print/print_records.h"
#include "records/scan_edit.h"
#include "state/app.h"
#include "ui/console/frame_writer.h"
#include "ui/console/headless.h"

namespace {

using namespace quendal;
using Clock = std::chrono::steady_clock;

// Sorts its own copy, so the caller's samples keep their order. With an even count it takes the
// upper of the two middle values: four samples give the third smallest. An empty vector gives 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The benchmark's full maintenance log, as bench/run.sh writes BIG.MMM.
void fillBigLog(RecordStore& s) {
    s.currentFileName = "BIG.MMM";
    s.dataTitle = "BENCHMARK LOG - MAINT SHOP";
    s.dateLine = "JUNE 1988";
    s.fieldNames = {"DATE", "SITE", "EQUIPMENT", "WORK DONE", "PARTS", "TECHNICIAN", "HOURS"};
    s.recordCount = maxRecords;
    for (int i = 1; i <= maxRecords; ++i) {
        char date[16];
        // The remainder keeps the day within 01 to 28: record 1 is dated 880602, record 28 wraps
        // to 880601.
        std::snprintf(date, sizeof date, "8806%02d", i % 28 + 1);
        const std::string n = std::to_string(i);
        // Six texts stand against seven field names; the seventh, HOURS, is filled through number
        // below.
        s.record(i).text = {date,
                            "BLUERIDGE SITE " + n,
                            "PUMP STATION " + n,
                            "REPLACED SEAL AND CHECKED PRESSURE ON LINE " + n,
                            "GASKET KIT " + n,
                            "J. SMITH"};
        s.record(i).number = i + 0.5;
    }
}

// Hands out "F" keys and notes, for each, the bytes and time until the screen
// it brings has been turned into terminal bytes.
struct MovePresenter : HeadlessPresenter {
    FrameWriter writer{xtermCodes()};
    // The screen presented before this one, kept to count the cells that differ.
    Screen last;
    bool keyOut = false;
    int keysLeft = 0;
    Clock::time_point sent;
    std::vector<double> bytes, changedCellBytes, micros;
    std::array<std::string, 256> glyphs = utf8Glyphs();

    // Every screen goes through the writer and into last, measured or not, so both stay in step
    // with what was shown. Only the first screen after a key is recorded: keyOut is cleared there,
    // and further screens before the next key add no sample.
    void present(const Screen& s) override {
        const std::string out = writer.update(s);
        if (keyOut) {
            // The clock is read before the cell count below, so that loop is not part of the
            // measured time.
            micros.push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
            bytes.push_back(double(out.size()));
            // Counts only the encoded glyphs of cells that differ, without cursor moves or colour
            // codes. A changed cell whose glyph takes three bytes adds 3.
            double cells = 0;
            for (int r = 1; r <= screenRows; ++r)
                for (int c = 1; c <= screenCols; ++c)
                    if (!(s.cell(r, c) == last.cell(r, c)))
                        cells += double(glyphs[s.cell(r, c).ch].size());
            changedCellBytes.push_back(cells);
            keyOut = false;
        }
        last = s;
    }
    std::optional<Key> readKey(int) override {
        // Starting from 1000, the first 1000 calls return a key and the next one throws, which is
        // how the scan screen is made to end.
        if (keysLeft-- <= 0) throw InputClosed{};
        keyOut = true;
        // Taken last, so the time runs from handing over the key.
        sent = Clock::now();
        return Key::ch('F');
    }
};

void benchRecordMoves(const std::filesystem::path& dir) {
    MovePresenter presenter;
    Console con(presenter);
    App app(con, dir);
    fillBigLog(app.store);
    presenter.keysLeft = 1000;
    app.currentRecord = 1;
    try {
        // The samples stay in the presenter, which outlives the exception, so they can be reported
        // after the catch.
        runScanCurrentRecord(app);
    } catch (const InputClosed&) {
    }
    std::printf(
        "  %-36s median %.0f B, max %.0f (changed cells: median %.0f B)   goal: <= the bytes of "
        "the cells that change\n",
        "scan_next_record (bytes)", median(presenter.bytes),
        *std::max_element(presenter.bytes.begin(), presenter.bytes.end()),
        median(presenter.changedCellBytes));
    std::printf("  %-36s median %.3f ms, max %.3f (n=%zu)   goal: <= 0.3 ms median\n",
                "scan_next_record (key to bytes)", median(presenter.micros) / 1000,
                *std::max_element(presenter.micros.begin(), presenter.micros.end()) / 1000,
                presenter.micros.size());
}

void benchPrintAll(const std::filesystem::path& dir, int repeats) {
    std::vector<double> ms;
    long writes = 0;
    std::size_t bytes = 0, lines = 0;
    for (int i = 0; i < repeats; ++i) {
        HeadlessPresenter keys;
        Console con(keys);
        App app(con, dir);
        fillBigLog(app.store);
        // Printouts are appended, so a file left by the round before would inflate the byte and
        // line counts read back below.
        std::filesystem::remove(dir / printerFileName);
        // The key that starts the listing, then no key until it ends.
        keys.type("1<Enter>120<Enter> <wait 10>");
        // Filling the log and queueing the keys come before the clock starts; reading the file
        // back comes after it stops.
        const auto start = Clock::now();
        runPrintCurrentFile(app);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        // Overwritten each round: the writes, bytes and lines reported are those of the last one,
        // while the times cover all rounds.
        writes = app.printer.writeCalls();
        const std::string printed = [&] {
            // If the file cannot be opened, the result is an empty string and both counts are 0.
            std::FILE* f = std::fopen((dir / printerFileName).c_str(), "rb");
            std::string s;
            char buf[65536];
            for (std::size_t n; f && (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
            if (f) std::fclose(f);
            return s;
        }();
        bytes = printed.size();
        lines = std::size_t(std::count(printed.begin(), printed.end(), '\n'));
    }
    std::printf("  %-36s median %.3f ms, max %.3f (n=%d)   goal: < 5 ms\n", "print_all_120_records",
                median(ms), *std::max_element(ms.begin(), ms.end()), repeats);
    std::printf("  %-36s %ld write calls for %zu lines, %zu B   goal: <= 1 write per line\n",
                "print_all_120_records (writes)", writes, lines, bytes);
}

}  // namespace

int main(int argc, char** argv) {
    // At least one round, since the maximum of the times needs a sample. Text that is no number
    // reads as 0 and so becomes 1.
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    // The process id keeps runs at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("quendal-records-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::printf("== records (in process)\n");
    benchRecordMoves(dir);
    benchPrintAll(dir, repeats);
    std::filesystem::remove_all(dir);
    return 0;
}
