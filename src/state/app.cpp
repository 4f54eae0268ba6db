/*
 * Reduces a local time to one number from its date alone.
 */
#include "state/app.h"

#include "store/due.h"

namespace quendal {

int todayNumberOf(const LocalTime& t) {
    return dateNumber(t.year, t.month, t.day);
}

}  // namespace quendal
