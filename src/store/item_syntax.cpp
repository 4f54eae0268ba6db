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

std::optional<std::string> ItemReader::text() {
    skipBlanks();
    if (pos_ >= in_.size()) return std::nullopt;
    std::string value;
    if (in_[pos_] == quote) {
        ++pos_;
        // A doubled quote inside stands for one quote; "" right after the
        // opening quote and before a comma is still the empty text, because
        // the second quote is then followed by something other than a quote.
        while (pos_ < in_.size()) {
            const char c = in_[pos_++];
            if (c != quote) {
                value += c;
            } else if (pos_ < in_.size() && in_[pos_] == quote) {
                value += quote;
                ++pos_;
            } else {
                break;
            }
        }
        while (pos_ < in_.size() && (in_[pos_] == ' ' || in_[pos_] == '\t')) ++pos_;
        consumeSeparator();
        return value;
    }
    while (pos_ < in_.size() && !endsItem(in_[pos_])) value += in_[pos_++];
    consumeSeparator();
    return value;
}

std::optional<double> ItemReader::number() {
    skipBlanks();
    if (pos_ >= in_.size()) return std::nullopt;
    const std::size_t start = pos_;
    while (pos_ < in_.size() && !endsItem(in_[pos_]) && in_[pos_] != ' ') ++pos_;
    const double value = leadingNumber(in_.substr(start, pos_ - start));
    skipBlanks();
    consumeSeparator();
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
