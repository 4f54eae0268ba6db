/*
 * Draws the twenty department slots through the shared screen fixture and reads text and colours
 * back by row and column, both counted from 1. The fixture is built anew for each test and fills
 * every slot first, so a test changes just the slot it is about.
 */
#include "files/department_list.h"

#include "screen_fixture.h"
#include "ui/kit.h"

namespace quendal::test {
namespace {

struct DepartmentListTest : ScreenFixture {
    Config config;

    DepartmentListTest() {
        config.colors = roles;
        // Filler goes into every slot first; indexes 2 and 19 then become slots C and T, as the
        // letters count from A at 0.
        for (auto& d : config.departments) d = {"  ----------------- ", "*"};
        config.departments[2] = {"  MAINT SHOP        ", "MMM"};
        config.departments[19] = {"  PURCHASING       ", "PPP"};
    }
};

TEST_F(DepartmentListTest, ShowsTwentySlotsInTwoColumns) {
    scr().setColor(7, 0);
    drawDepartmentList(con, config);
    EXPECT_EQ(at(1, 20, 40), "DEPARTMENT NAMES AND FILENAME EXTENSIONS");
    EXPECT_EQ(colorAt(1, 20), roles.normal);
    for (int row : {2, 13}) {
        EXPECT_EQ(at(row, 1, 80), doubleRule + " ");
        EXPECT_EQ(colorAt(row, 1), roles.frame);
        EXPECT_EQ(colorAt(row, 80), roles.normal);
    }
    // Slot C on row 5: the name keeps its leading blanks.
    EXPECT_EQ(at(5, 1, 5), "C)   ");
    EXPECT_EQ(at(5, 6, 10), "MAINT SHOP");
    EXPECT_EQ(at(5, 28, 7), "EXT=MMM");
    EXPECT_EQ(colorAt(5, 6), roles.accent);
    // An empty slot and the last slot, T, on the right of row 12.
    EXPECT_EQ(at(3, 1, 23), "A)   ----------------- ");
    EXPECT_EQ(at(3, 28, 5), "EXT=*");
    EXPECT_EQ(at(3, 40, 3), "K) ");
    EXPECT_EQ(at(12, 40, 15), "T)   PURCHASING");
    EXPECT_EQ(at(12, 65, 7), "EXT=PPP");
    EXPECT_EQ(at(14, 1, 80), std::string(80, ' '));
    EXPECT_EQ(scr().color(), roles.normal);
}

TEST_F(DepartmentListTest, AnOverlongNameStaysOnItsRow) {
    // Index 10 is slot K. Its name starts at column 43 and EXT= at 65, so 65 - 43 = 22 of the 60
    // letters fit.
    config.departments[10].name = std::string(60, 'N');
    drawDepartmentList(con, config);
    EXPECT_EQ(at(3, 43, 22), std::string(22, 'N'));
    EXPECT_EQ(at(3, 65, 4), "EXT=");
    EXPECT_EQ(at(4, 1, 3), "B) ");
    EXPECT_EQ(at(3, 80, 1), " ");
}

}  // namespace
}  // namespace quendal::test
