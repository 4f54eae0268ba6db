#pragma once
// The time of day and the date, from whichever clock the presenter runs on.
#include <string>

namespace quendal {

struct LocalTime {
    int year = 2000, month = 1, day = 1;  // four-digit year
    int hour = 0, minute = 0, second = 0, millisecond = 0;

    int secondsOfDay() const { return hour * 3600 + minute * 60 + second; }
    std::string dateText() const;  // MM-DD-YYYY
    std::string timeText() const;  // HH:MM:SS
};

}  // namespace quendal
