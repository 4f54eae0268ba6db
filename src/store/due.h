#pragma once
// Which maintenance flags are due: a flag record's numeric field holds its
// due date as the number YYMMDD. The due search, Print All Maint.Flags, and
// qdl due and calendar all go by these rules.
#include <optional>

namespace quendal {

inline constexpr double printAllLimit = 991231;

// A day of the Gregorian calendar; year in full.
struct Day {
    int year = 0, month = 0, day = 0;
};

// A date as the YYMMDD number flags are compared with: 5 February 1989 is
// 890205, 1 January 2000 is 101.
constexpr int dateNumber(int year, int month, int day) {
    return (year % 100) * 10000 + month * 100 + day;
}
constexpr int dateNumber(const Day& day) {
    return dateNumber(day.year, day.month, day.day);
}

// Due once the date has come: 0 < flag <= today. An empty flag (0) never is.
// The numbers are compared as they stand, so that a flag of 991231 is not
// due in 2024 (240101 and on).
inline bool isDue(double flag, int todayNumber) {
    return flag > 0 && flag <= todayNumber;
}
// The print-all report takes every flag up to 991231, 0 and negatives too.
inline bool isPrintedByPrintAll(double flag) {
    return flag <= printAllLimit;
}

bool dayExists(int year, int month, int day);
// The flag's YYMMDD as a day, years below 50 taken as 20YY and the rest as
// 19YY; none when the number is no such day (a fraction, 0, 241301, 230229).
std::optional<Day> flagDay(double flag);

Day nextDay(const Day& day);
// Whether a comes before b.
bool before(const Day& a, const Day& b);

}  // namespace quendal
