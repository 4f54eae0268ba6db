// qdl calendar: content lines folded at 75 octets, TEXT values escaped, UIDs
// that the seven values decide, and the events of the flag walk between
// --from and --until.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>

#include "qdl/calendar.h"
#include "qdl_run.h"

namespace quendal::qdl::test {
namespace {

namespace fs = std::filesystem;

// The tests work upwards from single functions to the whole command: folding, escaping and record
// keys first, then complete calendars from qdl run over a directory of small flag files.
// linesStartingWith picks one property out of a calendar, so a test can compare that property's
// values in order. The fixture writes the files and fixes SOURCE_DATE_EPOCH through Epoch, since
// the stamps would otherwise follow the files' times. The last test compares a whole calendar with
// a stored file.
std::string folded(std::string_view line) {
    std::string out;
    appendContentLine(out, line);
    return out;
}

TEST(QdlCalendarLines, FoldedAt75OctetsNeverInsideACharacterOrAnEscape) {
    // The lengths put the fold where it hurts. After 74 letters one octet is left, too few for a
    // two-octet character or an escape; after 73 two are left, so a three-octet character moves on
    // whole, while an escaped backslash just fits.
    const std::string a74(74, 'a'), a73(73, 'a');
    struct Case {
        const char* what;
        std::string line, out;
    } cases[] = {
        {"short", "VERSION:2.0", "VERSION:2.0\r\n"},
        {"75 octets stay whole", a74 + "b", a74 + "b\r\n"},
        {"76 octets", a74 + "bc", a74 + "b\r\n c\r\n"},
        // Continuations hold 74 octets after their blank.
        {"three lines", std::string(75 + 74 + 1, 'x'),
         std::string(75, 'x') + "\r\n " + std::string(74, 'x') + "\r\n x\r\n"},
        {"é across the fold goes whole to the next line", a74 + "\xC3\xA9",
         a74 + "\r\n \xC3\xA9\r\n"},
        {"a three-octet character", a73 + "\xE2\x94\x80z", a73 + "\r\n \xE2\x94\x80z\r\n"},
        {"a four-octet character", a73 + "\xF0\x9F\x94\xA7", a73 + "\r\n \xF0\x9F\x94\xA7\r\n"},
        {"an escape across the fold", a74 + "\\,", a74 + "\r\n \\,\r\n"},
        {"an escaped backslash ends before the fold", a73 + "\\\\,", a73 + "\\\\\r\n ,\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(folded(c.line), c.out) << c.what;
}

// Every line of every length from 1 to 300 of mixed widths: none passes 75
// octets, none begins inside a character, and unfolding gives the line back.
TEST(QdlCalendarLines, UnfoldingGivesEveryLineBack) {
    const std::string pieces[] = {"a", "\xC3\xA9", "\xE2\x94\x80", "\\,", "\xF0\x9F\x94\xA7"};
    std::string line;
    for (int n = 0; line.size() < 300; ++n) {
        // The index runs 0, 2, 4, 1, 3 and round again, adding 1, 3, 4, 2 and 2 octets. A round is
        // 12 octets, which does not divide 75, so the folds meet different pieces as the line
        // grows.
        line += pieces[std::size_t(n * 7 % 5)];
        const std::string out = folded(line);
        std::string unfolded;
        std::size_t at = 0;
        while (at < out.size()) {
            const std::size_t end = out.find("\r\n", at);
            ASSERT_NE(end, std::string::npos);
            const std::string_view physical(out.data() + at, end - at);
            // The limit counts the leading blank of a continuation but not the line break.
            ASSERT_LE(physical.size(), 75u) << line;
            std::string_view content = physical;
            // The blank belongs to the fold and not to the text; left in, it would turn up in the
            // unfolded line.
            if (at > 0) {
                ASSERT_EQ(content.substr(0, 1), " ");
                content.remove_prefix(1);
            }
            ASSERT_FALSE(content.empty());
            // In UTF-8 the octets after a character's first have the form 10xxxxxx, so a line
            // beginning with one would have split a character.
            ASSERT_NE(std::uint8_t(content[0]) & 0xC0, 0x80) << line;
            unfolded += content;
            at = end + 2;
            // Where the line is folded, no escape is open.
            const std::size_t last = unfolded.find_last_not_of('\\');
            // This is the length of the run of backslashes at the end. Backslashes pair off from
            // the left, so an odd run leaves one waiting for its partner: "a\" gives 1 and fails,
            // "a\\" gives 2 and passes.
            const std::size_t open = unfolded.size() - (last == std::string::npos ? 0 : last + 1);
            if (at < out.size()) {
                ASSERT_EQ(open % 2, 0u) << line;
            }
        }
        EXPECT_EQ(unfolded, line);
    }
}

// The three line endings each become a backslash and an n, with CR LF counting as one break and
// not two. Quotes, colons and octets beyond ASCII pass through unchanged.
TEST(QdlCalendarText, EscapedAsTheRfcAsks) {
    struct Case {
        std::string text, out;
    } cases[] = {
        {"PUMP 1", "PUMP 1"},
        {"A, B; C", "A\\, B\\; C"},
        {"C:\\OIL", "C:\\\\OIL"},
        {"line\nnext", "line\\nnext"},
        {"dos\r\nline", "dos\\nline"},
        {"mac\rline", "mac\\nline"},
        {"\"quoted\": kept", "\"quoted\": kept"},
        {"B\xC3\xA9TON", "B\xC3\xA9TON"},
    };
    for (const Case& c : cases) {
        std::string out;
        appendIcalText(out, c.text);
        EXPECT_EQ(out, c.out) << c.text;
    }
}

Record record(std::array<std::string, 6> texts, double number) {
    Record r;
    r.text = std::move(texts);
    r.number = number;
    return r;
}

// The key follows the seven values and nothing else; each value counts,
// blanks and the number's fraction too.
TEST(QdlCalendarUid, TheSevenValuesDecideTheKey) {
    const Record base = record({"240101", "SITE", "ACTION", "", "", ""}, 250110);
    // The expected key is not written out, only its length; the cases below compare keys with each
    // other.
    const std::string key = recordKey(base);
    EXPECT_EQ(key.size(), 16u);
    EXPECT_EQ(recordKey(record({"240101", "SITE", "ACTION", "", "", ""}, 250110)), key);
    struct Change {
        const char* what;
        Record r;
    } changes[] = {
        {"text 1", record({"240102", "SITE", "ACTION", "", "", ""}, 250110)},
        {"text 6", record({"240101", "SITE", "ACTION", "", "", "X"}, 250110)},
        {"a trailing blank", record({"240101", "SITE ", "ACTION", "", "", ""}, 250110)},
        {"texts moved between fields", record({"240101", "SITEACTION", "", "", "", ""}, 250110)},
        {"the number", record({"240101", "SITE", "ACTION", "", "", ""}, 250111)},
        {"a fraction", record({"240101", "SITE", "ACTION", "", "", ""}, 250110.5)},
    };
    for (const Change& c : changes) EXPECT_NE(recordKey(c.r), key) << c.what;

    // The file, the record's place and the field names are not in it.
    RecordStore a, b;
    // One store names a field and the other does not, and the file names and record numbers differ
    // as well, yet the keys must agree. Otherwise a record that moved to another file would come
    // back as a new event.
    a.fieldNames[1] = "SITE OF WORK";
    const Day day{2025, 1, 10};
    EXPECT_EQ(recordEvent(day, "1001.FFF", 1, base, a).key,
              recordEvent(day, "1107.GGG", 9, base, b).key);
}

// Gives what follows the prefix on each line that begins with it, in the order of the text. A
// folded value yields its first line only, since continuations begin with a blank.
std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        const std::string line = text.substr(at, end - at);
        if (line.rfind(prefix, 0) == 0) out.push_back(line.substr(prefix.size()));
        // Without this stop, npos + 2 would wrap round to 1 and the loop would start over without
        // end.
        if (end == std::string::npos) break;
        at = end + 2;
    }
    return out;
}

// Numbering runs over the whole calendar, not file by file: the copy in 1002.FFF becomes -3 after
// the two in 1001.FFF. The first keeps the plain key, and the other record between them does not
// disturb the count.
TEST(QdlCalendarUid, ExactDuplicatesAreNumberedSoEachUidIsUnique) {
    const Record r = record({"", "SITE", "", "", "", ""}, 250110);
    const Record other = record({"", "OTHER", "", "", "", ""}, 250110);
    RecordStore store;
    const Day day{2025, 1, 10};
    const std::string text = calendarText(
        {recordEvent(day, "1001.FFF", 1, r, store), recordEvent(day, "1001.FFF", 2, other, store),
         recordEvent(day, "1001.FFF", 3, r, store), recordEvent(day, "1002.FFF", 1, r, store)},
        0);
    const std::string k = recordKey(r), o = recordKey(other);
    EXPECT_EQ(linesStartingWith(text, "UID:"),
              (std::vector<std::string>{k + "@quendal", o + "@quendal", k + "-2@quendal",
                                        k + "-3@quendal"}));
}

// Writes a settings file of 50 items: ten on the first line, then a name and an extension for each
// of 20 departments. Departments past the end of the list get "*".
std::string settings(const std::string& start, const std::vector<std::string>& extensions) {
    std::string s = "15,1,15,1,15,4,15,1,\"" + start + "\",\"C\"\r\n";
    for (std::size_t d = 0; d < 20; ++d)
        s += "\"  DEPARTMENT        \",\"" + (d < extensions.size() ? extensions[d] : "*") +
             "\"\r\n";
    return s;
}

// One record line. The due number goes in unquoted and as given, so a test can also write 0 or
// 240101.5.
std::string flag(const std::string& site, const std::string& due) {
    return "\"DONE\",\"" + site + "\",\"ACT\",\"\",\"\",\"\"," + due;
}

// SOURCE_DATE_EPOCH set for one scope, as it was afterwards.
struct Epoch {
    // Empty when the variable was not set, which the destructor must tell apart from one set to an
    // empty text.
    std::optional<std::string> old;
    explicit Epoch(const char* value) {
        // The value is copied because getenv's pointer may no longer hold good once setenv has
        // run.
        if (const char* v = std::getenv("SOURCE_DATE_EPOCH")) old = v;
        if (value)
            ::setenv("SOURCE_DATE_EPOCH", value, 1);
        else
            ::unsetenv("SOURCE_DATE_EPOCH");
    }
    ~Epoch() {
        if (old)
            ::setenv("SOURCE_DATE_EPOCH", old->c_str(), 1);
        else
            ::unsetenv("SOURCE_DATE_EPOCH");
    }
};

// FFF over the year's turn, 1011 to 1101 (1102 missing), and GGG.
struct CalendarFixture : ::testing::Test {
    TempDir dir;
    // Built before SetUp and destroyed after the test body, so an Epoch inside a test covers this
    // one for a while and then puts it back.
    Epoch epoch{"1700000000"};
    void SetUp() override {
        // FFF stands in two departments, yet the tests expect its events once; "*" brings none.
        // The walk goes from 1012 to 1101 and ends at the missing 1102, so the event in 1103.FFF
        // must not appear.
        put("QDLCOLOR.DAT", settings("1011", {"FFF", "*", "GGG", "FFF"}));
        put("1011.FFF",
            dataFile({flag("PUMP", "241231"), flag("NEVER", "0"), flag("NO DAY", "241301"),
                      flag("HALF", "240101.5"), flag("JAN", "250101")}));
        put("1012.FFF", dataFile({flag("TOWER", "240601")}));
        put("1101.FFF", dataFile({flag("LATE", "991231")}));
        put("1103.FFF", dataFile({flag("UNREACHED", "250102")}));
        put("1011.GGG", dataFile({flag("GATE", "240301")}));
    }
    void put(const std::string& name, const std::string& bytes) {
        writeFile(dir.path() / name, bytes);
    }
    // The directory goes last, after the options, so a test that passes an operand of its own ends
    // up with two.
    QdlRun calendar(std::vector<std::string> args) {
        args.insert(args.begin(), "calendar");
        args.push_back(dir.path().string());
        return qdl(args);
    }
};

// The order is that of the files, FFF's before GGG's, and not of the dates: 19991231 comes fourth.
// Two-digit years fall on both sides of 2000, with 99 read as 1999 and 24 as 2024.
TEST_F(CalendarFixture, AnEventOnEachRecordsDayInWalkOrder) {
    const QdlRun r = calendar({});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // Numbers that are no day (0, 241301, 240101.5) give no event.
    EXPECT_EQ(
        linesStartingWith(r.out, "DTSTART;VALUE=DATE:"),
        (std::vector<std::string>{"20241231", "20250101", "20240601", "19991231", "20240301"}));
    // The day after, past a month's and a year's end.
    EXPECT_EQ(
        linesStartingWith(r.out, "DTEND;VALUE=DATE:"),
        (std::vector<std::string>{"20250101", "20250102", "20240602", "20000101", "20240302"}));
    EXPECT_EQ(linesStartingWith(r.out, "SUMMARY:"),
              (std::vector<std::string>{"PUMP - ACT", "JAN - ACT", "TOWER - ACT", "LATE - ACT",
                                        "GATE - ACT"}));
    EXPECT_EQ(linesStartingWith(r.out, "DTSTAMP:"),
              std::vector<std::string>(5, "20231114T221320Z"));
    // Both texts are 15 octets long, the second counting its line break.
    EXPECT_EQ(r.out.substr(0, 15), "BEGIN:VCALENDAR");
    EXPECT_EQ(r.out.substr(r.out.size() - 15), "END:VCALENDAR\r\n");
}

// The event on 2024-06-01 shows that both bounds take in their own day: it stays with --from or
// --until on that date and goes with --from a day later. A range without events still ends with
// status 0, and the department may be typed in small letters.
TEST_F(CalendarFixture, FromAndUntilTakeTheirOwnDaysIn) {
    struct Case {
        std::vector<std::string> options;
        std::vector<std::string> days;
    } cases[] = {
        {{"--from", "2024-06-01"}, {"20241231", "20250101", "20240601"}},
        {{"--from=2024-06-02"}, {"20241231", "20250101"}},
        {{"--until", "2024-06-01"}, {"20240601", "19991231", "20240301"}},
        {{"--from", "2024-12-31", "--until", "2024-12-31"}, {"20241231"}},
        {{"--from", "2030-01-01"}, {}},
        {{"--department", "ggg"}, {"20240301"}},
    };
    for (const Case& c : cases) {
        const QdlRun r = calendar(c.options);
        EXPECT_EQ(r.status, 0) << c.options[0];
        EXPECT_EQ(linesStartingWith(r.out, "DTSTART;VALUE=DATE:"), c.days) << c.options[0];
    }
}

// 2025-1-10 lacks a zero, and 2025-02-29 has the right form but is no day, as 2025 is not a leap
// year. "extra" fails because the fixture adds its own directory after it.
TEST_F(CalendarFixture, MistakesAreUsageErrors) {
    struct Case {
        std::vector<std::string> options;
        std::string err;
    } cases[] = {
        {{"--from", "2025-1-10"},
         "qdl: calendar: --from '2025-1-10' is not a date of the form YYYY-MM-DD\n"},
        {{"--until", "2025-02-29"},
         "qdl: calendar: --until '2025-02-29' is not a date of the form YYYY-MM-DD\n"},
        {{"--from", "1001"}, "qdl: calendar: --from '1001' is not a date of the form YYYY-MM-DD\n"},
        {{"--from", "2025-03-01", "--until", "2025-02-28"},
         "qdl: calendar: --from 2025-03-01 comes after --until 2025-02-28\n"},
        {{"-f", "csv"}, "qdl: calendar takes no option '-f'\n"},
        {{"--date", "2025-01-01"}, "qdl: calendar takes no option '--date'\n"},
        {{"extra"}, "qdl: calendar: one directory at most\n"},
    };
    for (const Case& c : cases) {
        const QdlRun r = calendar(c.options);
        EXPECT_EQ(r.status, usageStatus) << c.options[0];
        // Cuts off the usage text that may follow the message; where there is none, find gives
        // npos and the whole text is compared.
        EXPECT_EQ(r.err.substr(0, r.err.find("usage:")), c.err) << c.options[0];
        EXPECT_EQ(r.out, "");
    }
    // It needs a name: an unnamed Epoch would be destroyed at the end of its own statement, before
    // qdl runs.
    const Epoch bad("soon");
    const QdlRun r = calendar({});
    EXPECT_EQ(r.status, usageStatus);
    EXPECT_EQ(r.err, "qdl: calendar: SOURCE_DATE_EPOCH 'soon' is not a number of seconds\n");
}

// Texts as due shows them: CP437 as UTF-8, control characters visible,
// trailing blanks dropped, each under its own file's name for the field.
TEST_F(CalendarFixture, SummaryAndDescriptionShowTheTextsAsDueDoes) {
    put("QDLCOLOR.DAT", settings("1011", {"FFF"}));
    // The first record has a text in CP437, an escape sequence and two fields of the same name.
    // The second has only its first text, as blanks alone count as empty. The third fills field 2,
    // which the header leaves without a name.
    put("1011.FFF",
        dataFile({"\"240101\",\"\",\"B\x82TON, WEST \",\"\x1b[2J\",\"\",\"LAST\",250110",
                  "\"DONE\",\"  \",\"\",\"\",\"\",\"\",250111",
                  "\"\",\"SITE\",\"\",\"\",\"\",\"\",250112"},
                 "\"DATE DONE\",\"\",\"ACTION\",\"ACTION\",\"\",\"NOTE\",\"DUE\""));
    // The walk then ends after 1011.FFF, so the lists below hold these three records alone.
    fs::remove(dir.path() / "1012.FFF");
    const QdlRun r = calendar({});
    EXPECT_EQ(r.status, 0);
    // The first and last texts stay out of the summary, so the second record, with just "DONE",
    // falls back on its file and record number.
    EXPECT_EQ(linesStartingWith(r.out, "SUMMARY:"),
              (std::vector<std::string>{"B\xC3\xA9TON\\, WEST - ^[[2J", "File 1011.FFF\\, record 2",
                                        "SITE"}));
    // Undoes the folding by removing each line break with its blank, three octets at a time. The
    // long descriptions would otherwise be cut at their first line.
    const std::string unfolded = [&] {
        std::string s = r.out;
        for (std::size_t at; (at = s.find("\r\n ")) != std::string::npos;) s.erase(at, 3);
        return s;
    }();
    // Both ACTION fields are listed, empty texts are left out, and a field without a name is
    // called by its number, here field2. File and record come last.
    EXPECT_EQ(linesStartingWith(unfolded, "DESCRIPTION:"),
              (std::vector<std::string>{
                  "DATE DONE: 240101\\nACTION: B\xC3\xA9TON\\, WEST\\nACTION: ^[[2J\\n"
                  "NOTE: LAST\\nFile 1011.FFF\\, record 1",
                  "DATE DONE: DONE\\nFile 1011.FFF\\, record 2",
                  "field2: SITE\\nFile 1011.FFF\\, record 3"}));
}

TEST_F(CalendarFixture, TheStampIsTheNewestFlagFilesTimeWithoutSourceDateEpoch) {
    // Hides the fixture's value, which would otherwise decide the stamp.
    const Epoch none(nullptr);
    const auto touch = [&](const char* name, std::time_t t) {
        const utimbuf times{t, t};
        ASSERT_EQ(::utime((dir.path() / name).c_str(), &times), 0);
    };
    // The files were written just now, so they first get one old time; any left alone would be the
    // newest. The settings file is set back with them.
    for (const char* name : {"QDLCOLOR.DAT", "1011.FFF", "1012.FFF", "1101.FFF", "1011.GGG"})
        touch(name, 1600000000);
    touch("1012.FFF", 1650000000);  // the newest of FFF's walk
    touch("1103.FFF", 1800000000);  // never reached
    EXPECT_EQ(linesStartingWith(calendar({}).out, "DTSTAMP:")[0], "20220415T052000Z");
    // GGG's walk reads 1011.GGG and not 1012.FFF, so the later time of FFF's file does not count
    // here.
    EXPECT_EQ(linesStartingWith(calendar({"--department", "GGG"}).out, "DTSTAMP:")[0],
              "20200913T122640Z");
    // The same files give the same bytes.
    EXPECT_EQ(calendar({}).out, calendar({}).out);
}

TEST_F(CalendarFixture, AnOutputFileIsTheWholeCalendarOrLeftAsItWas) {
    // The output has a directory of its own, so that its names can be listed apart from the flag
    // files.
    TempDir outDir;
    const std::string target = (outDir.path() / "due.ics").string();
    QdlRun r = calendar({"-o", target});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
    const std::string whole = readFile(target);
    EXPECT_EQ(whole, calendar({}).out);

    // A file that is there but cannot be read ends the walk with an error, unlike a missing one,
    // which is its normal end.
    put("1012.FFF", "garbled");
    r = calendar({"-o", target});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("1012.FFF: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("qdl: " + target + ": not written, as the walk stopped short\n"),
              std::string::npos)
        << r.err;
    // The calendar from the first run must survive the failed one byte for byte, with no
    // half-written file beside it.
    EXPECT_EQ(readFile(target), whole);
    EXPECT_EQ(namesBesideLocks(outDir.path()), std::vector<std::string>{"due.ics"});

    // On standard output what was found comes, and the status tells.
    r = calendar({});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(linesStartingWith(r.out, "DTSTART;VALUE=DATE:"),
              (std::vector<std::string>{"20241231", "20250101", "20240301"}));

    const std::string nowhere = (outDir.path() / "no" / "due.ics").string();
    // With the garbled file gone the walk succeeds, so the error can come only from the missing
    // output directory.
    fs::remove(dir.path() / "1012.FFF");
    r = calendar({"-o", nowhere});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "qdl: " + nowhere + ": cannot be written: No such file or directory\n");
}

TEST(QdlCalendarSamples, TheSamplesCalendarByteForByte) {
    // The stored calendar contains stamps, so the time must be fixed; the samples' own file times
    // would differ from one checkout to the next.
    const Epoch epoch("1767225600");
    const QdlRun r = qdl({"calendar", QUENDAL_SAMPLES_DIR});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // The stored file is found beside this source file, whatever directory the test is run from. A
    // wanted change in the calendar's output has to be made there too.
    EXPECT_EQ(r.out, readFile(fs::path(__FILE__).parent_path() / "data" / "calendar_samples.ics"));
}

}  // namespace
}  // namespace quendal::qdl::test
