#pragma once
// Which maintenance flags are due: the numeric field holds a due date YYMMDD.

namespace quendal {

inline constexpr double printAllLimit = 991231;

// A date as the YYMMDD number flags are compared with: 5 February 1989 is
// 890205, 1 January 2000 is 101.
constexpr int dateNumber(int year, int month, int day) {
    return (year % 100) * 10000 + month * 100 + day;
}

// Due once the date has come: 0 < flag <= today. An empty flag (0) never is.
inline bool isDue(double flag, int todayNumber) { return flag > 0 && flag <= todayNumber; }
// The print-all report takes every flag up to 991231, 0 and negatives too.
inline bool isPrintedByPrintAll(double flag) { return flag <= printAllLimit; }

}  // namespace quendal
