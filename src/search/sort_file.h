#pragma once
// Sort File: the records ordered by one text field.
#include <string_view>

#include "state/app.h"
#include "state/screen_id.h"

namespace quendal {

// Keys compare by unsigned character code from the left; a key that begins
// another sorts first, so the empty key sorts before every other.
bool keyLess(std::string_view a, std::string_view b);
// Records 1 to recordCount in ascending order of text field 1-6, whole records
// moving; equal keys keep their order.
void sortRecords(RecordStore& store, int field);

ScreenId runSortFile(App& app);

}  // namespace quendal
