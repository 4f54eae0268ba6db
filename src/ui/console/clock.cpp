/*
 * Formats the date and the time as zero-padded text; the remainders keep each non-negative field
 * within its fixed width.
 */
#include "ui/console/clock.h"

#include <cstdio>

namespace quendal {

std::string LocalTime::dateText() const {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", month % 100, day % 100, year % 10000);
    return buf;
}

std::string LocalTime::timeText() const {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", hour % 100, minute % 100, second % 100);
    return buf;
}

}  // namespace quendal
