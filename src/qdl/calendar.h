#pragma once
// qdl calendar's pieces: iCalendar (RFC 5545) content lines, TEXT values and
// the events of flag records.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qdl/flag_walk.h"
#include "store/record_store.h"

namespace quendal::qdl {

// A TEXT value: backslash, semicolon, comma and line breaks escaped as \\ \;
// \, and \n (a CR LF or a lone CR is one line break).
void appendIcalText(std::string& out, std::string_view utf8);

// One content line ended by CR LF, folded so that no line passes 75 octets:
// each continuation begins with a blank, and no UTF-8 sequence is split.
void appendContentLine(std::string& out, std::string_view line);

// The part of a record's UID that its seven values decide, and they alone:
// 16 hex digits, the same on every run, whatever file holds the record.
std::string recordKey(const Record& record);

struct CalendarEvent {
    std::string key;  // recordKey
    Day day;
    std::string summary, description;  // UTF-8, unescaped
};

// A record of a flag file as its event: SUMMARY the first two texts after the
// first (the date done) that hold anything, as due shows them, else the file
// and the record; DESCRIPTION each text that holds anything under the file's
// name for it, then the file and the record.
CalendarEvent recordEvent(const Day& day, const std::string& fileName, int index,
                          const Record& record, const RecordStore& store);

// The whole VCALENDAR, an all-day VEVENT for each event in order. UIDs are
// KEY@quendal, an exact duplicate's KEY-2@quendal, -3 and on, so that each
// is unique in the file; DTSTAMP is stamp (seconds since 1970, UTC).
std::string calendarText(const std::vector<CalendarEvent>& events, std::int64_t stamp);

}  // namespace quendal::qdl
