// The department screen of the setup menu.
#include "setup/departments.h"

#include "harness.h"

namespace quendal::test {
namespace {

const ColorRoles roles = testColors();
// What a cleared slot holds. Tests compare it to the last blank.
const Department emptySlot{"  ----------------- ", "*"};

// The department screen, reached from the setup menu.
void toDepartments(Harness& h, std::string_view keys) {
    // P and F5 lead from the main menu to this screen and the given keys follow in the same run,
    // so an empty string stops at the letter prompt.
    h.journey("P<F5>" + std::string(keys), ScreenId::mainMenu);
}

bool same(const Department& a, const Department& b) {
    return a.name == b.name && a.extension == b.extension;
}

TEST(DepartmentName, IsTwoBlanksTheNameAndBlanksUpToTwenty) {
    EXPECT_EQ(departmentName("MAINT SHOP"), "  MAINT SHOP        ");
    // Seventeen letters give 2 + 17 + 1 = 20, so even the longest entry keeps a blank at its end.
    EXPECT_EQ(departmentName("ABCDEFGHIJKLMNOPQ"), "  ABCDEFGHIJKLMNOPQ ");
    EXPECT_EQ(departmentName("X"), "  X" + std::string(17, ' '));
}

TEST(Departments, ShowsTheListAndTheLetterPrompt) {
    Harness h;
    toDepartments(h, "");
    EXPECT_TRUE(h.shows(1, 20, "DEPARTMENT NAMES AND FILENAME EXTENSIONS", roles.normal));
    EXPECT_EQ(h.at(3, 1, 23), "A)   MAINT SHOP        ");
    EXPECT_TRUE(h.shows(14, 1, "Press [", roles.normal));
    EXPECT_TRUE(h.shows(14, 8, "A-T", roles.accent));
    EXPECT_TRUE(h.shows(14, 11, "] or [", roles.normal));
    EXPECT_TRUE(h.shows(14, 17, "ESC", roles.accent));
    EXPECT_TRUE(h.shows(14, 20, "] Return to Color Menu", roles.normal));
    EXPECT_EQ(h.at(14, 42, 38), std::string(38, ' '));
}

TEST(Departments, NameAndExtensionAreStoredInTheirForms) {
    Harness h;
    toDepartments(h, "cmaint shop<Enter>tx<Enter>");
    // The letter c picks index 2, and what was typed in lower case is stored in upper case.
    EXPECT_TRUE(same(h.app.config.departments[2], {"  MAINT SHOP        ", "TX"}));
    // Drawn again at once: row 5, left column.
    EXPECT_EQ(h.at(5, 1, 35), "C)   MAINT SHOP            EXT=TX  ");
    EXPECT_EQ(h.at(14, 1, 9), "Press [A-");

    // A lower-case letter picks its slot; one or two characters make an extension.
    Harness b;
    toDepartments(b, "bX<Enter>Q<Enter>");
    EXPECT_TRUE(same(b.app.config.departments[1], {"  X" + std::string(17, ' '), "Q"}));
}

TEST(Departments, EntriesStopAtTheirLimitsWithABeep) {
    Harness h;
    // R is the eighteenth letter of the name and Z the fourth of the extension. Each is one too
    // many and is dropped with a beep, which makes two.
    toDepartments(h, "dABCDEFGHIJKLMNOPQR<wait 0.1><Enter>WXYZ<wait 0.1><Enter>");
    EXPECT_TRUE(same(h.app.config.departments[3], {"  ABCDEFGHIJKLMNOPQ ", "WXY"}));
    EXPECT_EQ(h.keys.beeps(), 2);
}

TEST(Departments, PromptsStandOnRow14) {
    Harness name;
    toDepartments(name, "c");
    EXPECT_TRUE(name.shows(14, 1, "Enter New Department: (                   )", roles.normal));
    // The text up to the bracket takes 23 columns, so the cursor waits in the first place of the
    // entry.
    EXPECT_EQ(name.scr().col(), 24);
    EXPECT_TRUE(name.scr().cursorVisible());

    Harness ext;
    toDepartments(ext, "cAB<Enter>");
    EXPECT_TRUE(ext.shows(14, 1, "Enter 3 Character Extension: (    )", roles.normal));
    // The name prompt before it was 43 columns long and this one is 35, so the rest of the row has
    // to be wiped or the old end would show.
    EXPECT_EQ(ext.at(14, 36, 44), std::string(44, ' '));
    EXPECT_EQ(ext.scr().col(), 31);
}

TEST(Departments, AnEmptyNameOrExtensionEmptiesTheSlot) {
    // An empty name asks for no extension.
    Harness h;
    toDepartments(h, "a<Enter>");
    EXPECT_TRUE(same(h.app.config.departments[0], emptySlot));
    EXPECT_EQ(h.at(14, 1, 9), "Press [A-");
    EXPECT_EQ(h.at(3, 1, 35), "A)   -----------------     EXT=*   ");

    Harness ext;
    // The name is already stored when the extension is asked for, so an empty extension has to
    // clear the name as well.
    toDepartments(ext, "aNEW NAME<Enter><Enter>");
    EXPECT_TRUE(same(ext.app.config.departments[0], emptySlot));
}

TEST(Departments, EscGoesBackOneStep) {
    // Esc at the extension: the name prompt; Esc there: the letter prompt. The
    // slot keeps its new name and its old extension, and the list shows it.
    Harness h;
    toDepartments(h, "aNEW<Enter><Esc>");
    EXPECT_EQ(h.at(14, 1, 23), "Enter New Department: (");
    Harness back;
    toDepartments(back, "aNEW<Enter><Esc><Esc>");
    EXPECT_TRUE(same(back.app.config.departments[0], {departmentName("NEW"), "MMM"}));
    EXPECT_EQ(back.at(3, 1, 35), "A)   NEW                   EXT=MMM ");
    EXPECT_EQ(back.at(14, 1, 9), "Press [A-");

    // Esc at the name changes nothing.
    Harness none;
    toDepartments(none, "bOTHER<Esc>");
    EXPECT_TRUE(same(none.app.config.departments[1], {"  PURCHASING        ", "PPP"}));

    // Esc at the letter: the setup menu, the change in memory only.
    Harness setup;
    toDepartments(setup, "aNEW<Enter>N<Enter><Esc>");
    EXPECT_EQ(setup.at(1, 1, 16), "[F1] White/Black");
    EXPECT_FALSE(std::filesystem::exists(setup.dir.path() / configFileName));
    EXPECT_TRUE(same(setup.app.config.departments[0], {departmentName("NEW"), "N"}));
}

TEST(Departments, OtherKeysAtTheLetterBeepAndAskAgain) {
    Harness h;
    // Six keys, six beeps: u is the first letter past T, and a digit, Enter, a space, F1 and an
    // arrow pick no slot either.
    toDepartments(h, "u1<Enter><Space><F1><Down>");
    EXPECT_EQ(h.keys.beeps(), 6);
    EXPECT_EQ(h.at(14, 1, 9), "Press [A-");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(h.app.config.departments[i].extension, std::string(i == 0   ? "MMM"
                                                                     : i == 1 ? "PPP"
                                                                              : "FFF"));
}

TEST(Departments, F1AtAnEntryAsksItAgain) {
    Harness h;
    // F1 drops the letters typed so far, beeps once and shows the name prompt empty again; the
    // slot is not touched.
    toDepartments(h, "aXY<F1>");
    EXPECT_EQ(h.keys.beeps(), 1);
    EXPECT_EQ(h.at(14, 1, 43), "Enter New Department: (                   )");
    EXPECT_TRUE(same(h.app.config.departments[0], {"  MAINT SHOP        ", "MMM"}));
}

TEST(Departments, ANewListShowsInTheNextDepartmentMenu) {
    Harness h;
    // The first Esc leaves the letter prompt for the setup menu and the second leaves that menu.
    // The department menu opened later in the same run has to show the changed slot, with its name
    // in the full twenty columns.
    h.journey("P<F5>bRADIO<Enter>RAD<Enter><Esc><Esc>C<Up><Enter>YL", ScreenId::mainMenu);
    EXPECT_EQ(h.at(5, 52, 20), "  RADIO             ");
}

}  // namespace
}  // namespace quendal::test
