/*
 * Splits CSV text into rows of fields, taking the input through a block of fixed size so that a
 * long file is never held whole. Each call of next passes over empty lines and has readRow take
 * one row byte by byte, while fill moves unread bytes to the front of the block and reads more
 * behind them. The first mistake or failed read stays in problem_ and ends the reading for good.
 * readCsv runs the same reader over text already in memory.
 */
#include "qdl/csv.h"

#include <algorithm>
#include <cstring>
#include <streambuf>

namespace quendal::qdl {

namespace {

constexpr std::size_t blockSize = 64 * 1024;

// A text already in memory, read as a stream without a copy.
class ViewBuffer : public std::streambuf {
public:
    // setg wants a char*, but the reader only reads through it. The text must outlive the buffer;
    // at its end the default underflow reports the end of input.
    explicit ViewBuffer(std::string_view text) {
        char* p = const_cast<char*>(text.data());
        setg(p, p, p + text.size());
    }
};

}  // namespace

CsvReader::CsvReader(std::istream& in, char delimiter, std::size_t maxRowSize)
    : in_(in), delimiter_(delimiter), maxRowSize_(maxRowSize), block_(blockSize) {}

// At least `wanted` bytes unread in the block, unless the input ends first.
bool CsvReader::fill(std::size_t wanted) {
    // wanted must not exceed the block's size: with a full block, read would be asked for 0 bytes
    // and the loop would not end. Moving the bytes invalidates views into the block.
    while (end_ - pos_ < wanted && !ended_) {
        if (pos_ > 0) {
            std::memmove(block_.data(), block_.data() + pos_, end_ - pos_);
            end_ -= pos_;
            pos_ = 0;
        }
        in_.read(block_.data() + end_, std::streamsize(block_.size() - end_));
        end_ += std::size_t(in_.gcount());
        // A short read at the plain end of input also fails the stream; only bad() tells a real
        // read error.
        if (!in_) {
            ended_ = true;
            readFailed_ = in_.bad();
        }
    }
    return end_ - pos_ >= wanted;
}

bool CsvReader::fail(std::size_t line, const std::string& what) {
    // What a failed read cut short is no fault of the text.
    problem_ = readFailed_ ? "cannot be read" : "line " + std::to_string(line) + ": " + what;
    return false;
}

bool CsvReader::readRow(CsvRow& row) {
    row.line = line_;
    row.fields.clear();
    std::size_t rowSize = 0;
    // Quotes, delimiters and line breaks inside quotes count towards the row's size, the line end
    // after the row does not.
    const auto take = [&] {
        ++pos_;
        return ++rowSize <= maxRowSize_;
    };
    const auto tooLong = [&] {
        return fail(row.line, "a row of more than " + std::to_string(maxRowSize_) + " bytes");
    };
    const auto fieldEnds = [&](int c) {
        return c < 0 || c == std::uint8_t(delimiter_) || c == '\r' || c == '\n';
    };

    for (;;) {
        std::string field;
        const auto fieldNumber = [&] { return std::to_string(row.fields.size() + 1); };
        int c = peek();
        if (c == '"') {
            const std::size_t openedOn = line_;
            if (!take()) return tooLong();
            for (;;) {
                c = peek();
                if (c < 0)
                    return fail(openedOn,
                                "the input ends inside the quoted field " + fieldNumber());
                if (!take()) return tooLong();
                if (c == '"') {
                    // A quote followed by another stands for one quote, so "a""b" gives a"b;
                    // followed by anything else, it closes the field.
                    if (peek() != '"') break;
                    if (!take()) return tooLong();
                }
                // CR LF counts once, at its LF; a lone CR counts by itself.
                if (c == '\n' || (c == '\r' && peek() != '\n')) ++line_;
                field += char(c);
            }
            if (!fieldEnds(peek())) return fail(line_, "a stray quote in field " + fieldNumber());
        } else {
            while (!fieldEnds(c = peek())) {
                if (c == '"') return fail(line_, "a stray quote in field " + fieldNumber());
                if (!take()) return tooLong();
                field += char(c);
            }
        }
        row.fields.push_back(std::move(field));
        // A delimiter at the end of a line goes round once more, so "a," gives two fields, the
        // second empty.
        if (peek() != std::uint8_t(delimiter_)) break;
        if (!take()) return tooLong();
    }
    if (const int c = peek(); c == '\r' || c == '\n') {
        ++pos_;
        if (c == '\r' && peek() == '\n') ++pos_;
        ++line_;
    }
    return true;
}

// Past a byte-order mark, once: false on a UTF-16 one.
bool CsvReader::start() {
    if (started_) return problem_.empty();
    started_ = true;
    fill(3);
    const std::string_view head(block_.data() + pos_, end_ - pos_);
    if (head.starts_with("\xEF\xBB\xBF")) {
        pos_ += 3;
    } else if (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF")) {
        problem_ = "UTF-16 text; save it as UTF-8 CSV";
        return false;
    }
    return true;
}

std::string_view CsvReader::firstLine() {
    if (!start()) return {};
    // The first fill read a whole block, or the whole input.
    std::string_view rest(block_.data() + pos_, end_ - pos_);
    // Nothing is consumed, so next still sees this line. The min turns npos, when there are only
    // line ends, into an empty result.
    const std::size_t begin = std::min(rest.find_first_not_of("\r\n"), rest.size());
    rest.remove_prefix(begin);
    return rest.substr(0, rest.find_first_of("\r\n"));
}

bool CsvReader::next(CsvRow& row) {
    if (!problem_.empty()) return false;
    if (!start()) return false;
    for (;;) {
        // Empty lines are no rows; passed over in bulk, as a file may hold
        // a great many.
        for (int c; (c = peek()) == '\r' || c == '\n';) {
            ++pos_;
            if (c == '\r' && peek() == '\n') ++pos_;
            ++line_;
        }
        if (peek() < 0) break;
        if (!readRow(row)) return false;
        // A row in which the read failed may be cut short, so it is not handed out.
        if (readFailed_) break;
        // Empty lines are already passed, so this drops a row that is just a pair of quotes.
        if (!(row.fields.size() == 1 && row.fields[0].empty())) return true;
    }
    if (readFailed_) problem_ = "cannot be read";
    return false;
}

bool readCsv(std::string_view text, std::vector<CsvRow>& rows, std::string& problem,
             char delimiter) {
    ViewBuffer buffer(text);
    std::istream in(&buffer);
    CsvReader reader(in, delimiter);
    rows.clear();
    // Rows read before a mistake stay in rows even when the result is false.
    for (CsvRow row; reader.next(row);) rows.push_back(std::move(row));
    problem = reader.problem();
    return problem.empty();
}

}  // namespace quendal::qdl
