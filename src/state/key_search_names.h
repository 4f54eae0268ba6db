#pragma once
// The "Key Search Names" reminder panel.
#include "state/app.h"

namespace quendal {

// Draws the panel over rows 1 to 9 (the caller clears them first); leaves the
// cursor hidden and `normal` in force. It does not read the record store.
void drawKeySearchNames(App& app);

// Rows 1 to 9 cleared (80 blanks each), the panel, then one key of any kind;
// the caller draws its screen again.
void showKeySearchNames(App& app);

}  // namespace quendal
