#pragma once
// The screen kit every screen draws with: logo screen, prompt boxes, rules,
// flashes, beeps, yes/no questions, waits for Enter and key legends.
#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "ui/color_roles.h"
#include "ui/console/console.h"

namespace quendal {

// CP437 drawing characters.
namespace glyph {
inline constexpr char dTopLeft = char(201), dHoriz = char(205), dTopRight = char(187),
                      dVert = char(186), dBottomLeft = char(200), dBottomRight = char(188),
                      dTeeDown = char(203), dTeeUp = char(202), dTeeRight = char(204),
                      dTeeLeft = char(185), sTopLeft = char(218), sHoriz = char(196),
                      sTopRight = char(191), sVert = char(179), sBottomLeft = char(192),
                      sBottomRight = char(217), block = char(219);
}

// Program-wide constant texts.
extern const std::string doubleRule;     // 79 x code 205
extern const std::string dashRule;       // 79 x "-"
extern const std::string equalsRule;     // 79 x "="
extern const std::string shortDashRule;  // 8 x "-"
extern const std::string tenLineFeeds;   // 10 x code 10
inline constexpr const char* versionText = "2.O";

inline constexpr ColorPair whiteOnBlack{15, 0};  // idle blanks, end from the first menu
inline constexpr ColorPair greyOnBlack{7, 0};    // end from the main menu

// 5 x 5 block-letter glyphs of the banner; each row is five of ' ' or '#'.
const std::array<std::string_view, 5>& bannerLetter(char letter);  // 'Q', 'D' or 'L'
// Draws one banner letter at (row, col) in accent with its bar one column left.
void drawBannerLetter(Console& con, const ColorRoles& roles, char letter, int row, int col);

// Clears, paints the frame and the banner. Leaves `normal` in force.
void drawLogoScreen(Console& con, const ColorRoles& roles);

// Prompt boxes, drawn on a just-cleared screen; they leave `normal` in force and
// the cursor at column 1 of the row below the box.
void drawPromptBox(Console& con, const ColorRoles& roles);       // rows 11-13, cols 10-70
void drawWidePromptBox(Console& con, const ColorRoles& roles);   // rows 11-15, cols 1-79
void drawWideMessageBox(Console& con, const ColorRoles& roles);  // rows 11-13, cols 1-79
void drawSmallPromptBox(Console& con, const ColorRoles& roles);  // rows 11-13, cols 22-59
// The right frame of the prompt box and of the wide boxes.
inline constexpr int promptBoxRight = 70;
inline constexpr int wideBoxRight = 79;

// The ruler over an entry of width characters, at the cursor in the colours
// in force: code 218, width - 2 x 196, 191; then column 1 of the next row.
void drawEntryRuler(Console& con, int width);
// A single-line box in the colours in force, corners at (top, left) and
// (bottom, right).
void drawSingleBox(Screen& s, int top, int left, int bottom, int right);
// Clears in the colours in force, then again in the pair, which stays in force.
void clearScreenIn(Console& con, ColorPair pair);

// A text from a file cut to the room its place on screen has, so that a long
// one cannot run into a frame or onto the next row; the text itself is kept.
std::string fitText(std::string_view text, int room);

// Writes 79 blanks from column 1 of the row in the colours in force.
void clearRow(Console& con, int row);
// The same for rows first to last.
void clearRows(Console& con, int first, int last);

// count full blocks at (row, col), a pause, then blanks over them.
void flashCells(Console& con, int row, int col, int count, double seconds);
// Four beeps 0.8 s apart.
void alarmBeeps(Console& con);

// Writes text at (row, col) in the pair, then returns to `normal`.
void writeIn(Console& con, const ColorRoles& roles, Paint paint, int row, int col,
             std::string_view text);

// A key legend: the whole line in `normal`, then each key name in `accent` at
// its column.
struct LegendKey {
    int col;
    std::string_view name;
};
void drawKeyLegend(Console& con, const ColorRoles& roles, int row, std::string_view line,
                   std::initializer_list<LegendKey> names);
// The same for a line that starts at another column than 1.
void drawKeyLegendAt(Console& con, const ColorRoles& roles, int row, int col, std::string_view line,
                     std::initializer_list<LegendKey> names);

// A legend whose keys stand in brackets, "[O] Overwrite   [ESC] for menu",
// from (row, col): the line in `normal`, then each name between brackets in
// `accent`, the brackets staying in `normal` as drawKeyLegend leaves them.
void drawBracketedLegend(Console& con, const ColorRoles& roles, int row, int col,
                         std::string_view line);

// What Esc does at a yes-or-no question: beeps as any other key, or cancels.
enum class YesNoEsc { beeps, cancels };
// One key, not echoed: Y/y gives true, N/n false; Esc gives nullopt where it
// cancels. Every other key beeps and the wait goes on.
std::optional<bool> waitYesNo(Console& con, YesNoEsc esc);

// A line ended by Enter; what is typed is echoed and ignored. The echo stays on
// the cursor's row and never passes lastCol, so it cannot run over the frame
// of the box it is typed in. The cursor shows during the wait.
void waitForEnter(Console& con, int lastCol = screenCols - 1);

// Ends the run: clears in the colours in force, then in the pair.
void endProgram(Console& con, ColorPair pair);

}  // namespace quendal
