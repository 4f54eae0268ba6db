#pragma once
// The comma-separated item format of QDLCOLOR.DAT and the data files: texts in
// double quotes, numbers in plain decimal, lines ended by CR LF.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quendal {

class ItemWriter {
public:
    // A text in double quotes; a quote inside is written doubled.
    void text(std::string_view value);
    // A number with up to 16 significant digits (numberItemText).
    void number(double value);
    // CR LF.
    void endLine();
    const std::string& bytes() const { return out_; }

private:
    void separate();
    std::string out_;
    bool lineStarted_ = false;
};

// How one item read ended.
enum class ItemStatus {
    ok,
    pastEnd,       // the input ended before the item began
    unclosedText,  // the input ended inside a quoted text
    notANumber,    // a number item holding anything but a number (empty is 0)
};

// True when the whole of an unquoted item is a decimal number: sign, digits,
// point, fraction, exponent (E or D), with at least one digit.
bool isNumberItem(std::string_view item);

// What a number item reads as: the same value leadingNumber gives, found
// without a locale or a string in between.
double numberValue(std::string_view item);

class ItemReader {
public:
    explicit ItemReader(std::string_view bytes) : in_(bytes) {}

    // Lenient reads: nullopt when the end of the input came before the item
    // began; an unclosed text runs to the end, a number item that is not one
    // gives its leading number or 0.
    std::optional<std::string> text();
    std::optional<double> number();

    // The same reads, telling what went wrong. `into` gets the lenient value
    // unless the status is pastEnd.
    ItemStatus readText(std::string& into);
    ItemStatus readNumber(double& into);

    // The byte at which the next read starts.
    std::size_t offset() const { return pos_; }

private:
    void skipBlanks();
    void skipBlanksAndTabs();
    void consumeLineEnd();
    void consumeSeparator();
    std::string_view in_;
    std::size_t pos_ = 0;
};

}  // namespace quendal
