#include "store/merge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace quendal {
namespace {

// A record written as its seven values, "a|b|c|d|e|f|1.5".
Record rec(std::string_view spec) {
    Record r;
    for (int f = 0; f <= textFields; ++f) {
        const std::size_t bar = spec.find('|');
        const std::string_view v = spec.substr(0, bar);
        if (f < textFields)
            r.text[f] = std::string(v);
        else if (!v.empty())
            r.number = v == "nan" ? std::nan("") : std::stod(std::string(v));
        spec = bar == std::string_view::npos ? std::string_view() : spec.substr(bar + 1);
    }
    return r;
}

std::string spec(const Record& r) {
    std::string s;
    for (const std::string& t : r.text) s += t + "|";
    char n[32];
    std::snprintf(n, sizeof n, "%g", r.number);
    return s + n;
}

// Base record k of the fixtures: every value its own.
std::string R(int k) {
    const std::string n = std::to_string(k);
    return "a" + n + "|b" + n + "|c" + n + "|d" + n + "|e" + n + "|f" + n + "|" + n;
}

// Value f (0-5 a text, 6 the number) of a record set to v.
std::string with(const std::string& s, int f, const std::string& v) {
    Record r = rec(s);
    if (f < textFields)
        r.text[f] = v;
    else
        r.number = std::stod(v);
    return spec(r);
}

std::vector<std::string> first(int count) {
    std::vector<std::string> out;
    for (int k = 1; k <= count; ++k) out.push_back(R(k));
    return out;
}

std::unique_ptr<RecordStore> storeOf(const std::vector<std::string>& records) {
    auto s = std::make_unique<RecordStore>();
    s->fieldNames = {"A", "B", "C", "D", "E", "F", "N"};
    s->dataTitle = "TITLE";
    s->dateLine = "DATE";
    s->recordCount = static_cast<int>(records.size());
    for (int i = 0; i < s->recordCount; ++i) s->record(i + 1) = rec(records[i]);
    return s;
}

// The entries as specs, a conflict as "?" and its index.
std::vector<std::string> entriesOf(const RecordMerge& m) {
    std::vector<std::string> out;
    for (const MergedEntry& e : m.entries)
        out.push_back(e.record ? spec(*e.record) : "?" + std::to_string(e.conflict));
    return out;
}

std::string side(const std::optional<Record>& r) {
    return r ? spec(*r) : "-";
}

struct RecordCase {
    const char* name;
    std::vector<std::string> base, disk, here, expected;
    std::vector<std::pair<std::string, std::string>> conflicts = {};  // disk's, here's; "-" removed
    int addedOnDisk = 0, changedOnDisk = 0, removedOnDisk = 0;
};

std::vector<std::string> sortedBy(std::vector<std::string> records, int field, bool descending) {
    std::stable_sort(
        records.begin(), records.end(), [&](const std::string& x, const std::string& y) {
            const Record a = rec(x), b = rec(y);
            return descending ? a.text[field] > b.text[field] : a.text[field] < b.text[field];
        });
    return records;
}

std::vector<RecordCase> recordCases() {
    const auto b8 = first(8);
    auto except = [](std::vector<std::string> v, int k) {  // without record k (from 1)
        v.erase(v.begin() + (k - 1));
        return v;
    };
    auto set = [](std::vector<std::string> v, int k, const std::string& r) {
        v[k - 1] = r;
        return v;
    };
    auto plus = [](std::vector<std::string> v, const std::vector<std::string>& more) {
        v.insert(v.end(), more.begin(), more.end());
        return v;
    };
    auto insertAt = [](std::vector<std::string> v, int k, const std::string& r) {  // becomes k
        v.insert(v.begin() + (k - 1), r);
        return v;
    };
    const std::string n1 = "new1|x|x|x|x|x|101", n2 = "new2|y|y|y|y|y|102",
                      n3 = "new3|z|z|z|z|z|103";
    const std::string r5c = with(R(5), 2, "C5"), r5d = with(R(5), 3, "D5");
    const std::string r5cd = with(r5c, 3, "D5"), r5cn = with(r5c, 6, "55");
    // Sorted on field 2, backwards: the other desk's order differs from the base's.
    const auto back = sortedBy(b8, 1, true);
    return {
        {"DiskUntouchedGivesThisDesksFile",
         b8,
         b8,
         plus(insertAt(except(set(b8, 4, with(R(4), 0, "A4")), 2), 5, n1), {n2}),
         plus(insertAt(except(set(b8, 4, with(R(4), 0, "A4")), 2), 5, n1), {n2}),
         {}},
        {"HereUntouchedGivesTheDisksFile",
         b8,
         plus(insertAt(except(set(b8, 4, with(R(4), 0, "A4")), 2), 5, n1), {n2}),
         b8,
         plus(insertAt(except(set(b8, 4, with(R(4), 0, "A4")), 2), 5, n1), {n2}),
         {},
         2,
         1,
         1},
        {"HereSortedDiskUntouchedGivesThisDesksOrder",
         b8,
         b8,
         plus(back, {n1}),
         plus(back, {n1}),
         {}},
        {"BothAppendedTheDisksFirst",
         b8,
         plus(b8, {n1, n2}),
         plus(b8, {n3}),
         plus(b8, {n1, n2, n3}),
         {},
         2},
        {"DifferentFieldsOfOneRecordBothTaken",
         b8,
         set(b8, 5, r5c),
         set(b8, 5, r5d),
         set(b8, 5, r5cd),
         {},
         0,
         1},
        {"AFieldAndTheNumberBothTaken",
         b8,
         set(b8, 5, r5c),
         set(b8, 5, with(R(5), 6, "55")),
         set(b8, 5, r5cn),
         {},
         0,
         1},
        {"TheSameChangeAtBothIsTakenOnce",
         b8,
         set(b8, 5, r5c),
         set(b8, 5, r5c),
         set(b8, 5, r5c),
         {},
         0,
         1},
        {"TheSameFieldChangedAlikeBesideAnotherChange",
         b8,
         set(b8, 5, r5c),
         set(b8, 5, r5cd),
         set(b8, 5, r5cd),
         {},
         0,
         1},
        {"RemovedOnDiskChangedAndAddedHere",
         b8,
         except(b8, 2),
         plus(set(b8, 7, with(R(7), 4, "E7")), {n1}),
         plus(set(except(b8, 2), 6, with(R(7), 4, "E7")), {n1}),
         {},
         0,
         0,
         1},
        {"RemovedHereChangedAndAddedOnDisk",
         b8,
         plus(set(b8, 7, with(R(7), 4, "E7")), {n1}),
         except(b8, 2),
         plus(set(except(b8, 2), 6, with(R(7), 4, "E7")), {n1}),
         {},
         1,
         1},
        {"InsertedOnDiskChangedHere",
         b8,
         insertAt(b8, 3, n1),
         set(b8, 5, r5c),
         insertAt(set(b8, 5, r5c), 3, n1),
         {},
         1},
        {"InsertedHereChangedOnDisk",
         b8,
         set(b8, 5, r5c),
         insertAt(b8, 3, n1),
         insertAt(set(b8, 5, r5c), 3, n1),
         {},
         0,
         1},
        {"InsertedAtOnePlaceAtBothTheDisksFirst",
         b8,
         insertAt(b8, 3, n1),
         insertAt(b8, 3, n2),
         insertAt(insertAt(b8, 3, n2), 3, n1),
         {},
         1},
        {"InsertedFirstAtBoth",
         b8,
         insertAt(b8, 1, n1),
         insertAt(b8, 1, n2),
         insertAt(insertAt(b8, 1, n2), 1, n1),
         {},
         1},
        {"AddedAlikeAtBothAppearsOnce",
         b8,
         plus(b8, {n1, n2}),
         plus(b8, {n1}),
         plus(b8, {n1, n2}),
         {},
         2},
        {"InsertedAlikeAtBothAppearsOnce",
         b8,
         insertAt(b8, 4, n1),
         insertAt(b8, 4, n1),
         insertAt(b8, 4, n1),
         {},
         1},
        {"SortedOnDiskChangedAndAddedHere", b8, back, plus(set(b8, 2, with(R(2), 3, "D2")), {n1}),
         plus(sortedBy(set(b8, 2, with(R(2), 3, "D2")), 1, true), {n1})},
        {"SortedHereChangedInsertedAndAddedOnDisk",
         b8,
         plus(insertAt(set(b8, 2, with(R(2), 3, "D2")), 4, n1), {n2}),
         back,
         // n1 followed record 3 on disk; record 3 is sixth in here's order.
         plus(insertAt(sortedBy(set(b8, 2, with(R(2), 3, "D2")), 1, true), 7, n1), {n2}),
         {},
         2,
         1},
        {"SortedAtBothTheDisksOrder",
         b8,
         back,
         {R(4), R(3), R(2), R(1), R(5), R(6), R(7), R(8)},
         back,
         {}},
        {"SortedAndChangedOnOneRecordOnDiskChangedHereToo",
         b8,
         sortedBy(set(b8, 5, with(R(5), 1, "zz")), 1, false),
         set(b8, 5, with(R(5), 3, "D5")),
         sortedBy(set(b8, 5, with(with(R(5), 1, "zz"), 3, "D5")), 1, false),
         {},
         0,
         1},
        {"OneValueChangedDifferentlyIsAConflict",
         b8,
         set(b8, 5, r5c),
         set(b8, 5, with(R(5), 2, "X5")),
         set(b8, 5, "?0"),
         {{r5c, with(R(5), 2, "X5")}},
         0,
         1},
        {"RemovedOnDiskChangedHereIsAConflict",
         b8,
         except(b8, 5),
         set(b8, 5, r5d),
         set(b8, 5, "?0"),
         {{"-", r5d}},
         0,
         0,
         1},
        {"ChangedOnDiskRemovedHereIsAConflict",
         b8,
         set(b8, 5, r5d),
         except(b8, 5),
         set(b8, 5, "?0"),
         {{r5d, "-"}},
         0,
         1},
        {"RemovedOnDiskChangedInASortedFileHere",
         b8,
         except(b8, 5),
         sortedBy(set(b8, 5, r5d), 1, true),
         // r5d stands where here's sort put it: after record 6.
         {R(8), R(7), R(6), "?0", R(4), R(3), R(2), R(1)},
         {{"-", r5d}},
         0,
         0,
         1},
        {"RemovedAtBothIsGone", b8, except(b8, 5), except(b8, 5), except(b8, 5), {}, 0, 0, 1},
        {"RemovedOnDiskTheLastAndAppendedHere",
         b8,
         except(b8, 8),
         plus(b8, {n1}),
         plus(except(b8, 8), {n1}),
         {},
         0,
         0,
         1},
        {"RemovedLastAndAppendedAtBothTheDisksFirst",
         b8,
         plus(except(b8, 8), {n1}),
         plus(b8, {n2}),
         plus(except(b8, 8), {n1, n2}),
         {},
         1,
         0,
         1},
        {"EmptyBaseBothAdded", {}, {n1}, {n2, n3}, {n1, n2, n3}, {}, 1},
        {"AllRemovedOnDiskAddedHere", first(3), {}, plus(first(3), {n1}), {n1}, {}, 0, 0, 3},
        // Two blank records: a change to the second is found, not a conflict.
        {"DuplicatesInTheBase",
         {R(1), "|||||", R(2), "|||||"},
         {R(1), "|||||", R(2), "x||||"},
         {R(1), "|||||", with(R(2), 0, "A2"), "|||||"},
         {R(1), "|||||", with(R(2), 0, "A2"), "x||||"},
         {},
         0,
         1},
        // A record retyped in most of its values is a new one, so this desk's
        // change is not put on it.
        {"RetypedOnDiskIsRemovedAndAdded",
         first(3),
         {R(1), "p|q|r|s|e2|f2|2", R(3)},
         {R(1), with(R(2), 0, "A2"), R(3)},
         {R(1), "p|q|r|s|e2|f2|2", "?0", R(3)},
         {{"-", with(R(2), 0, "A2")}},
         1,
         0,
         1},
        {"ANaNIsItself",
         {R(1), "a|b|c|d|e|f|nan"},
         {with(R(1), 0, "A1"), "a|b|c|d|e|f|nan"},
         {R(1), "a|b|c|d|e|f|nan"},
         {with(R(1), 0, "A1"), "a|b|c|d|e|f|nan"},
         {},
         0,
         1},
    };
}

void PrintTo(const RecordCase& c, std::ostream* os) {
    *os << c.name;
}

class MergeRecords : public testing::TestWithParam<RecordCase> {};

TEST_P(MergeRecords, FollowsTheRule) {
    const RecordCase& c = GetParam();
    const RecordMerge m = mergeRecords(*storeOf(c.base), *storeOf(c.disk), *storeOf(c.here));
    std::vector<std::string> expected;
    for (const std::string& e : c.expected) expected.push_back(e[0] == '?' ? e : spec(rec(e)));
    EXPECT_EQ(entriesOf(m), expected);
    std::vector<std::pair<std::string, std::string>> conflicts, want;
    for (const RecordConflict& k : m.conflicts) conflicts.push_back({side(k.disk), side(k.here)});
    for (const auto& [d, h] : c.conflicts)
        want.push_back({d == "-" ? d : spec(rec(d)), h == "-" ? h : spec(rec(h))});
    EXPECT_EQ(conflicts, want);
    EXPECT_EQ(m.addedOnDisk, c.addedOnDisk);
    EXPECT_EQ(m.changedOnDisk, c.changedOnDisk);
    EXPECT_EQ(m.removedOnDisk, c.removedOnDisk);
    EXPECT_TRUE(m.keptHere.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, MergeRecords, testing::ValuesIn(recordCases()),
                         [](const auto& info) { return std::string(info.param.name); });

struct HeaderCase {
    const char* name;
    std::string RecordStore::*text;  // or nothing: a field name
    int field;                       // 0-6 with text unset, -1 the field count
    std::string disk, here, merged;  // base "OLD"; the field count as digits
    std::vector<std::string> keptHere;
};

TEST(MergeRecords, HeaderItemByItem) {
    const HeaderCase cases[] = {
        {"title from disk", &RecordStore::dataTitle, 0, "NEW", "OLD", "NEW", {}},
        {"title from here", &RecordStore::dataTitle, 0, "OLD", "NEW", "NEW", {}},
        {"title alike", &RecordStore::dataTitle, 0, "NEW", "NEW", "NEW", {}},
        {"title both", &RecordStore::dataTitle, 0, "DISK", "HERE", "HERE", {"title"}},
        {"date line both", &RecordStore::dateLine, 0, "DISK", "HERE", "HERE", {"date line"}},
        {"date line from disk", &RecordStore::dateLine, 0, "DISK", "OLD", "DISK", {}},
        {"field 1 from disk", nullptr, 0, "DISK", "OLD", "DISK", {}},
        {"field 3 both", nullptr, 2, "DISK", "HERE", "HERE", {"name of field 3"}},
        {"field 6 both", nullptr, 5, "DISK", "HERE", "HERE", {"name of field 6"}},
        {"numeric from disk", nullptr, 6, "DISK", "OLD", "DISK", {}},
        {"numeric both", nullptr, 6, "DISK", "HERE", "HERE", {"numeric field's name"}},
        {"field count from disk", nullptr, -1, "5", "7", "5", {}},
        {"field count both", nullptr, -1, "5", "6", "6", {"field count"}},
    };
    for (const HeaderCase& c : cases) {
        auto base = storeOf(first(2)), disk = storeOf(first(2)), here = storeOf(first(2));
        auto item = [&](RecordStore& s) -> std::string& {
            return c.text ? s.*c.text : s.fieldNames[c.field];
        };
        if (c.field < 0) {
            disk->fieldCount = std::stod(c.disk);
            here->fieldCount = std::stod(c.here);
        } else {
            item(*base) = "OLD";
            item(*disk) = c.disk;
            item(*here) = c.here;
        }
        const RecordMerge m = mergeRecords(*base, *disk, *here);
        auto outStore = storeOf({});
        ASSERT_TRUE(applyMerge(m, {}, *outStore)) << c.name;
        if (c.field < 0)
            EXPECT_EQ(m.fieldCount, std::stod(c.merged)) << c.name;
        else
            EXPECT_EQ(item(*outStore), c.merged) << c.name;
        EXPECT_EQ(m.keptHere, c.keptHere) << c.name;
        EXPECT_EQ(entriesOf(m), (std::vector<std::string>{spec(rec(R(1))), spec(rec(R(2)))}));
    }
}

TEST(MergeRecords, KeptHereNamesEachItemInOrder) {
    auto base = storeOf({}), disk = storeOf({}), here = storeOf({});
    disk->dataTitle = "D";
    here->dataTitle = "H";
    disk->fieldNames[0] = "D";
    here->fieldNames[0] = "H";
    disk->fieldNames[6] = "D";
    here->fieldNames[6] = "H";
    disk->fieldNames[1] = "SAME";
    here->fieldNames[1] = "SAME";
    const RecordMerge m = mergeRecords(*base, *disk, *here);
    EXPECT_EQ(m.keptHere,
              (std::vector<std::string>{"title", "name of field 1", "numeric field's name"}));
    EXPECT_EQ(m.fieldNames[1], "SAME");
}

// Each kind of conflict settled each way: the records kept, in order, and
// mergedCount agreeing with what applyMerge writes.
TEST(MergeRecords, ConflictChoices) {
    const std::string r2d = with(R(2), 0, "D2"), r2h = with(R(2), 0, "H2");
    struct Case {
        const char* name;
        std::vector<std::string> disk, here;
        ConflictChoice choice;
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {"changed at both, disk",
         {R(1), r2d, R(3)},
         {R(1), r2h, R(3)},
         ConflictChoice::disk,
         {R(1), r2d, R(3)}},
        {"changed at both, here",
         {R(1), r2d, R(3)},
         {R(1), r2h, R(3)},
         ConflictChoice::here,
         {R(1), r2h, R(3)}},
        {"changed at both, both",
         {R(1), r2d, R(3)},
         {R(1), r2h, R(3)},
         ConflictChoice::both,
         {R(1), r2d, r2h, R(3)}},
        {"removed on disk, disk",
         {R(1), R(3)},
         {R(1), r2h, R(3)},
         ConflictChoice::disk,
         {R(1), R(3)}},
        {"removed on disk, here",
         {R(1), R(3)},
         {R(1), r2h, R(3)},
         ConflictChoice::here,
         {R(1), r2h, R(3)}},
        {"removed on disk, both",
         {R(1), R(3)},
         {R(1), r2h, R(3)},
         ConflictChoice::both,
         {R(1), r2h, R(3)}},
        {"removed here, disk",
         {R(1), r2d, R(3)},
         {R(1), R(3)},
         ConflictChoice::disk,
         {R(1), r2d, R(3)}},
        {"removed here, here", {R(1), r2d, R(3)}, {R(1), R(3)}, ConflictChoice::here, {R(1), R(3)}},
        {"removed here, both",
         {R(1), r2d, R(3)},
         {R(1), R(3)},
         ConflictChoice::both,
         {R(1), r2d, R(3)}},
    };
    for (const Case& c : cases) {
        const RecordMerge m = mergeRecords(*storeOf(first(3)), *storeOf(c.disk), *storeOf(c.here));
        ASSERT_EQ(m.conflicts.size(), 1u) << c.name;
        auto out = storeOf(first(8));
        out->currentFileName = "8801.MMM";
        ASSERT_TRUE(applyMerge(m, {c.choice}, *out)) << c.name;
        std::vector<std::string> got, want;
        for (int i = 1; i <= out->recordCount; ++i) got.push_back(spec(out->record(i)));
        for (const std::string& k : c.kept) want.push_back(spec(rec(k)));
        EXPECT_EQ(got, want) << c.name;
        EXPECT_EQ(mergedCount(m, {c.choice}), out->recordCount) << c.name;
        EXPECT_EQ(out->currentFileName, "8801.MMM") << c.name;
        // The slots the merge no longer fills are blank.
        for (int i = out->recordCount + 1; i <= slotBound; ++i)
            EXPECT_EQ(spec(out->record(i)), spec(Record{})) << c.name << " slot " << i;
    }
}

TEST(MergeRecords, ApplyRefusesWhatWouldNotFit) {
    // Each desk changed all 120 records differently: kept both, 240.
    std::vector<std::string> base, disk, here;
    for (int k = 1; k <= maxRecords; ++k) {
        base.push_back(R(k));
        disk.push_back(with(R(k), 0, "D"));
        here.push_back(with(R(k), 0, "H"));
    }
    const RecordMerge m = mergeRecords(*storeOf(base), *storeOf(disk), *storeOf(here));
    ASSERT_EQ(m.conflicts.size(), static_cast<std::size_t>(maxRecords));
    std::vector<ConflictChoice> both(maxRecords, ConflictChoice::both);
    EXPECT_EQ(mergedCount(m, both), 2 * maxRecords);
    EXPECT_EQ(mergedCount(m, {}), 2 * maxRecords);  // a choice not given counts as both

    auto out = storeOf(first(2));
    EXPECT_FALSE(applyMerge(m, both, *out));
    EXPECT_FALSE(applyMerge(m, {ConflictChoice::here}, *out));  // one choice for 120
    EXPECT_EQ(out->recordCount, 2);
    EXPECT_EQ(out->dataTitle, "TITLE");

    std::vector<ConflictChoice> disk1(maxRecords, ConflictChoice::here);
    disk1[7] = ConflictChoice::disk;
    ASSERT_TRUE(applyMerge(m, disk1, *out));
    EXPECT_EQ(out->recordCount, maxRecords);
    EXPECT_EQ(out->record(8).text[0], "D");
    EXPECT_EQ(out->record(9).text[0], "H");
}

struct ConfigCase {
    const char* name;
    void (*disk)(Config&);
    void (*here)(Config&);
    void (*merged)(Config&);  // applied to the base
};

TEST(MergeConfig, ItemByItem) {
    const ConfigCase cases[] = {
        {"untouched", [](Config&) {}, [](Config&) {}, [](Config&) {}},
        {"a colour from disk", [](Config& c) { c.colors.frame.fg = 3; }, [](Config&) {},
         [](Config& c) { c.colors.frame.fg = 3; }},
        {"foreground at one desk, background at the other",
         [](Config& c) { c.colors.highlight.fg = 3; }, [](Config& c) { c.colors.highlight.bg = 2; },
         [](Config& c) {
             c.colors.highlight = {3, 2};
         }},
        {"one colour at both", [](Config& c) { c.colors.accent.bg = 5; },
         [](Config& c) { c.colors.accent.bg = 6; }, [](Config& c) { c.colors.accent.bg = 6; }},
        {"flag start file from disk, drive from here", [](Config& c) { c.flagStartFile = "2001"; },
         [](Config& c) { c.defaultDrive = "D"; },
         [](Config& c) {
             c.flagStartFile = "2001";
             c.defaultDrive = "D";
         }},
        {"drive at both", [](Config& c) { c.defaultDrive = "A"; },
         [](Config& c) { c.defaultDrive = "B"; }, [](Config& c) { c.defaultDrive = "B"; }},
        {"a department's name at one desk, its extension at the other",
         [](Config& c) { c.departments[4].name = "STORES"; },
         [](Config& c) { c.departments[4].extension = "STO"; },
         [](Config& c) {
             c.departments[4] = {"STORES", "STO"};
         }},
        {"departments at each desk",
         [](Config& c) {
             c.departments[0] = {"SHOP", "SHP"};
             c.departments[19].name = "LAST";
         },
         [](Config& c) {
             c.departments[1] = {"YARD", "YRD"};
             c.departments[19].name = "FINAL";
         },
         [](Config& c) {
             c.departments[0] = {"SHOP", "SHP"};
             c.departments[1] = {"YARD", "YRD"};
             c.departments[19].name = "FINAL";
         }},
        {"the same colour at both", [](Config& c) { c.colors.normal.fg = 9; },
         [](Config& c) { c.colors.normal.fg = 9; }, [](Config& c) { c.colors.normal.fg = 9; }},
    };
    Config base;
    base.departments[4] = {"OFFICE", "OFF"};
    base.departments[19] = {"OLD", "OLD"};
    for (const ConfigCase& c : cases) {
        Config disk = base, here = base, want = base;
        c.disk(disk);
        c.here(here);
        c.merged(want);
        const Config got = mergeConfig(base, disk, here);
        EXPECT_EQ(got.colors.normal, want.colors.normal) << c.name;
        EXPECT_EQ(got.colors.frame, want.colors.frame) << c.name;
        EXPECT_EQ(got.colors.highlight, want.colors.highlight) << c.name;
        EXPECT_EQ(got.colors.accent, want.colors.accent) << c.name;
        EXPECT_EQ(got.flagStartFile, want.flagStartFile) << c.name;
        EXPECT_EQ(got.defaultDrive, want.defaultDrive) << c.name;
        for (int i = 0; i < departmentCount; ++i) {
            EXPECT_EQ(got.departments[i].name, want.departments[i].name) << c.name << " " << i;
            EXPECT_EQ(got.departments[i].extension, want.departments[i].extension)
                << c.name << " " << i;
        }
    }
}

}  // namespace
}  // namespace quendal
