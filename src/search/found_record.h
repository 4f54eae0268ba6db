#pragma once
// The record a search stopped at, with the search command bar under it.
#include "state/app.h"

namespace quendal {

enum class FoundRecordExit { resume, leave };

// Shows app.currentRecord and acts on the bar's keys until Space (resume the
// search) or Esc/M or printer trouble (leave for the main menu).
FoundRecordExit showFoundRecord(App& app);

}  // namespace quendal
