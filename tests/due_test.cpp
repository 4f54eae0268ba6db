// The due-date rules that the due search, Print All Maint.Flags and qdl's due
// and calendar share.
#include "store/due.h"

#include <gtest/gtest.h>

#include <optional>

namespace quendal::test {
namespace {

bool sameDay(const Day& a, const Day& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

// YYMMDD as a day: below 50 is 20YY, from 50 on 19YY; a number that names
// no day, or is no whole number, is none.
TEST(DueRules, AFlagNumberIsADayWhereItNamesOne) {
    struct Case {
        double flag;
        std::optional<Day> day;
    } cases[] = {
        {250110, Day{2025, 1, 10}},  {491231, Day{2049, 12, 31}}, {500101, Day{1950, 1, 1}},
        {991231, Day{1999, 12, 31}}, {101, Day{2000, 1, 1}},      {229, Day{2000, 2, 29}},
        {240229, Day{2024, 2, 29}},  {960229, Day{1996, 2, 29}},  {230229, std::nullopt},
        {500229, std::nullopt},      {241301, std::nullopt},      {240431, std::nullopt},
        {240100, std::nullopt},      {999999, std::nullopt},      {0, std::nullopt},
        {-240101, std::nullopt},     {240101.5, std::nullopt},    {1000101, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flag);
        const std::optional<Day> day = flagDay(c.flag);
        ASSERT_EQ(day.has_value(), c.day.has_value());
        if (day) {
            EXPECT_TRUE(sameDay(*day, *c.day));
        }
    }
}

// A flag set to a day's number reads back as that day, over the whole
// hundred years the two digits stand for, and is due from that day on.
TEST(DueRules, ADaysNumberReadsBackAsTheDayAndIsDueFromIt) {
    for (int year = 1950; year <= 2049; ++year)
        for (const Day& day : {Day{year, 1, 1}, Day{year, 2, 28}, Day{year, 12, 31}}) {
            SCOPED_TRACE(testing::Message() << year);
            const int number = dateNumber(day);
            const std::optional<Day> back = flagDay(number);
            ASSERT_TRUE(back);
            EXPECT_TRUE(sameDay(*back, day));
            EXPECT_TRUE(isDue(number, number));
            EXPECT_FALSE(isDue(number + 1, number));
            EXPECT_TRUE(isPrintedByPrintAll(number));
        }
    EXPECT_EQ(dateNumber(Day{1989, 2, 5}), 890205);
    EXPECT_EQ(dateNumber(Day{2000, 1, 1}), 101);
}

TEST(DueRules, TheNextDayCrossesMonthsYearsAndLeapDays) {
    struct Case {
        Day day, next;
    } cases[] = {
        {{2024, 2, 28}, {2024, 2, 29}}, {{2023, 2, 28}, {2023, 3, 1}},
        {{1900, 2, 28}, {1900, 3, 1}},  {{2000, 2, 28}, {2000, 2, 29}},
        {{2024, 4, 30}, {2024, 5, 1}},  {{2024, 12, 31}, {2025, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << dateNumber(c.day));
        EXPECT_TRUE(sameDay(nextDay(c.day), c.next));
        EXPECT_TRUE(before(c.day, c.next));
        EXPECT_FALSE(before(c.next, c.day));
        EXPECT_FALSE(before(c.day, c.day));
    }
}

}  // namespace
}  // namespace quendal::test
