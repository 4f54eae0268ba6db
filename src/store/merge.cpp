#include "store/merge.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <tuple>

namespace quendal {

namespace {

// Exactly as stored: a NaN is itself and -0 is not 0, so a record always
// equals its own copy and no change hides behind ==.
bool sameNumber(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

bool sameRecord(const Record& a, const Record& b) {
    return a.text == b.text && sameNumber(a.number, b.number);
}

int equalValues(const Record& a, const Record& b) {
    int n = sameNumber(a.number, b.number) ? 1 : 0;
    for (int f = 0; f < textFields; ++f) n += a.text[f] == b.text[f] ? 1 : 0;
    return n;
}

// A record kept at a desk with most of its seven values is that record
// changed; with fewer it is taken for a removal and an addition. Editing
// three values of one record keeps four.
constexpr int changeMajority = 4;

std::vector<const Record*> recordsOf(const RecordStore& store) {
    const int count = std::clamp(store.recordCount, 0, maxRecords);
    std::vector<const Record*> out;
    out.reserve(count);
    for (int i = 1; i <= count; ++i) out.push_back(&store.record(i));
    return out;
}

// One desk's records aligned with the base.
struct Alignment {
    std::vector<const Record*> records;  // the desk's, in its order
    std::vector<int> baseOf;             // per desk record: its base record, -1 added
    std::vector<int> deskOf;             // per base record: its desk record, -1 removed
    bool reordered = false;              // its base records are not in the base's order

    bool added(int j) const { return baseOf[j] < 0; }
};

// First the longest run of records equal in all seven values in the base's
// order. The rest of the base is paired with the rest of the desk by most
// equal values: all seven (a record a sort moved), or at least
// changeMajority (a record changed); ties go to a record between the same
// unchanged neighbours, then to the nearer place within them. What stays unpaired was
// removed (base) or added (desk).
Alignment align(const std::vector<const Record*>& base, std::vector<const Record*> desk) {
    const int n = static_cast<int>(base.size());
    const int m = static_cast<int>(desk.size());
    Alignment a;
    a.records = std::move(desk);
    a.baseOf.assign(m, -1);
    a.deskOf.assign(n, -1);
    const auto& d = a.records;

    std::vector<char> same(static_cast<std::size_t>(n) * m);
    auto eq = [&](int i, int j) -> char& { return same[static_cast<std::size_t>(i) * m + j]; };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j) eq(i, j) = char(sameRecord(*base[i], *d[j]));

    // Longest common run, from the ends so the walk below goes forward.
    std::vector<int> lcs(static_cast<std::size_t>(n + 1) * (m + 1), 0);
    auto at = [&](int i, int j) -> int& { return lcs[static_cast<std::size_t>(i) * (m + 1) + j]; };
    for (int i = n - 1; i >= 0; --i)
        for (int j = m - 1; j >= 0; --j)
            at(i, j) = eq(i, j) ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
    std::vector<int> gapOfBase(n), gapOfDesk(m);  // how many of the run come before
    int run = 0;
    for (int i = 0, j = 0; i < n || j < m;) {
        if (i < n && j < m && eq(i, j) && at(i, j) == at(i + 1, j + 1) + 1) {
            a.deskOf[i] = j;
            a.baseOf[j] = i;
            gapOfBase[i++] = run;
            gapOfDesk[j++] = run;
            ++run;
        } else if (j >= m || (i < n && at(i + 1, j) >= at(i, j + 1))) {
            gapOfBase[i++] = run;
        } else {
            gapOfDesk[j++] = run;
        }
    }

    // Where a record stands within its gap: a record inserted before the gap
    // moves every place after it, not the order within.
    std::vector<int> rankOfBase(n), rankOfDesk(m);
    for (int i = 1; i < n; ++i)
        rankOfBase[i] = gapOfBase[i - 1] == gapOfBase[i] ? rankOfBase[i - 1] + 1 : 0;
    for (int j = 1; j < m; ++j)
        rankOfDesk[j] = gapOfDesk[j - 1] == gapOfDesk[j] ? rankOfDesk[j - 1] + 1 : 0;

    struct Candidate {
        int values, i, j;
        bool sameGap;
        int distance;  // within the gap where both share one, else in the file
    };
    std::vector<Candidate> candidates;
    for (int i = 0; i < n; ++i) {
        if (a.deskOf[i] >= 0) continue;
        for (int j = 0; j < m; ++j) {
            if (a.baseOf[j] >= 0) continue;
            const int v = equalValues(*base[i], *d[j]);
            if (v < changeMajority) continue;
            const bool sameGap = gapOfBase[i] == gapOfDesk[j];
            candidates.push_back(
                {v, i, j, sameGap,
                 sameGap ? std::abs(rankOfBase[i] - rankOfDesk[j]) : std::abs(i - j)});
        }
    }
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& x, const Candidate& y) {
        return std::tuple(-x.values, !x.sameGap, x.distance, x.i, x.j) <
               std::tuple(-y.values, !y.sameGap, y.distance, y.i, y.j);
    });
    for (const Candidate& c : candidates)
        if (a.deskOf[c.i] < 0 && a.baseOf[c.j] < 0) {
            a.deskOf[c.i] = c.j;
            a.baseOf[c.j] = c.i;
        }

    int last = -1;
    for (int j = 0; j < m; ++j) {
        if (a.baseOf[j] < 0) continue;
        if (a.baseOf[j] < last) a.reordered = true;
        last = a.baseOf[j];
    }
    return a;
}

// Value by value: a value changed at one desk is taken, the same new value at
// both is taken once; false where the desks changed one value differently.
template <class T, class Same>
bool mergeValue(const T& base, const T& disk, const T& here, T& out, Same same) {
    if (same(disk, here) || same(here, base)) {
        out = disk;
        return true;
    }
    out = here;
    return same(disk, base);
}

bool mergeRecord(const Record& base, const Record& disk, const Record& here, Record& out) {
    auto sameText = [](const std::string& x, const std::string& y) { return x == y; };
    bool clean = mergeValue(base.number, disk.number, here.number, out.number, sameNumber);
    for (int f = 0; f < textFields; ++f)
        clean =
            mergeValue(base.text[f], disk.text[f], here.text[f], out.text[f], sameText) && clean;
    return clean;
}

template <class T, class Same>
void mergeHeaderItem(const T& base, const T& disk, const T& here, T& out, const char* name,
                     std::vector<std::string>& keptHere, Same same) {
    if (!mergeValue(base, disk, here, out, same)) keptHere.push_back(name);
}

}  // namespace

RecordMerge mergeRecords(const RecordStore& base, const RecordStore& disk,
                         const RecordStore& here) {
    RecordMerge m;
    auto sameText = [](const std::string& x, const std::string& y) { return x == y; };
    mergeHeaderItem(base.dataTitle, disk.dataTitle, here.dataTitle, m.dataTitle, "title",
                    m.keptHere, sameText);
    mergeHeaderItem(base.dateLine, disk.dateLine, here.dateLine, m.dateLine, "date line",
                    m.keptHere, sameText);
    for (int f = 0; f < fieldNameCount; ++f) {
        const std::string name = f + 1 < fieldNameCount ? "name of field " + std::to_string(f + 1)
                                                        : std::string("numeric field's name");
        mergeHeaderItem(base.fieldNames[f], disk.fieldNames[f], here.fieldNames[f], m.fieldNames[f],
                        name.c_str(), m.keptHere, sameText);
    }
    mergeHeaderItem(base.fieldCount, disk.fieldCount, here.fieldCount, m.fieldCount, "field count",
                    m.keptHere, sameNumber);

    const std::vector<const Record*> b = recordsOf(base);
    const int n = static_cast<int>(b.size());
    const Alignment d = align(b, recordsOf(disk));
    const Alignment h = align(b, recordsOf(here));

    // What becomes of each base record.
    std::vector<std::optional<MergedEntry>> outcome(n);
    for (int k = 0; k < n; ++k) {
        const Record* dr = d.deskOf[k] < 0 ? nullptr : d.records[d.deskOf[k]];
        const Record* hr = h.deskOf[k] < 0 ? nullptr : h.records[h.deskOf[k]];
        const bool dChanged = dr && !sameRecord(*dr, *b[k]);
        const bool hChanged = hr && !sameRecord(*hr, *b[k]);
        if (dr)
            m.changedOnDisk += dChanged ? 1 : 0;
        else
            ++m.removedOnDisk;
        if (dr && hr) {
            Record merged;
            if (mergeRecord(*b[k], *dr, *hr, merged)) {
                outcome[k] = MergedEntry{std::move(merged), -1};
            } else {
                // Narrowed to the values changed differently: each version
                // carries every change that met no other, so whichever the
                // user keeps loses only what the screen showed.
                Record diskSide;
                mergeRecord(*b[k], *hr, *dr, diskSide);
                outcome[k] = MergedEntry{std::nullopt, static_cast<int>(m.conflicts.size())};
                m.conflicts.push_back({std::move(diskSide), std::move(merged)});
            }
        } else if ((dr && dChanged) || (hr && hChanged)) {
            outcome[k] = MergedEntry{std::nullopt, static_cast<int>(m.conflicts.size())};
            m.conflicts.push_back({dr ? std::optional<Record>(*dr) : std::nullopt,
                                   hr ? std::optional<Record>(*hr) : std::nullopt});
        }
    }

    // A record added at both desks alike is the disk's alone.
    std::vector<char> dropped(h.records.size(), 0);
    {
        std::vector<char> used(d.records.size(), 0);
        for (std::size_t j = 0; j < h.records.size(); ++j) {
            if (!h.added(static_cast<int>(j))) continue;
            for (std::size_t i = 0; i < d.records.size(); ++i)
                if (d.added(static_cast<int>(i)) && !used[i] &&
                    sameRecord(*d.records[i], *h.records[j])) {
                    used[i] = dropped[j] = 1;
                    break;
                }
        }
    }
    for (std::size_t i = 0; i < d.records.size(); ++i)
        m.addedOnDisk += d.added(static_cast<int>(i));

    // The order: a desk that reordered the base records gives it (the disk
    // where both did), else the base. Each addition of a desk, and in a
    // reordered file each base record that only the other desk kept, follows
    // the nearest base record before it at its desk; additions after a desk's
    // last base record close the file, the disk's first.
    const Alignment* order = d.reordered ? &d : h.reordered ? &h : nullptr;
    auto inOrder = [&](int k) { return !order || order->deskOf[k] >= 0; };
    auto trailingFrom = [](const Alignment& a) {
        int j = static_cast<int>(a.records.size());
        while (j > 0 && a.added(j - 1)) --j;
        return j;
    };
    const int dTrail = trailingFrom(d), hTrail = trailingFrom(h);

    // Per desk, what follows each base record (index k + 1; 0 the start).
    struct Placed {
        const Record* record;  // an addition, or nothing for base record `base`
        int base;
    };
    using Follows = std::vector<std::vector<Placed>>;
    auto followers = [&](const Alignment& a, int trail, const std::vector<char>* skip) {
        Follows f(n + 1);
        if (&a == order) return f;
        int anchor = -1;
        for (int j = 0; j < trail; ++j) {
            const int k = a.baseOf[j];
            if (k >= 0 && inOrder(k)) {
                anchor = k;
            } else if (k >= 0) {
                if (outcome[k]) f[anchor + 1].push_back({nullptr, k});
            } else if (!skip || !(*skip)[j]) {
                f[anchor + 1].push_back({a.records[j], -1});
            }
        }
        return f;
    };
    const Follows dFollow = followers(d, dTrail, nullptr);
    const Follows hFollow = followers(h, hTrail, &dropped);

    auto emitBase = [&](int k) {
        if (outcome[k]) m.entries.push_back(*outcome[k]);
    };
    auto emitFollowers = [&](int slot) {
        for (const Follows* f : {&dFollow, &hFollow})
            for (const Placed& p : (*f)[slot]) {
                if (p.record)
                    m.entries.push_back({*p.record, -1});
                else
                    emitBase(p.base);
            }
    };
    emitFollowers(0);
    if (order) {
        const int trail = order == &d ? dTrail : hTrail;
        for (int j = 0; j < trail; ++j) {
            const int k = order->baseOf[j];
            if (k < 0) {
                if (order == &h && dropped[j]) continue;
                m.entries.push_back({*order->records[j], -1});
                continue;
            }
            emitBase(k);
            emitFollowers(k + 1);
        }
    } else {
        for (int k = 0; k < n; ++k) {
            emitBase(k);
            emitFollowers(k + 1);
        }
    }
    for (std::size_t j = dTrail; j < d.records.size(); ++j)
        m.entries.push_back({*d.records[j], -1});
    for (std::size_t j = hTrail; j < h.records.size(); ++j)
        if (!dropped[j]) m.entries.push_back({*h.records[j], -1});
    return m;
}

namespace {

// The records one conflict keeps under a choice, in order.
std::vector<const Record*> kept(const RecordConflict& c, ConflictChoice choice) {
    std::vector<const Record*> out;
    if (c.disk && choice != ConflictChoice::here) out.push_back(&*c.disk);
    if (c.here && choice != ConflictChoice::disk) out.push_back(&*c.here);
    return out;
}

bool validConflict(const RecordMerge& merge, int index) {
    return index >= 0 && index < static_cast<int>(merge.conflicts.size());
}

}  // namespace

int mergedCount(const RecordMerge& merge, const std::vector<ConflictChoice>& choices) {
    int n = 0;
    for (const MergedEntry& e : merge.entries) {
        if (e.record) {
            ++n;
        } else if (validConflict(merge, e.conflict)) {
            const auto c = static_cast<std::size_t>(e.conflict);
            n += static_cast<int>(
                kept(merge.conflicts[c], c < choices.size() ? choices[c] : ConflictChoice::both)
                    .size());
        }
    }
    return n;
}

bool applyMerge(const RecordMerge& merge, const std::vector<ConflictChoice>& choices,
                RecordStore& into) {
    if (choices.size() != merge.conflicts.size()) return false;
    for (const MergedEntry& e : merge.entries)
        if (!e.record && !validConflict(merge, e.conflict)) return false;
    if (mergedCount(merge, choices) > maxRecords) return false;

    into.fieldNames = merge.fieldNames;
    into.dataTitle = merge.dataTitle;
    into.dateLine = merge.dateLine;
    into.fieldCount = merge.fieldCount;
    int n = 0;
    for (const MergedEntry& e : merge.entries) {
        if (e.record) {
            into.record(++n) = *e.record;
            continue;
        }
        const auto c = static_cast<std::size_t>(e.conflict);
        for (const Record* r : kept(merge.conflicts[c], choices[c])) into.record(++n) = *r;
    }
    // Emptied in place, as a clear of the store does: a later add finds blank slots.
    for (int i = n + 1; i <= slotBound; ++i) {
        for (std::string& t : into.slots[i].text) t.clear();
        into.slots[i].number = 0;
    }
    into.recordCount = n;
    return true;
}

Config mergeConfig(const Config& base, const Config& disk, const Config& here) {
    Config out = here;
    auto item = [](const auto& b, const auto& d, const auto& h, auto& o) { o = h != b ? h : d; };
    const auto pair = [&](const ColorPair& b, const ColorPair& d, const ColorPair& h,
                          ColorPair& o) {
        item(b.fg, d.fg, h.fg, o.fg);
        item(b.bg, d.bg, h.bg, o.bg);
    };
    const ColorRoles &b = base.colors, &d = disk.colors, &h = here.colors;
    ColorRoles& o = out.colors;
    pair(b.normal, d.normal, h.normal, o.normal);
    pair(b.frame, d.frame, h.frame, o.frame);
    pair(b.highlight, d.highlight, h.highlight, o.highlight);
    pair(b.accent, d.accent, h.accent, o.accent);
    item(base.flagStartFile, disk.flagStartFile, here.flagStartFile, out.flagStartFile);
    item(base.defaultDrive, disk.defaultDrive, here.defaultDrive, out.defaultDrive);
    for (int i = 0; i < departmentCount; ++i) {
        item(base.departments[i].name, disk.departments[i].name, here.departments[i].name,
             out.departments[i].name);
        item(base.departments[i].extension, disk.departments[i].extension,
             here.departments[i].extension, out.departments[i].extension);
    }
    return out;
}

}  // namespace quendal
