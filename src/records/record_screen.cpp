#include "records/record_screen.h"

namespace quendal {

// Not built yet.
void showRecord(App& app) { app.scr().clear(); }
void changeField(App&) {}
void changeNumeric(App&) {}
void addToTotal(App&) {}
void showSubtotal(App&) {}

}  // namespace quendal
