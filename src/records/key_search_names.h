#pragma once
// The "Key Search Names" reminder panel.
#include "app/app.h"

namespace quendal {

// Draws the panel over rows 1 to 9 (the caller clears them first); leaves the
// cursor hidden and `normal` in force. It does not read the record store.
void drawKeySearchNames(App& app);

}  // namespace quendal
