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

class ItemReader {
public:
    explicit ItemReader(std::string_view bytes) : in_(bytes) {}
    // nullopt: the end of the input came before the item began.
    std::optional<std::string> text();
    std::optional<double> number();

private:
    void skipBlanks();
    void consumeLineEnd();
    void consumeSeparator();
    std::string_view in_;
    std::size_t pos_ = 0;
};

}  // namespace quendal
