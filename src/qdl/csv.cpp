#include "qdl/csv.h"

namespace quendal::qdl {

namespace {

bool lineEndAt(std::string_view s, std::size_t i) {
    return i < s.size() && (s[i] == '\r' || s[i] == '\n');
}

// Past one line end (CR LF, LF or CR).
std::size_t skipLineEnd(std::string_view s, std::size_t i) {
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
    return i + 1;
}

}  // namespace

bool readCsv(std::string_view s, std::vector<CsvRow>& rows, std::string& problem) {
    rows.clear();
    std::size_t i = s.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    std::size_t line = 1;
    const auto fail = [&](std::size_t at, const std::string& what) {
        problem = "line " + std::to_string(at) + ": " + what;
        return false;
    };

    while (i < s.size()) {
        CsvRow row;
        row.line = line;
        for (;;) {
            std::string field;
            const std::string fieldNumber = std::to_string(row.fields.size() + 1);
            if (i < s.size() && s[i] == '"') {
                const std::size_t openedOn = line;
                ++i;
                for (;;) {
                    if (i >= s.size())
                        return fail(openedOn,
                                    "the input ends inside the quoted field " + fieldNumber);
                    const char c = s[i++];
                    if (c == '"') {
                        if (i < s.size() && s[i] == '"') {
                            field += '"';
                            ++i;
                            continue;
                        }
                        break;
                    }
                    if (c == '\n' || (c == '\r' && (i >= s.size() || s[i] != '\n'))) ++line;
                    field += c;
                }
                if (i < s.size() && s[i] != ',' && !lineEndAt(s, i))
                    return fail(line, "a stray quote in field " + fieldNumber);
            } else {
                while (i < s.size() && s[i] != ',' && !lineEndAt(s, i)) {
                    if (s[i] == '"') return fail(line, "a stray quote in field " + fieldNumber);
                    field += s[i++];
                }
            }
            row.fields.push_back(std::move(field));
            if (i < s.size() && s[i] == ',') {
                ++i;
                continue;
            }
            break;
        }
        if (lineEndAt(s, i)) {
            i = skipLineEnd(s, i);
            ++line;
        }
        if (!(row.fields.size() == 1 && row.fields[0].empty())) rows.push_back(std::move(row));
    }
    return true;
}

}  // namespace quendal::qdl
