// A walk across monthly files ends after 9912, even when every month from
// 1001 on and a file 1000 are there: the program's walks and qdl due alike.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "harness.h"
#include "qdl_run.h"
#include "search_fixture.h"

namespace quendal::test {
namespace {

// Every month 1001 to 9912 of MMM, each with one record, and 1000.MMM.
void putEveryMonth(Harness& h) {
    const std::string file = dataFileOf("MONTH", {{{"BLUERIDGE"}, 1}});
    h.putFile("1000.MMM", file);
    for (int year = 10; year <= 99; ++year)
        for (int month = 1; month <= 12; ++month)
            h.putFile(std::to_string(year * 100 + month) + ".MMM", file);
}

// Runs fn in a child that is stopped after `seconds`: a walk that never ends
// fails the test instead of hanging it.
bool endsInTime(const std::function<bool()>& fn, unsigned seconds) {
    const pid_t child = fork();
    if (child == 0) {
        alarm(seconds);
        _exit(fn() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(WalkEnd, ATotalWalkFrom9901EndsAfter9912) {
    Harness h;
    putEveryMonth(h);
    loadIntoStore(h, "9901.MMM");
    EXPECT_TRUE(endsInTime(
        [&] {
            h.journey("<F2>4<Enter>BLU<Enter>", ScreenId::mainMenu);
            // Twelve months of one BLUERIDGE hour each, and no file twice.
            return h.app.store.currentFileName == "9912.MMM" && h.app.search.runningTotal == 12 &&
                   h.at(11, 27, 28) == "Numeric Total is       12.00";
        },
        20));
}

TEST(WalkEnd, QdlDueEndsAfter9912) {
    Harness h;
    const std::string due = dataFileOf("FLAGS", {{{"PUMP"}, 101}});
    h.putFile("1000.FFF", due);
    for (int year = 10; year <= 99; ++year)
        for (int month = 1; month <= 12; ++month)
            h.putFile(std::to_string(year * 100 + month) + ".FFF", due);
    std::string settings =
        "15,1,15,1,15,4,15,1,\"9911\",\"C\"\r\n\"  FLAGS             \",\"FFF\"\r\n";
    for (int d = 1; d < departmentCount; ++d) settings += "\"  ----------------- \",\"*\"\r\n";
    h.putFile("QDLCOLOR.DAT", settings);
    EXPECT_TRUE(endsInTime(
        [&] {
            const qdl::test::QdlRun r =
                qdl::test::qdl({"due", "--date", "2024-12-31", h.dir.path().string()});
            // 9911 and 9912, not 1000 after them.
            return r.status == 0 && r.out.find("9912.FFF") != std::string::npos &&
                   r.out.find("1000.FFF") == std::string::npos;
        },
        20));
}

}  // namespace
}  // namespace quendal::test
