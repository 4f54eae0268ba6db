#pragma once
// The record display and its actions, shared by the scan/edit screen and the
// search's found-record screen. Each action returns to the caller, which owns
// the key wait and writes its own key lines again where the action asks for it.
#include "state/app.h"

namespace quendal {

// Clears the screen in `normal` and draws rows 1 to 20 for app.currentRecord.
// No key lines.
void showRecord(App& app);

// Key E: asks for a field number and takes a new value for it. Returns with
// rows 21 to 23 cleared; the caller then writes its key lines again. With
// app.search.editFromSearch set, Esc in the value entry asks for the field
// number again instead of returning. F1 in the value entry shows the key
// search names panel until a key, draws the record afresh with showRecord
// (rows 21 to 25 blank) and asks for the same field again.
void changeField(App& app);
// Key N: a new numeric value on row 23; the key lines are left as they are.
// F1 in the entry beeps and starts the entry again.
void changeNumeric(App& app);
// Key A: adds the record's value to app.search.runningTotal and marks row 1.
void addToTotal(App& app);
// Key S: shows app.search.runningTotal on row 23 for 2.5 s.
void showSubtotal(App& app);

}  // namespace quendal
