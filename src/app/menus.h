#pragma once
// The two menus and the ways of leaving the file or the program.
#include "state/app.h"
#include "state/screen_id.h"

namespace quendal {

ScreenId runTitle(App& app);
// Whether the first menu draws the logo screen before its box, or puts the
// box over the screen as it is (coming back from the department menu).
enum class LogoScreen { draw, asShown };
ScreenId runFirstMenu(App& app, LogoScreen logo);
ScreenId runCreateNewFile(App& app);
ScreenId runMainMenu(App& app);

// The menu Quit was chosen from: the last screen's colours are that menu's.
enum class QuitFrom { firstMenu, mainMenu };
ScreenId runQuit(App& app, QuitFrom from);
ScreenId runStartNewFile(App& app);
ScreenId runReturnToFirstMenuQuestion(App& app);
// Empties the store and every function's leftover state, then the first menu
// (ScreenId::clearToFirstMenu, for a screen outside app/).
ScreenId returnToFirstMenu(App& app);

}  // namespace quendal
