#include "store/item_syntax.h"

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

ItemStatus ItemReader::readText(std::string& into) {
    skipBlanks();
    if (pos_ >= in_.size()) return ItemStatus::pastEnd;
    into.clear();
    if (in_[pos_] != quote) {
        while (pos_ < in_.size() && !endsItem(in_[pos_])) into += in_[pos_++];
        consumeSeparator();
        return ItemStatus::ok;
    }
    ++pos_;
    // A doubled quote inside stands for one quote; "" right after the opening
    // quote and before a comma is still the empty text, because the second
    // quote is then followed by something other than a quote.
    bool closed = false;
    while (pos_ < in_.size()) {
        const char c = in_[pos_++];
        if (c != quote) {
            into += c;
        } else if (pos_ < in_.size() && in_[pos_] == quote) {
            into += quote;
            ++pos_;
        } else {
            closed = true;
            break;
        }
    }
    while (pos_ < in_.size() && (in_[pos_] == ' ' || in_[pos_] == '\t')) ++pos_;
    consumeSeparator();
    return closed ? ItemStatus::ok : ItemStatus::unclosedText;
}

ItemStatus ItemReader::readNumber(double& into) {
    skipBlanks();
    if (pos_ >= in_.size()) return ItemStatus::pastEnd;
    const std::size_t start = pos_;
    while (pos_ < in_.size() && !endsItem(in_[pos_]) && in_[pos_] != ' ') ++pos_;
    const std::string_view item = in_.substr(start, pos_ - start);
    into = leadingNumber(item);
    skipBlanks();
    consumeSeparator();
    return item.empty() || isNumberItem(item) ? ItemStatus::ok : ItemStatus::notANumber;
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
