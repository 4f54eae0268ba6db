// qdl calendar: the flag records whose number is a date, as an iCalendar
// file of all-day events, for a calendar program that subscribes to it.
#include "qdl/calendar.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <optional>

#include "qdl/output.h"
#include "qdl/qdl.h"
#include "qdl/table.h"
#include "qdl/text.h"

namespace quendal::qdl {

namespace fs = std::filesystem;

void appendIcalText(std::string& out, std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        switch (c) {
            case '\\':
            case ';':
            case ',':
                out += '\\';
                out += c;
                break;
            case '\r':
                if (i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
                out += "\\n";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                out += c;
        }
    }
}

void appendContentLine(std::string& out, std::string_view line) {
    constexpr std::size_t limit = 75;
    std::size_t room = limit;
    while (line.size() > room) {
        // Back to the first byte of a UTF-8 sequence; none is longer than 4.
        std::size_t cut = room;
        while (cut > room - 3 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        // Nor an escape, for readers that unescape a line before they join it.
        std::size_t backslashes = 0;
        while (backslashes < cut && line[cut - 1 - backslashes] == '\\') ++backslashes;
        if (backslashes % 2 == 1) --cut;
        out.append(line.substr(0, cut));
        out += "\r\n ";
        line.remove_prefix(cut);
        room = limit - 1;  // after the blank
    }
    out.append(line);
    out += "\r\n";
}

std::string recordKey(const Record& record) {
    // FNV-1a over each value's length and bytes, so that no two different
    // records give the same bytes to hash.
    std::uint64_t h = 14695981039346656037ull;
    const auto add = [&](std::string_view bytes) {
        const std::string length = std::to_string(bytes.size()) + ":";
        for (const std::string_view part : {std::string_view(length), bytes})
            for (const char c : part) {
                h ^= static_cast<unsigned char>(c);
                h *= 1099511628211ull;
            }
    };
    for (const std::string& t : record.text) add(t);
    add(decimalNumber(record.number));
    char buf[20];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

CalendarEvent recordEvent(const Day& day, const std::string& fileName, int index,
                          const Record& record, const RecordStore& store) {
    CalendarEvent e;
    e.key = recordKey(record);
    e.day = day;
    const std::string where = "File " + visibleText(fileName) + ", record " + std::to_string(index);
    int inSummary = 0;
    for (int f = 0; f < textFields; ++f) {
        const std::string value = withoutTrailingBlanks(record.text[std::size_t(f)]);
        if (value.empty()) continue;
        const std::string shown = shownCp437(value);
        if (f > 0 && inSummary < 2) {
            if (inSummary++ > 0) e.summary += " - ";
            e.summary += shown;
        }
        const std::string name = withoutTrailingBlanks(store.fieldNames[std::size_t(f)]);
        e.description += name.empty() ? blankFieldName(f) : shownCp437(name);
        e.description += ": ";
        e.description += shown;
        e.description += '\n';
    }
    if (e.summary.empty()) e.summary = where;
    e.description += where;
    return e;
}

namespace {

std::string utcStamp(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &utc);
    return buf;
}

void line(std::string& out, std::string_view name, std::string_view value) {
    std::string l(name);
    l += ':';
    l += value;
    appendContentLine(out, l);
}

void textLine(std::string& out, std::string_view name, std::string_view text) {
    std::string l(name);
    l += ':';
    appendIcalText(l, text);
    appendContentLine(out, l);
}

// SOURCE_DATE_EPOCH as seconds: digits only, as reproducible builds give it.
bool sourceDateEpoch(const char* text, std::int64_t& seconds) {
    if (*text == '\0') return false;
    std::int64_t v = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9' || v > (INT64_MAX - 9) / 10) return false;
        v = v * 10 + (*p - '0');
    }
    seconds = v;
    return true;
}

}  // namespace

std::string calendarText(const std::vector<CalendarEvent>& events, std::int64_t stamp) {
    std::string out;
    line(out, "BEGIN", "VCALENDAR");
    line(out, "VERSION", "2.0");
    line(out, "PRODID", "-//QUENDAL//qdl calendar " QUENDAL_VERSION "//EN");
    line(out, "CALSCALE", "GREGORIAN");
    line(out, "METHOD", "PUBLISH");
    textLine(out, "X-WR-CALNAME", "Maintenance due");
    const std::string dtstamp = utcStamp(stamp);
    std::map<std::string, int> seen;
    for (const CalendarEvent& e : events) {
        const int n = ++seen[e.key];
        line(out, "BEGIN", "VEVENT");
        line(out, "UID", e.key + (n > 1 ? "-" + std::to_string(n) : "") + "@quendal");
        line(out, "DTSTAMP", dtstamp);
        line(out, "DTSTART;VALUE=DATE", dayText(e.day, DayForm::digits));
        line(out, "DTEND;VALUE=DATE", dayText(nextDay(e.day), DayForm::digits));
        textLine(out, "SUMMARY", e.summary);
        textLine(out, "DESCRIPTION", e.description);
        // A reminder, not an appointment: the day stays free.
        line(out, "TRANSP", "TRANSPARENT");
        line(out, "END", "VEVENT");
    }
    line(out, "END", "VCALENDAR");
    return out;
}

namespace {

// What calendar was asked for: the days it takes, and the DTSTAMP
// SOURCE_DATE_EPOCH fixes.
struct CalendarRequest {
    std::optional<Day> first, last;
    std::optional<std::int64_t> fixedStamp;
};

// The options read; none, told on err, when they are a usage mistake.
std::optional<CalendarRequest> calendarRequest(const Options& o, std::ostream& err) {
    // --from and --until: YYYY-MM-DD, a day that exists.
    const auto dayOption = [&](const char* option, const std::optional<std::string>& value,
                               std::optional<Day>& day) {
        if (!value) return true;
        day = parseIsoDay(*value);
        if (day) return true;
        err << "qdl: calendar: " << option << " '" << visibleText(*value)
            << "' is not a date of the form YYYY-MM-DD\n";
        return false;
    };
    CalendarRequest request;
    if (!dayOption("--from", o.from, request.first) || !dayOption("--until", o.until, request.last))
        return std::nullopt;
    if (request.first && request.last && before(*request.last, *request.first)) {
        err << "qdl: calendar: --from " << *o.from << " comes after --until " << *o.until << "\n";
        return std::nullopt;
    }
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
        std::int64_t seconds = 0;
        if (!sourceDateEpoch(epoch, seconds)) {
            err << "qdl: calendar: SOURCE_DATE_EPOCH '" << visibleText(epoch)
                << "' is not a number of seconds\n";
            return std::nullopt;
        }
        request.fixedStamp = seconds;
    }
    return request;
}

// Walks each department's flag files from start: the events of the records
// whose flag is a day within the request's, and when the newest of the
// files changed (seconds since 1970).
std::vector<CalendarEvent> walkEvents(FlagWalk& walk, const std::vector<std::string>& extensions,
                                      const std::string& start, const CalendarRequest& request,
                                      std::int64_t& newest) {
    std::vector<CalendarEvent> events;
    for (const std::string& extension : extensions)
        walk.department(start, extension, [&](const FlagFile& file) {
            struct stat st {};
            if (::stat(file.path.c_str(), &st) == 0 && st.st_mtime > newest) newest = st.st_mtime;
            for (int i = 1; i <= file.store.recordCount; ++i) {
                const Record& r = file.store.record(i);
                const std::optional<Day> day = flagDay(r.number);
                if (!day || (request.first && before(*day, *request.first)) ||
                    (request.last && before(*request.last, *day)))
                    continue;
                events.push_back(recordEvent(*day, file.name, i, r, file.store));
            }
        });
    return events;
}

}  // namespace

int runCalendar(const Options& o, std::ostream& out, std::ostream& err) {
    const std::optional<fs::path> dir = walkedDirectory(o, "calendar", err);
    if (!dir) return usageStatus;
    const std::optional<CalendarRequest> request = calendarRequest(o, err);
    if (!request) return usageStatus;
    auto config = std::make_unique<Config>();
    std::vector<std::string> extensions;
    if (!walkedExtensions(*dir, o.department, *config, extensions, err)) return 2;

    // The DTSTAMP of the events: when the newest of the flag files changed,
    // so that the same files give the same calendar byte for byte.
    std::int64_t newest = 0;
    FlagWalk walk(*dir);
    const std::vector<CalendarEvent> events =
        walkEvents(walk, extensions, config->flagStartFile, *request, newest);

    const bool stoppedShort = !walk.problems().empty();
    int status = stoppedShort ? 2 : 0;
    // A calendar short of some months would drop their events from every
    // subscriber: the old file stays.
    if (!(o.output && stoppedShort)) {
        // -o: the calendar appears whole, or the file stays as it was.
        CommandOutput output(out);
        if (!output.open(o.output, err)) return 2;
        const std::string text = calendarText(events, request->fixedStamp.value_or(newest));
        output.stream().write(text.data(), std::streamsize(text.size()));
        if (!output.finish(err)) status = 2;
    }
    tellAfterWalk(walk, o.output, err);
    return status;
}

}  // namespace quendal::qdl
