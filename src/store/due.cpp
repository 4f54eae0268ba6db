/*
 * Turns flag numbers into calendar days, then steps and orders them; nextDay counts on a day that
 * dayExists would accept.
 */
#include "store/due.h"

#include <cmath>

namespace quendal {

namespace {

bool leapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysIn(int y, int m) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return days[m - 1] + (m == 2 && leapYear(y) ? 1 : 0);
}

}  // namespace

bool dayExists(int y, int m, int d) {
    // The month is tested before daysIn, which would index outside its table for month 0 or 13.
    return m >= 1 && m <= 12 && d >= 1 && d <= daysIn(y, m);
}

std::optional<Day> flagDay(double flag) {
    // Negated so that NaN fails too; the range is settled before the cast to int, undefined for a
    // double too large.
    if (!(flag >= 1 && flag < 1e6) || flag != std::floor(flag)) return std::nullopt;
    const int n = int(flag);
    const int yy = n / 10000, m = n / 100 % 100, d = n % 100;
    const Day day{yy < 50 ? 2000 + yy : 1900 + yy, m, d};
    if (!dayExists(day.year, day.month, day.day)) return std::nullopt;
    return day;
}

Day nextDay(const Day& day) {
    if (day.day < daysIn(day.year, day.month)) return {day.year, day.month, day.day + 1};
    if (day.month < 12) return {day.year, day.month + 1, 1};
    return {day.year + 1, 1, 1};
}

bool before(const Day& a, const Day& b) {
    if (a.year != b.year) return a.year < b.year;
    if (a.month != b.month) return a.month < b.month;
    return a.day < b.day;
}

}  // namespace quendal
