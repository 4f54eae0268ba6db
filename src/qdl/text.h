#pragma once
// The texts qdl writes and reads: data files hold CP437, the outside world
// UTF-8; CSV fields, JSON strings and numbers in the forms others read.
#include <cstddef>
#include <string>
#include <string_view>

namespace quendal::qdl {

// CP437 bytes as UTF-8. Codes below 128 are taken as ASCII, control
// characters included: they are data here, not the PC's screen symbols.
std::string cp437ToUtf8(std::string_view cp437);
// The same, appended to `out`: no string of its own between.
void appendCp437AsUtf8(std::string& out, std::string_view cp437);

// UTF-8 as CP437 bytes. False when the text is not UTF-8 or holds a character
// that CP437 lacks; `problem` then says which and where ("'€' (U+20AC) at
// character 4 has no CP437 code").
bool utf8ToCp437(std::string_view utf8, std::string& cp437, std::string& problem);

// One CSV field as RFC 4180 has it: quoted, quotes doubled, when it holds a
// comma, a quote or a line break, or always with quoted (--quote all), so
// that a spreadsheet told to take quoted fields as text keeps 00123 so.
void appendCsvField(std::string& out, std::string_view field, bool quoted = false);
// A field of CP437 bytes as appendCsvField writes its UTF-8, in one pass:
// the bytes that call for quotes are ASCII, the same in both.
void appendCsvCp437Field(std::string& out, std::string_view cp437, bool quoted = false);

// A TSV field: tab, line breaks and backslash written as \t \n \r \\, as
// miller and PostgreSQL read them, so a field never splits a row.
void appendTsvField(std::string& out, std::string_view utf8);

// UTF-8 fit for a person's terminal: control characters shown as cat -v
// shows them (ESC as ^[, DEL as ^?, U+009B as M-^[), so that no text read
// from a file can move the cursor, retitle or clear the terminal.
std::string visibleText(std::string_view utf8);
void appendVisibleText(std::string& out, std::string_view utf8);

// A JSON string, quotes included.
void appendJsonString(std::string& out, std::string_view utf8);
// CP437 bytes as the JSON string of their UTF-8.
void appendJsonCp437String(std::string& out, std::string_view cp437);

// The number as the program holds it, in the fewest digits that give back
// exactly that value, written as a decimal that spreadsheets and JSON read:
// "0.5", "-0.25", "0.05", "125.5", "9.11", "1E+300".
std::string decimalNumber(double value);
void appendDecimalNumber(std::string& out, double value);

// The CSV field and the number into a buffer the caller has made room in:
// 2 + 3 * cp437.size() bytes for the field, numberRoom for the number. Each
// gives the end of what it wrote.
inline constexpr std::size_t numberRoom = 48;
char* writeCsvCp437Field(char* out, std::string_view cp437, bool quoted = false);
char* writeDecimalNumber(char* out, double value);

}  // namespace quendal::qdl
