/*
 * Checks three-way merges of a base, the disk's version and this desk's version, for record files
 * and for settings. Records travel as text: short strings are parsed into stores, merged and
 * written back out, so records are compared as strings and a failure shows their values.
 * Hand-written tables pin single rules, and settled conflicts are then applied to a store and
 * counted. Seeded random edits follow, judged by a model that knows each record by an id and works
 * out the merge itself. Each test builds its own stores, so no test depends on another.
 */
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
Record rec(std::string_view values) {
    Record r;
    // The loop runs one step past the texts, and that last step takes the number. Values missing
    // at the end come out empty: "x||||" gives x as text 0, five empty texts, and the number a new
    // Record starts with.
    for (int f = 0; f <= textFields; ++f) {
        const std::size_t bar = values.find('|');
        // With no bar left, bar is npos and substr takes the whole remainder.
        const std::string_view v = values.substr(0, bar);
        // An empty number is skipped, because std::stod throws on an empty string.
        if (f < textFields)
            r.text[f] = std::string(v);
        else if (!v.empty())
            r.number = v == "nan" ? std::nan("") : std::stod(std::string(v));
        // The npos case needs its own branch: npos + 1 wraps to 0, and the last value would be
        // read again for every field still to come.
        values = bar == std::string_view::npos ? std::string_view() : values.substr(bar + 1);
    }
    return r;
}

// The one text form in which records are compared. Every text is followed by a bar and the number
// comes last, with 17 significant digits, enough to tell any two different doubles apart.
// Comparing text also lets a NaN match itself, which comparing the numbers would not.
std::string written(const Record& r) {
    std::string s;
    for (const std::string& t : r.text) s += t + "|";
    char n[32];
    std::snprintf(n, sizeof n, "%.17g", r.number);
    return s + n;
}

// Base record k of the fixtures: every value its own.
std::string R(int k) {
    // R(5) is "a5|b5|c5|d5|e5|f5|5". The letter keeps one field's text from equalling another's,
    // so a mix-up of fields shows as well as a mix-up of records.
    const std::string n = std::to_string(k);
    return "a" + n + "|b" + n + "|c" + n + "|d" + n + "|e" + n + "|f" + n + "|" + n;
}

// Value f (0-5 a text, 6 the number) of a record set to v.
std::string with(const std::string& s, int f, const std::string& v) {
    // The string is parsed and written again, so the result is a full record string and calls can
    // be nested: with(with(R(5), 1, "zz"), 3, "D5") changes two texts of record 5. For field 6, v
    // must be something std::stod accepts.
    Record r = rec(s);
    if (f < textFields)
        r.text[f] = v;
    else
        r.number = std::stod(v);
    return written(r);
}

// Records R(1) to R(count) in order; record k therefore sits at index k - 1, which the table's
// editing helpers rely on.
std::vector<std::string> first(int count) {
    std::vector<std::string> out;
    for (int k = 1; k <= count; ++k) out.push_back(R(k));
    return out;
}

// Builds a store with a fixed header, so stores made here differ only in their records until a
// test changes something else. The field count is left at the store's own default.
std::unique_ptr<RecordStore> storeOf(const std::vector<std::string>& records) {
    auto s = std::make_unique<RecordStore>();
    s->fieldNames = {"A", "B", "C", "D", "E", "F", "N"};
    s->dataTitle = "TITLE";
    s->dateLine = "DATE";
    s->recordCount = static_cast<int>(records.size());
    // The store numbers its records from 1, the vector from 0.
    for (int i = 0; i < s->recordCount; ++i) s->record(i + 1) = rec(records[i]);
    return s;
}

// The entries as written, a conflict as "?" and its index.
std::vector<std::string> entriesOf(const RecordMerge& m) {
    // With conflicts written as "?0", "?1" and so on, one list states where each conflict stands
    // among the records and which item of the conflicts list it refers to.
    std::vector<std::string> out;
    for (const MergedEntry& e : m.entries)
        out.push_back(e.record ? written(*e.record) : "?" + std::to_string(e.conflict));
    return out;
}

// One version in a conflict: "-" stands for a desk that removed the record, matching the tables'
// notation.
std::string side(const std::optional<Record>& r) {
    return r ? written(*r) : "-";
}

// One row of the merge table: three versions of a file and what the merge must give. The trailing
// members have defaults, so a row without conflicts or disk changes can stop early. The three
// counts come in the order added, changed, removed, and describe the disk's edits alone; what this
// desk did is not counted.
struct RecordCase {
    const char* name;
    std::vector<std::string> base, disk, here, expected;
    std::vector<std::pair<std::string, std::string>> conflicts = {};  // disk's, here's; "-" removed
    int addedOnDisk = 0, changedOnDisk = 0, removedOnDisk = 0;
};

// Sorts a copy by one text, comparing characters and not numbers. The field is a text index from 0
// to 5; the number cannot be chosen. Being stable, it leaves records with equal texts in their
// former order.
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
    // This helper and the three after it take their list by value and return the edited copy, so
    // b8 stays whole and calls can be nested. Positions count from 1 in the list as it stands at
    // that step, not in the base: after except(b8, 2), record 7 is at position 6, so a later set
    // must name 6.
    auto except = [](std::vector<std::string> v, int k) {  // without record k (from 1)
        v.erase(v.begin() + (k - 1));
        return v;
    };
    auto set = [](std::vector<std::string> v, int k, const std::string& r) {
        v[k - 1] = r;
        return v;
    };
    // Appends at the end, which the merge treats apart from an insert: records added at the end of
    // both desks' files come last, the disk's before this desk's.
    auto plus = [](std::vector<std::string> v, const std::vector<std::string>& more) {
        v.insert(v.end(), more.begin(), more.end());
        return v;
    };
    auto insertAt = [](std::vector<std::string> v, int k, const std::string& r) {  // becomes k
        v.insert(v.begin() + (k - 1), r);
        return v;
    };
    // Additions that share no value with the R(k) records, so none of them can be taken for a
    // changed base record.
    const std::string n1 = "new1|x|x|x|x|x|101", n2 = "new2|y|y|y|y|y|102",
                      n3 = "new3|z|z|z|z|z|103";
    // Edits of record 5 whose names tell which values changed: c for text 2, d for text 3, n for
    // the number. r5cd and r5cn are what a merge must give when each desk made one of the two
    // changes.
    const std::string r5c = with(R(5), 2, "C5"), r5d = with(R(5), 3, "D5");
    const std::string r5cd = with(r5c, 3, "D5"), r5cn = with(r5c, 6, "55");
    // Sorted on field 2, backwards: the other desk's order differs from the base's.
    const auto back = sortedBy(b8, 1, true);
    // A row is read from the inside out. The first one changes text 0 of record 4, drops record 2,
    // inserts n1 at position 5 of the seven left, and appends n2: 1, 3, changed 4, 5, n1, 6, 7, 8,
    // n2. When only the disk did this, it counts as 2 added, 1 changed and 1 removed. Where a row
    // expects "?0", the conflict must stand in the place its record would have had.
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
        // Twins that differ in one value, both changed at the other desk
        // behind a record it inserted before them: each change stays with
        // its own twin, however far the insert moved them.
        {"TwinsBehindAnInsertKeepTheirOwnChanges",
         set(set(b8, 5, with(R(9), 2, "T1")), 6, with(R(9), 2, "T2")),
         insertAt(set(set(b8, 5, with(R(9), 2, "D1")), 6, with(R(9), 2, "D2")), 1, n1),
         set(set(b8, 5, with(R(9), 2, "T1")), 6, with(R(9), 2, "H2")),
         insertAt(set(set(b8, 5, with(R(9), 2, "D1")), 6, "?0"), 1, n1),
         {{with(R(9), 2, "D2"), with(R(9), 2, "H2")}},
         1,
         2},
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
        // Two records alike but for the number, the first removed and the
        // second changed on disk: the change is the one between the same
        // neighbours, so this desk's change to the second merges with it.
        {"AlikeRecordsPairedByPlace",
         {"x|y|z|||w|1", R(1), "x|y|z|||w|2"},
         {R(1), "x|y|z|||w|3"},
         {"x|y|z|||w|1", R(1), "H|y|z|||w|2"},
         {R(1), "H|y|z|||w|3"},
         {},
         0,
         1,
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

// GoogleTest finds this by the argument's type and uses it to show a row by name in its messages
// instead of dumping the struct. It has to stay in the namespace of RecordCase to be found.
void PrintTo(const RecordCase& c, std::ostream* os) {
    *os << c.name;
}

// Carries the table rows as its parameter. The instantiated tests run under the prefix "Table/",
// so the plain tests below can use the same suite name without clashing with this class.
class MergeRecords : public testing::TestWithParam<RecordCase> {};

TEST_P(MergeRecords, FollowsTheRule) {
    const RecordCase& c = GetParam();
    // The three stores are temporaries and are gone after this statement, so the result must hold
    // its own records and not refer back into its inputs.
    const RecordMerge m = mergeRecords(*storeOf(c.base), *storeOf(c.disk), *storeOf(c.here));
    std::vector<std::string> expected;
    // Expected records go through rec and written, so a row may use a short form such as "x||||"
    // and still match the full text of the result. The conflict markers are not records and pass
    // unchanged.
    for (const std::string& e : c.expected) expected.push_back(e[0] == '?' ? e : written(rec(e)));
    EXPECT_EQ(entriesOf(m), expected);
    std::vector<std::pair<std::string, std::string>> conflicts, want;
    // Conflicts are compared in order, since entries refer to them by index.
    for (const RecordConflict& k : m.conflicts) conflicts.push_back({side(k.disk), side(k.here)});
    for (const auto& [d, h] : c.conflicts)
        want.push_back({d == "-" ? d : written(rec(d)), h == "-" ? h : written(rec(h))});
    EXPECT_EQ(conflicts, want);
    EXPECT_EQ(m.addedOnDisk, c.addedOnDisk);
    EXPECT_EQ(m.changedOnDisk, c.changedOnDisk);
    EXPECT_EQ(m.removedOnDisk, c.removedOnDisk);
    // Every store of the table has the same header, so there is nothing in it to settle.
    EXPECT_TRUE(m.keptHere.empty());
}

// The row's name becomes part of the test's name, so it has to be unique and free of spaces and
// punctuation. The names in the other tables only appear in messages and may be ordinary phrases.
INSTANTIATE_TEST_SUITE_P(Table, MergeRecords, testing::ValuesIn(recordCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// One header item with its value at each desk and after the merge. The item is reached in one of
// three ways: through the member pointer, through an index into the field names when the pointer
// is null, or as the field count when the index is -1. With a member pointer set, the index is
// ignored.
struct HeaderCase {
    const char* name;
    std::string RecordStore::*text;  // or nothing: a field name
    int field;                       // 0-6 with text unset, -1 the field count
    std::string disk, here, merged;  // base "OLD"; the field count as digits
    std::vector<std::string> keptHere;
};

TEST(MergeRecords, HeaderItemByItem) {
    // The rule the rows spell out: a value changed at one desk is taken from that desk, and one
    // changed alike at both is taken quietly. When both changed it differently, this desk's value
    // stands and the item is named in keptHere. Header items never become conflicts to be asked
    // about.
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
        // Returns a reference, so one lambda both sets the item in the inputs and reads it from
        // the merged store.
        auto item = [&](RecordStore& s) -> std::string& {
            return c.text ? s.*c.text : s.fieldNames[c.field];
        };
        if (c.field < 0) {
            // The base keeps the store's default field count here. The row with 7 at this desk
            // expects the disk's 5, so it relies on that default being 7; a change of the default
            // means changing the row.
            disk->fieldCount = std::stod(c.disk);
            here->fieldCount = std::stod(c.here);
        } else {
            item(*base) = "OLD";
            item(*disk) = c.disk;
            item(*here) = c.here;
        }
        const RecordMerge m = mergeRecords(*base, *disk, *here);
        // Starts with no records, and the empty list of choices is enough because the records are
        // alike and give no conflict.
        auto outStore = storeOf({});
        ASSERT_TRUE(applyMerge(m, {}, *outStore)) << c.name;
        if (c.field < 0)
            EXPECT_EQ(m.fieldCount, std::stod(c.merged)) << c.name;
        else
            EXPECT_EQ(item(*outStore), c.merged) << c.name;
        EXPECT_EQ(m.keptHere, c.keptHere) << c.name;
        // A change in the header must leave the records as they were.
        EXPECT_EQ(entriesOf(m), (std::vector<std::string>{written(rec(R(1))), written(rec(R(2)))}));
    }
}

// Three items clash at once and one is changed alike, to pin both the order of the names in
// keptHere and that an agreed change is not listed. Index 0 is reported as field 1, and index 6 by
// its own wording.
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
    // Both versions change the same text of record 2, so they clash; beside a removal, either one
    // alone is enough for a conflict.
    const std::string r2d = with(R(2), 0, "D2"), r2h = with(R(2), 0, "H2");
    // The base is the same three records for each row. A version that leaves record 2 out stands
    // for a desk that removed it.
    struct Case {
        const char* name;
        std::vector<std::string> disk, here;
        ConflictChoice choice;
        std::vector<std::string> kept;
    };
    // Choosing a side that removed the record keeps nothing, and choosing both then keeps the one
    // version there is. So record 2 yields two records only when both desks changed it, the disk's
    // first; the count goes from 2 to 4 over the rows.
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
        // A single choice is passed below, so each row has to produce exactly one conflict.
        ASSERT_EQ(m.conflicts.size(), 1u) << c.name;
        // The target starts with eight records, more than any row keeps, so leftovers of the old
        // contents would show up in the slots past the new count.
        auto out = storeOf(first(8));
        // The file name is no part of the merge and has to survive applying it.
        out->currentFileName = "8801.MMM";
        ASSERT_TRUE(applyMerge(m, {c.choice}, *out)) << c.name;
        std::vector<std::string> got, want;
        for (int i = 1; i <= out->recordCount; ++i) got.push_back(written(out->record(i)));
        for (const std::string& k : c.kept) want.push_back(written(rec(k)));
        EXPECT_EQ(got, want) << c.name;
        // mergedCount tells beforehand how many records a set of choices would give, so it has to
        // match what was really stored.
        EXPECT_EQ(mergedCount(m, {c.choice}), out->recordCount) << c.name;
        EXPECT_EQ(out->currentFileName, "8801.MMM") << c.name;
        // The slots the merge no longer fills are blank.
        for (int i = out->recordCount + 1; i <= slotBound; ++i)
            EXPECT_EQ(written(out->record(i)), written(Record{})) << c.name << " slot " << i;
    }
}

TEST(MergeRecords, ApplyRefusesWhatWouldNotFit) {
    // Each desk changed all 120 records differently: kept both, 240.
    std::vector<std::string> base, disk, here;
    // All base values differ, and each desk changes only text 0, so the merge can pair every
    // record and finds one conflict for each.
    for (int k = 1; k <= maxRecords; ++k) {
        base.push_back(R(k));
        disk.push_back(with(R(k), 0, "D"));
        here.push_back(with(R(k), 0, "H"));
    }
    const RecordMerge m = mergeRecords(*storeOf(base), *storeOf(disk), *storeOf(here));
    ASSERT_EQ(m.conflicts.size(), static_cast<std::size_t>(maxRecords));
    std::vector<ConflictChoice> both(maxRecords, ConflictChoice::both);
    EXPECT_EQ(mergedCount(m, both), 2 * maxRecords);
    // With 120 conflicts and no choices the answer is 2 × 120 = 240, so an unfinished set of
    // choices is counted at its largest.
    EXPECT_EQ(mergedCount(m, {}), 2 * maxRecords);  // a choice not given counts as both

    auto out = storeOf(first(2));
    // A refused merge returns false and leaves the target's record count as it was, as the check
    // for 2 below shows.
    EXPECT_FALSE(applyMerge(m, both, *out));
    EXPECT_FALSE(applyMerge(m, {ConflictChoice::here}, *out));  // one choice for 120
    EXPECT_EQ(out->recordCount, 2);
    EXPECT_EQ(out->dataTitle, "TITLE");

    // One version for each conflict gives exactly maxRecords, the largest result that must still
    // be accepted.
    std::vector<ConflictChoice> disk1(maxRecords, ConflictChoice::here);
    // Conflicts are indexed from 0 and records from 1, so choice 7 decides record 8. Its
    // neighbour, record 9, must still come from this desk.
    disk1[7] = ConflictChoice::disk;
    ASSERT_TRUE(applyMerge(m, disk1, *out));
    EXPECT_EQ(out->recordCount, maxRecords);
    EXPECT_EQ(out->record(8).text[0], "D");
    EXPECT_EQ(out->record(9).text[0], "H");
}

// Random edits at two desks to one base file, every record and value
// tagged with where it came from, so what the merge must give is known
// without the merge's own reasoning. Every value is its own (an edit writes a
// new text, or one both desks may write alike), and a desk edits at most
// three values of a record, so each record stays findable by its values.
namespace property {

// Ids tell a record's origin by their range. Base records have 0 to n - 1, with n at most 12;
// additions start just above 1000 on the disk and 2000 here; twins, which both desks may add
// alike, start at 3000. The checks below compare against these bounds, so the ranges must not
// overlap.
constexpr int diskAdds = 1000, hereAdds = 2000, twins = 3000;

// The id travels with the record through edits and sorts but is never given to the merge, so it
// can serve as an independent account of where a record came from.
struct Tagged {
    Record r;
    int id;  // a base record's index, or an addition's number
};

// One desk's state while it is being edited, and the record of what was done. The letter and
// addBase keep the two desks' new values and ids apart. fresh is raised for each new value or
// record, so none repeats within a desk. ops holds the number of operations drawn; zero means the
// desk certainly left its file alone.
struct Desk {
    char letter = 'B';
    int addBase = 0;  // an addition's id, less its number
    std::vector<Tagged> records;
    std::string title = "T";
    std::array<std::string, fieldNameCount> names = {"N0", "N1", "N2", "N3", "N4", "N5", "N6"};
    std::map<int, std::vector<int>> edited;  // fields edited per record
    int fresh = 0;
    int ops = 0;
    bool alike = false;  // values from a few, so records repeat and resemble each other
};

// Three texts for six fields, so in this mode equal values and even equal records are common.
std::string alikeText(std::mt19937& rng) {
    static const char* const texts[] = {"", "A", "B"};
    return texts[rng() % 3];
}

void setValue(Record& r, int f, const std::string& text, double number) {
    if (f < textFields)
        r.text[f] = text;
    else
        r.number = number;
}

// Takes field f alone from one record to another. The empty text passed for the number field is
// never used, and the number passed for a text field is ignored by setValue.
void copyValue(Record& to, const Record& from, int f) {
    setValue(to, f, f < textFields ? from.text[f] : std::string(), from.number);
}

// Changes one value of a random record. Twins are left alone, so that a twin added at both desks
// stays the same record at both.
void edit(Desk& desk, std::mt19937& rng) {
    if (desk.records.empty()) return;
    Tagged& t = desk.records[rng() % desk.records.size()];
    if (t.id >= twins) return;
    // Fields are remembered by id, so the limit of three still holds after the record has moved.
    // Once three are used, the edit falls back on one of them; at least four of the seven values
    // then remain as they were, enough to recognise the record.
    std::vector<int>& fields = desk.edited[t.id];
    int f = static_cast<int>(rng() % fieldNameCount);
    if (std::find(fields.begin(), fields.end(), f) == fields.end()) {
        if (fields.size() >= 3)
            f = fields[rng() % fields.size()];
        else
            fields.push_back(f);
    }
    // Each kind of value has its own form. A shared edit depends only on id and field, so both
    // desks write the same: "s4.2" for text 2 of record 4, or 50046 for its number. An edit of the
    // desk's own gives "D3" on the disk, or the number 1000 × 100 + 3 + 0.25 = 100003.25.
    const int n = ++desk.fresh;
    if (desk.alike)
        setValue(t.r, f, alikeText(rng), rng() % 2);
    else if (rng() % 3 == 0)  // what the other desk may write too
        setValue(t.r, f, "s" + std::to_string(t.id) + "." + std::to_string(f),
                 50000 + t.id * 10 + f);
    else
        setValue(t.r, f, desk.letter + std::to_string(n), desk.addBase * 100 + n + 0.25);
}

// An addition whose values occur nowhere else: the disk's third fresh value gives "Da3.0" to
// "Da3.5" and 100003.5. The extra "a" and the half keep them apart from edited values. In alike
// mode the values are drawn from the small set instead, but fresh still rises, so ids remain
// unique.
Record freshRecord(Desk& desk, std::mt19937& rng) {
    Record r;
    const int n = ++desk.fresh;
    if (desk.alike) {
        for (std::string& t : r.text) t = alikeText(rng);
        r.number = rng() % 2;
        return r;
    }
    for (int f = 0; f < textFields; ++f)
        r.text[f] = desk.letter + std::string("a") + std::to_string(n) + "." + std::to_string(f);
    r.number = desk.addBase * 100 + n + 0.5;
    return r;
}

// A function of t alone, so when both desks add twin t they add identical records, which the merge
// must keep once.
Record twin(int t) {
    Record r;
    for (int f = 0; f < textFields; ++f) r.text[f] = "tw" + std::to_string(t) + std::to_string(f);
    r.number = 70000 + t;
    return r;
}

// Draws 0 to 6 operations. Of 13 equally likely cases four edit a value, two each append, insert
// and remove, and one each sorts, changes the header and adds a twin.
void randomEdits(Desk& desk, std::mt19937& rng) {
    desk.ops = static_cast<int>(rng() % 7);
    for (int i = 0; i < desk.ops; ++i) {
        const int n = static_cast<int>(desk.records.size());
        switch (rng() % 13) {
            case 0:
            case 1:
            case 2:
            case 3:
                edit(desk, rng);
                break;
            case 4:
            case 5:
                // A braced list is evaluated from left to right, so freshRecord has already raised
                // fresh when the id is formed. Written as ordinary function arguments, the order
                // would not be certain.
                desk.records.push_back({freshRecord(desk, rng), desk.addBase + desk.fresh});
                break;
            case 6:
            case 7: {
                const Tagged t{freshRecord(desk, rng), desk.addBase + desk.fresh};
                // The remainder by n + 1 allows a position past the last record, so an insert may
                // also land at the end.
                desk.records.insert(desk.records.begin() + rng() % (n + 1), t);
                break;
            }
            case 8:
            case 9:
                if (n > 0) {
                    const auto at = desk.records.begin() + rng() % n;
                    // Twins are never removed, so one present at a desk stays there to the end.
                    if (at->id < twins) desk.records.erase(at);
                }
                break;
            case 10: {
                const int f = static_cast<int>(rng() % fieldNameCount);
                const bool down = rng() % 2;
                std::stable_sort(
                    desk.records.begin(), desk.records.end(),
                    [&](const Tagged& x, const Tagged& y) {
                        // Index 6 is the number, the others are texts. Twins and additions are
                        // sorted along with the base records.
                        if (f == textFields)
                            return down ? x.r.number > y.r.number : x.r.number < y.r.number;
                        return down ? x.r.text[f] > y.r.text[f] : x.r.text[f] < y.r.text[f];
                    });
                break;
            }
            case 11:
                if (rng() % 2) {
                    // One time in three the desk writes the text both desks share, so that equal
                    // header changes occur as well as clashing ones.
                    desk.title = rng() % 3 ? desk.letter + std::to_string(++desk.fresh) : "ST";
                } else {
                    const int f = static_cast<int>(rng() % fieldNameCount);
                    desk.names[f] = rng() % 3 ? desk.letter + std::to_string(++desk.fresh) : "SN";
                }
                break;
            default: {
                const int t = static_cast<int>(rng() % 3);
                const bool has = std::any_of(desk.records.begin(), desk.records.end(),
                                             [&](const Tagged& x) { return x.id == twins + t; });
                // Each twin is added at most once per desk, which keeps the ids unique within it.
                if (!has) desk.records.push_back({twin(t), twins + t});
            }
        }
    }
}

// An overload beside the one for strings, used for the desks' states. It carries over title, field
// names and records; the date line and the field count stay at their defaults and so never clash
// here.
std::unique_ptr<RecordStore> storeOf(const Desk& desk) {
    auto s = std::make_unique<RecordStore>();
    s->dataTitle = desk.title;
    s->fieldNames = desk.names;
    s->recordCount = static_cast<int>(desk.records.size());
    for (int i = 0; i < s->recordCount; ++i) s->record(i + 1) = desk.records[i].r;
    return s;
}

// Null means the desk removed the record or never had it. The pointer leads into the desk's list
// and holds only while that list is unchanged, which is so once the random edits are done.
const Tagged* find(const Desk& desk, int id) {
    for (const Tagged& t : desk.records)
        if (t.id == id) return &t;
    return nullptr;
}

// Whether the base records left at a desk stand in another order than in the base. Removals and
// additions do not count: ids 0, 2, 1001, 3 are in order, while 0, 1001, 2, 1 are not, because 1
// comes after 2.
bool reordered(const Desk& desk, int baseCount) {
    int last = -1;
    for (const Tagged& t : desk.records)
        if (t.id < baseCount) {
            if (t.id < last) return true;
            last = t.id;
        }
    return false;
}

bool changed(const Record& r, const Record& base, int f) {
    return f < textFields ? r.text[f] != base.text[f] : r.number != base.number;
}

}  // namespace property

TEST(MergeRecords, RandomEditsAtTwoDesks) {
    using namespace property;
    constexpr int seeds = 2000;
    // Tallies that show the checks had something to work on. The first two count seeds, the third
    // counts records changed at both desks without a clash. Each must pass 2000 / 20 = 100 at the
    // end, so a change to the generator that starves a check makes the test fail.
    int conflictsSeen = 0, reorderedSeen = 0, bothChangedSeen = 0;
    for (int seed = 1; seed <= seeds; ++seed) {
        // Each seed starts its own generator, so a failing seed, named in the trace, can be run
        // alone.
        std::mt19937 rng(seed);
        Desk base;
        const int n = static_cast<int>(rng() % 13);
        for (int k = 0; k < n; ++k) {
            Record r;
            for (int f = 0; f < textFields; ++f)
                r.text[f] = "b" + std::to_string(k) + "." + std::to_string(f);
            r.number = k + 0.5;
            base.records.push_back({r, k});
        }
        // Values are dealt out before the shuffle and ids after it. The ids then follow the base's
        // order while the values do not, so sorting at a desk really moves records.
        std::shuffle(base.records.begin(), base.records.end(), rng);
        for (int i = 0; i < n; ++i) base.records[i].id = i;  // ids in the base's order
        Desk disk = base, here = base;
        disk.letter = 'D';
        disk.addBase = diskAdds;
        here.letter = 'H';
        here.addBase = hereAdds;
        randomEdits(disk, rng);
        randomEdits(here, rng);
        SCOPED_TRACE("seed " + std::to_string(seed));

        const RecordMerge m = mergeRecords(*storeOf(base), *storeOf(disk), *storeOf(here));

        // What each base record becomes, and each conflict.
        std::vector<std::pair<std::string, int>> settled;
        std::vector<std::pair<std::string, std::string>> conflicts;
        std::map<std::string, int> conflictIdOf;  // either version, to its base record
        int changedOnDisk = 0, removedOnDisk = 0, addedOnDisk = 0;
        for (int k = 0; k < n; ++k) {
            const Record& b = base.records[k].r;
            const Tagged* d = find(disk, k);
            const Tagged* h = find(here, k);
            // Removal counts for the disk even if this desk removed the record too.
            if (!d)
                ++removedOnDisk;
            else if (written(d->r) != written(b))
                ++changedOnDisk;
            if (d && h) {
                // The versions of a conflict differ only where the desks
                // clashed; every other change stands in both.
                Record merged = b, diskSide = b;
                bool clash = false;
                for (int f = 0; f < fieldNameCount; ++f) {
                    const bool dc = changed(d->r, b, f), hc = changed(h->r, b, f);
                    // Both desks changing a value to the same thing is no clash.
                    if (dc && hc && changed(d->r, h->r, f)) clash = true;
                    if (dc) copyValue(merged, d->r, f);
                    if (hc) copyValue(merged, h->r, f);
                    if (hc) copyValue(diskSide, h->r, f);
                    if (dc) copyValue(diskSide, d->r, f);
                }
                if (!clash) {
                    settled.push_back({written(merged), k});
                    bothChangedSeen += written(d->r) != written(b) && written(h->r) != written(b);
                } else {
                    conflicts.push_back({written(diskSide), written(merged)});
                    // Either version may be chosen later, so both lead back to the same base
                    // record.
                    conflictIdOf[written(diskSide)] = conflictIdOf[written(merged)] = k;
                }
            } else if (d && written(d->r) != written(b)) {
                // One desk removed the record and the other changed it, which must be asked about.
                // Removed at one desk and untouched at the other, it simply goes: it is put in
                // neither list and the result check will miss it if it survives.
                conflicts.push_back({written(d->r), "-"});
            } else if (h && written(h->r) != written(b)) {
                conflicts.push_back({"-", written(h->r)});
            }
        }
        for (const Tagged& t : disk.records)
            if (t.id >= n) {
                ++addedOnDisk;
                settled.push_back({written(t.r), t.id});
            }
        for (const Tagged& t : here.records)
            if (t.id >= n && !(t.id >= twins && find(disk, t.id)))
                settled.push_back({written(t.r), t.id});

        std::vector<std::pair<std::string, std::string>> got;
        for (const RecordConflict& c : m.conflicts) got.push_back({side(c.disk), side(c.here)});
        // Only the set of conflicts is compared here, so both lists are sorted first. The order of
        // records in the result is checked further down.
        std::sort(got.begin(), got.end());
        std::sort(conflicts.begin(), conflicts.end());
        ASSERT_EQ(got, conflicts);
        EXPECT_EQ(m.addedOnDisk, addedOnDisk);
        EXPECT_EQ(m.changedOnDisk, changedOnDisk);
        EXPECT_EQ(m.removedOnDisk, removedOnDisk);
        conflictsSeen += !conflicts.empty();

        // The header.
        const std::string want = here.title != "T" ? here.title : disk.title;
        EXPECT_EQ(m.dataTitle, want);
        std::vector<std::string> keptHere;
        if (here.title != "T" && disk.title != "T" && here.title != disk.title)
            keptHere.push_back("title");
        for (int f = 0; f < fieldNameCount; ++f) {
            const std::string& b = base.names[f];
            EXPECT_EQ(m.fieldNames[f], here.names[f] != b ? here.names[f] : disk.names[f]);
            if (here.names[f] != b && disk.names[f] != b && here.names[f] != disk.names[f])
                keptHere.push_back(f < 6 ? "name of field " + std::to_string(f + 1)
                                         : "numeric field's name");
        }
        EXPECT_EQ(m.keptHere, keptHere);

        // One desk untouched: the other desk's file as it stands.
        for (const auto& [untouched, other] : {std::pair(&here, &disk), std::pair(&disk, &here)})
            if (untouched->ops == 0) {
                // If both desks are untouched, both turns run and both expect the base.
                std::vector<std::string> want;
                for (const Tagged& t : other->records) want.push_back(written(t.r));
                EXPECT_EQ(entriesOf(m), want);
            }

        // The desk whose order the result must follow: the disk if it moved base records,
        // otherwise this desk if it did. Null means neither did, and the base's order stands.
        const Desk* order = reordered(disk, n) ? &disk : reordered(here, n) ? &here : nullptr;
        reorderedSeen += order != nullptr;
        for (const ConflictChoice choice :
             {ConflictChoice::disk, ConflictChoice::here, ConflictChoice::both}) {
            SCOPED_TRACE("choice " + std::to_string(static_cast<int>(choice)));
            const std::vector<ConflictChoice> choices(m.conflicts.size(), choice);
            auto out = std::make_unique<RecordStore>();
            // The merge must fit: at most 12 base records and 6 operations at each desk stay far
            // below the store's limit, even with both versions kept.
            ASSERT_TRUE(applyMerge(m, choices, *out));
            ASSERT_EQ(mergedCount(m, choices), out->recordCount);

            // Exactly the records the rule keeps: nothing lost, nothing made up.
            std::map<std::string, int> idOf;
            std::vector<std::string> want;
            for (const auto& [r, id] : settled) {
                want.push_back(r);
                idOf[r] = id;
            }
            for (std::size_t c = 0; c < m.conflicts.size(); ++c) {
                const RecordConflict& k = m.conflicts[c];
                std::vector<std::string> chosen;
                // A removed side has no record and adds nothing, whatever the choice. Choosing
                // both passes both tests.
                if (k.disk && choice != ConflictChoice::here) chosen.push_back(written(*k.disk));
                if (k.here && choice != ConflictChoice::disk) chosen.push_back(written(*k.here));
                for (const std::string& r : chosen) want.push_back(r);
            }
            std::vector<std::string> result;
            for (int i = 1; i <= out->recordCount; ++i) result.push_back(written(out->record(i)));
            std::vector<std::string> sortedResult = result;
            std::sort(sortedResult.begin(), sortedResult.end());
            std::sort(want.begin(), want.end());
            // Compared as sorted lists, so duplicates count too. The order checks below can then
            // take for granted that the right records are there.
            ASSERT_EQ(sortedResult, want);

            // Ids of the result's records, a conflict's by either side.
            auto idFor = [&](const std::string& r) {
                if (auto it = idOf.find(r); it != idOf.end()) return it->second;
                if (auto it = conflictIdOf.find(r); it != conflictIdOf.end()) return it->second;
                // Reached by a record that one desk changed and the other removed. It is in
                // neither map, but it is the desk's own record unaltered, so its text finds it
                // there.
                for (const Desk* desk : {&disk, &here})
                    for (const Tagged& t : desk->records)
                        if (written(t.r) == r) return t.id;
                return -1;
            };
            std::vector<int> ids;
            for (const std::string& r : result) ids.push_back(idFor(r));

            // The order: the records of the desk that gives it in its order,
            // each desk's additions in its order, each after the record it
            // followed at its desk, and the additions at a desk's end last,
            // the disk's first.
            auto inOrder = [&](const std::vector<int>& sequence) {
                std::vector<int> seen;
                for (int id : ids)
                    if (std::find(sequence.begin(), sequence.end(), id) != sequence.end() &&
                        (seen.empty() || seen.back() != id))
                        seen.push_back(id);
                std::vector<int> expected;
                for (int id : sequence)
                    if (std::find(seen.begin(), seen.end(), id) != seen.end())
                        expected.push_back(id);
                return seen == expected;
            };
            // The ids whose order is fixed: every record but the twins of the desk that gives the
            // order, or else the base's records. Twins are left out, since they may stand at
            // either desk's place.
            std::vector<int> skeleton;
            if (order) {
                for (const Tagged& t : order->records)
                    if (t.id < twins) skeleton.push_back(t.id);
            } else {
                for (int k = 0; k < n; ++k) skeleton.push_back(k);
            }
            EXPECT_TRUE(inOrder(skeleton));
            // (In a file the other desk reordered, additions follow their records there.)
            for (const Desk* desk : {&disk, &here}) {
                // When one desk gives the order, the other's additions follow anchors that may
                // have been moved, so their own sequence need not survive.
                if (order && desk != order) continue;
                std::vector<int> added;
                for (const Tagged& t : desk->records)
                    if (t.id >= n && t.id < twins) added.push_back(t.id);
                EXPECT_TRUE(inOrder(added)) << desk->letter;
            }
            std::vector<int> trailing[2];
            for (int side = 0; side < 2; ++side) {
                const Desk& desk = side == 0 ? disk : here;
                // Walks back from the end to the last base record, gathering the additions after
                // it. Twins are passed over without stopping the walk, and inserting at the front
                // restores the desk's order.
                for (auto t = desk.records.rbegin(); t != desk.records.rend() && t->id >= n; ++t)
                    if (t->id < twins) trailing[side].insert(trailing[side].begin(), t->id);
            }
            std::vector<int> tail = trailing[0];
            tail.insert(tail.end(), trailing[1].begin(), trailing[1].end());
            std::vector<int> end;
            for (std::size_t i = 0; i < ids.size(); ++i)
                if (ids[i] < twins) end.push_back(ids[i]);
            // Stops the test here if the result is too short, because the next line steps back
            // from the end by the tail's length.
            ASSERT_GE(end.size(), tail.size());
            EXPECT_EQ(std::vector<int>(end.end() - tail.size(), end.end()), tail);
            for (const Desk* desk : {&disk, &here}) {
                if (desk == order) continue;
                // The anchor is the last base record passed that also stands in the skeleton; -1
                // means none yet. Additions at the desk's end are cut off, since the tail check
                // has covered them.
                int anchor = -1, last = static_cast<int>(desk->records.size());
                while (last > 0 && desk->records[last - 1].id >= n) --last;
                for (int j = 0; j < last; ++j) {
                    const Tagged& t = desk->records[j];
                    // A record the ordering desk removed has no place in the skeleton, so it
                    // cannot be an anchor and the one before it is kept.
                    const bool inSkeleton =
                        std::find(skeleton.begin(), skeleton.end(), t.id) != skeleton.end();
                    if (t.id < n && inSkeleton) anchor = t.id;
                    if (t.id < n || t.id >= twins) continue;
                    // After the record it followed, before the next of the order.
                    const auto at = std::find(ids.begin(), ids.end(), t.id) - ids.begin();
                    // Searched from the back, because an anchor kept in both versions occurs twice
                    // and the addition must follow the second. The subtraction below turns the
                    // reverse position into an index: with five ids and the anchor at index 1,
                    // rend() - a is 2, less 1 gives 1.
                    const auto a = std::find(ids.rbegin(), ids.rend(), anchor);
                    if (a != ids.rend()) {
                        EXPECT_GT(at, ids.rend() - a - 1) << t.id;
                    }
                    auto next = anchor < 0
                                    ? skeleton.begin()
                                    : std::find(skeleton.begin(), skeleton.end(), anchor) + 1;
                    for (; next != skeleton.end(); ++next) {
                        // Additions of the ordering desk may fall on either side, so they are no
                        // bound. Records gone from the result are skipped too, and the first base
                        // record left must come after the addition. With skeleton 0, 1, 2, anchor
                        // 0 and record 1 gone, the addition has to stand between 0 and 2.
                        if (*next >= n) continue;
                        const auto b = std::find(ids.begin(), ids.end(), *next);
                        if (b == ids.end()) continue;
                        EXPECT_LT(at, b - ids.begin()) << t.id;
                        break;
                    }
                }
            }
        }
    }
    // The seeds reach what the rule is about.
    EXPECT_GT(conflictsSeen, seeds / 20);
    EXPECT_GT(reorderedSeen, seeds / 20);
    EXPECT_GT(bothChangedSeen, seeds / 20);
}

// With records that repeat and resemble each other no edit can be traced by
// its values, but a desk that changed nothing, or both desks changing alike,
// still leave one file as it stands and no question.
TEST(MergeRecords, RandomEditsOverAlikeRecords) {
    using namespace property;
    for (int seed = 1; seed <= 2000; ++seed) {
        std::mt19937 rng(seed);
        Desk base;
        // Set before the desk is copied, so the disk's edits draw from the same few values.
        base.alike = true;
        const int n = static_cast<int>(rng() % 13);
        for (int k = 0; k < n; ++k) base.records.push_back({freshRecord(base, rng), k});
        Desk disk = base;
        disk.letter = 'D';
        disk.addBase = diskAdds;
        randomEdits(disk, rng);
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::vector<std::string> want;
        for (const Tagged& t : disk.records) want.push_back(written(t.r));
        const auto b = storeOf(base), d = storeOf(disk);
        // The edited file is taken as the disk's, then as this desk's, then as both. All three
        // must give that file exactly, in its order. The raw pointers are good for the whole loop
        // because b and d own the stores.
        for (const auto& [from, to] : {std::pair(d.get(), b.get()), std::pair(b.get(), d.get()),
                                       std::pair(d.get(), d.get())}) {
            const RecordMerge m = mergeRecords(*b, *from, *to);
            EXPECT_EQ(entriesOf(m), want);
            EXPECT_TRUE(m.conflicts.empty());
            EXPECT_TRUE(m.keptHere.empty());
        }
    }
}

// Each member edits a Config in place. They are plain function pointers, so the lambdas in the
// table cannot capture anything.
struct ConfigCase {
    const char* name;
    void (*disk)(Config&);
    void (*here)(Config&);
    void (*merged)(Config&);  // applied to the base
};

TEST(MergeConfig, ItemByItem) {
    // Settings are merged value by value, down to the foreground and background of a colour and
    // the name and extension of a department. A value changed differently at both desks takes this
    // desk's, and there is no list of what was overruled.
    const ConfigCase cases[] = {
        {"untouched", [](Config&) {}, [](Config&) {}, [](Config&) {}},
        {"a colour from disk", [](Config& c) { c.colors.frame.fg = 3; }, [](Config&) {},
         [](Config& c) { c.colors.frame.fg = 3; }},
        {"foreground at one desk, background at the other",
         [](Config& c) { c.colors.highlight.fg = 3; }, [](Config& c) { c.colors.highlight.bg = 2; },
         [](Config& c) {
             // Foreground from the disk and background from this desk.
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
             // Neither value is the base's "OFFICE" or "OFF", so half a merge would show.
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
        // Each row starts from the same base, and want is the base with the expected edit applied,
        // so a setting the row does not touch must come through unchanged.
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
        // All departments are compared, not just the edited ones, so a change put in the wrong
        // place is caught.
        for (int i = 0; i < departmentCount; ++i) {
            EXPECT_EQ(got.departments[i].name, want.departments[i].name) << c.name << " " << i;
            EXPECT_EQ(got.departments[i].extension, want.departments[i].extension)
                << c.name << " " << i;
        }
    }
}

}  // namespace
}  // namespace quendal
