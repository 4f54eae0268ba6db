#include "store/item_syntax.h"

#include <charconv>
#include <cstdint>
#include <cstring>

#include "ui/number_format.h"

namespace quendal {

namespace {

constexpr char quote = '"';
constexpr char cr = '\r';
constexpr char lf = '\n';

bool endsItem(char c) {
    return c == ',' || c == cr || c == lf;
}

}  // namespace

void ItemWriter::separate() {
    if (lineStarted_) out_ += ',';
    lineStarted_ = true;
}

void ItemWriter::text(std::string_view value) {
    separate();
    out_ += quote;
    for (char c : value) {
        if (c == quote) out_ += quote;
        out_ += c;
    }
    out_ += quote;
}

void ItemWriter::number(double value) {
    separate();
    out_ += numberItemText(value);
}

void ItemWriter::endLine() {
    out_ += "\r\n";
    lineStarted_ = false;
}

void ItemReader::skipBlanks() {
    while (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
}

// What may follow a closing quote before the separator.
void ItemReader::skipBlanksAndTabs() {
    while (pos_ < in_.size() && (in_[pos_] == ' ' || in_[pos_] == '\t')) ++pos_;
}

// CR LF, a lone CR or a lone LF, with any further LFs, is one line end.
void ItemReader::consumeLineEnd() {
    if (pos_ < in_.size() && in_[pos_] == cr) ++pos_;
    while (pos_ < in_.size() && in_[pos_] == lf) ++pos_;
}

bool isNumberItem(std::string_view item) {
    std::size_t i = 0;
    const auto at = [&](std::size_t k) { return k < item.size() ? item[k] : '\0'; };
    const auto digits = [&] {
        const std::size_t from = i;
        while (at(i) >= '0' && at(i) <= '9') ++i;
        return i - from;
    };
    if (at(i) == '+' || at(i) == '-') ++i;
    std::size_t mantissa = digits();
    if (at(i) == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return false;
    if (const char e = at(i); e == 'E' || e == 'e' || e == 'D' || e == 'd') {
        ++i;
        if (at(i) == '+' || at(i) == '-') ++i;
        if (digits() == 0) return false;
    }
    return i == item.size();
}

namespace {

// into = the n bytes at p. A cleared string keeps its room, so appending
// is a copy and a new length: less than assign, which must allow for the
// bytes lying inside the string itself. Flattened, so that the string's
// append is compiled here at this file's -O2: the one copy of it the rest of
// the program shares is built for size, and copies a byte at a time.
[[gnu::flatten]] void setText(std::string& into, const char* p, std::size_t n) {
    into.clear();
    into.append(p, n);
}

}  // namespace

void ItemReader::assignText(std::string& into, const char* p, std::size_t n) {
    setText(into, p, n);
}

ItemStatus ItemReader::readTextSlowly(std::string& into) {
    const char* const data = in_.data();
    const char* const end = data + in_.size();
    const char* p = data + pos_;
    while (p < end && *p == ' ') ++p;
    pos_ = std::size_t(p - data);
    if (p == end) return ItemStatus::pastEnd;
    if (*p != quote) {
        while (p < end && !endsItem(*p)) ++p;
        setText(into, data + pos_, std::size_t(p - data) - pos_);
        pos_ = std::size_t(p - data);
        consumeSeparator();
        return ItemStatus::ok;
    }
    // Nearly every text is a run without a quote inside, closed and followed
    // by a comma: one search for the closing quote, one copy.
    const char* const body = p + 1;
    if (const char* q = itemText::findQuote(body, end);
        q != end && (q + 1 == end || q[1] != quote)) {
        const bool comma = q + 1 < end && q[1] == ',';
        pos_ = std::size_t(q + 1 - data) + (comma ? 1 : 0);
        setText(into, body, std::size_t(q - body));
        if (!comma) {
            skipBlanksAndTabs();
            consumeSeparator();
        }
        return ItemStatus::ok;
    }
    const std::size_t size = in_.size();
    ++pos_;
    // Runs between quotes go in whole. A doubled quote inside stands for one
    // quote; "" right after the opening quote and before a comma is still the
    // empty text, because the second quote is then followed by something
    // other than a quote.
    bool closed = false;
    bool first = true;
    while (pos_ < size) {
        const void* found = std::memchr(data + pos_, quote, size - pos_);
        const std::size_t q =
            found ? static_cast<std::size_t>(static_cast<const char*>(found) - data) : size;
        if (first)
            setText(into, data + pos_, q - pos_);
        else
            into.append(data + pos_, q - pos_);  // rare: after a doubled quote
        first = false;
        pos_ = q;
        if (q == size) break;
        ++pos_;
        if (pos_ < size && data[pos_] == quote) {
            into += quote;
            ++pos_;
        } else {
            closed = true;
            break;
        }
    }
    skipBlanksAndTabs();
    consumeSeparator();
    return closed ? ItemStatus::ok : ItemStatus::unclosedText;
}

// The branch of readTextSlowly that reads a closed text without a quote
// inside, and no other.
bool ItemReader::viewTextSlowly(std::string_view& into) {
    const char* const data = in_.data();
    const char* const end = data + in_.size();
    const char* p = data + pos_;
    while (p < end && *p == ' ') ++p;
    if (p == end || *p != quote) return false;
    const char* const body = p + 1;
    const char* const q = itemText::findQuote(body, end);
    if (q == end || (q + 1 != end && q[1] == quote)) return false;
    const bool comma = q + 1 < end && q[1] == ',';
    pos_ = std::size_t(q + 1 - data) + (comma ? 1 : 0);
    into = {body, std::size_t(q - body)};
    if (!comma) {
        skipBlanksAndTabs();
        consumeSeparator();
    }
    return true;
}

namespace {

// A plain decimal from p on: a sign, then up to 15 digits with at most one
// point among them, and where it stops in *stop. Such an integer and a power
// of ten up to 10^15 are both exact doubles, so their quotient is the
// correctly rounded value itself. False when no such decimal stands there.
bool plainDecimal(const char* p, const char* end, double& value, const char** stop) {
    static constexpr double powersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '+' || *p == '-')) ++p;
    // Digits past 15 may wrap the sum; such a decimal is refused anyway.
    std::uint64_t digits = 0;
    const auto run = [&] {
        const char* const from = p;
        for (unsigned d; p < end && (d = static_cast<unsigned char>(*p) - unsigned('0')) <= 9; ++p)
            digits = digits * 10 + d;
        return int(p - from);
    };
    int count = run(), fraction = 0;
    if (p < end && *p == '.') {
        ++p;
        fraction = run();
        count += fraction;
    }
    if (count == 0 || count > 15) return false;
    value = static_cast<double>(digits);
    if (fraction > 0) value /= powersOfTen[fraction];
    if (negative) value = -value;
    *stop = p;
    return true;
}

// The value of a well-formed number item, correctly rounded as leadingNumber
// gives it, without building a string or asking the locale. decimalValue takes
// neither a leading '+' nor a D exponent, so the sign is taken off and D read
// as E; a long item, a long exponent (which leadingNumber caps) or a value
// out of range go the long way, so that both agree on every input.
double wellFormedValue(std::string_view item) {
    // Most items are a few digits with or without a point.
    double plain = 0;
    const char* const itemEnd = item.data() + item.size();
    if (const char* stop; plainDecimal(item.data(), itemEnd, plain, &stop) && stop == itemEnd)
        return plain;
    constexpr std::size_t shortItem = 48;
    constexpr std::size_t shortExponent = 5;  // below leadingNumber's cap
    if (item.size() > shortItem) return leadingNumber(item);
    char buf[shortItem];
    std::size_t i = 0, n = 0, exponentDigits = 0;
    bool negative = false, inExponent = false;
    if (item[0] == '+' || item[0] == '-') negative = item[i++] == '-';
    for (; i < item.size(); ++i) {
        char c = item[i];
        if (c == 'D' || c == 'd' || c == 'E' || c == 'e') {
            c = 'e';
            inExponent = true;
        } else if (inExponent && c >= '0' && c <= '9') {
            ++exponentDigits;
        }
        buf[n++] = c;
    }
    if (exponentDigits > shortExponent) return leadingNumber(item);
    double value = 0;
    if (decimalValue({buf, n}, value) != DecimalRead::ok) return leadingNumber(item);
    return negative ? -value : value;
}

}  // namespace

double numberValue(std::string_view item) {
    return !item.empty() && isNumberItem(item) ? wellFormedValue(item) : leadingNumber(item);
}

ItemStatus ItemReader::readNumber(double& into) {
    skipBlanks();
    if (pos_ >= in_.size()) return ItemStatus::pastEnd;
    const std::size_t start = pos_;
    // Nearly every number of a file is a plain decimal, read here in one pass
    // to the separator; anything else goes the whole way.
    {
        const char* const data = in_.data();
        const char* const end = data + in_.size();
        double value = 0;
        const char* stop = nullptr;
        if (plainDecimal(data + pos_, end, value, &stop) &&
            (stop == end || *stop == ',' || *stop == cr || *stop == lf)) {
            into = value;
            pos_ = std::size_t(stop - data);
            consumeSeparator();
            return ItemStatus::ok;
        }
    }
    while (pos_ < in_.size() && !endsItem(in_[pos_]) && in_[pos_] != ' ') ++pos_;
    const std::string_view item = in_.substr(start, pos_ - start);
    skipBlanks();
    consumeSeparator();
    if (item.empty()) {
        into = 0;
        return ItemStatus::ok;
    }
    if (isNumberItem(item)) {
        into = wellFormedValue(item);
        return ItemStatus::ok;
    }
    into = leadingNumber(item);
    return ItemStatus::notANumber;
}

std::optional<std::string> ItemReader::text() {
    std::string value;
    if (readText(value) == ItemStatus::pastEnd) return std::nullopt;
    return value;
}

std::optional<double> ItemReader::number() {
    double value = 0;
    if (readNumber(value) == ItemStatus::pastEnd) return std::nullopt;
    return value;
}

// One comma or one line end; anything else starts the next item.
void ItemReader::consumeSeparator() {
    if (pos_ >= in_.size()) return;
    if (in_[pos_] == ',')
        ++pos_;
    else if (in_[pos_] == cr || in_[pos_] == lf)
        consumeLineEnd();
}

}  // namespace quendal
