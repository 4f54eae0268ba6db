#pragma once
// The comma-separated item format of QDLCOLOR.DAT and the data files: texts in
// double quotes, numbers in plain decimal, lines ended by CR LF.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace itemText {

// The first quote from p on, or end when there is none: sixteen bytes at a
// time where the processor compares as many at once, then eight, as most
// texts are shorter than a call to memchr is worth.
[[gnu::always_inline]] inline const char* findQuote(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i quotes16 = _mm_set1_epi8('"');
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int marks = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, quotes16));
        if (marks != 0) return p + std::countr_zero(unsigned(marks));
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t ones = 0x0101010101010101u;
        constexpr std::uint64_t quotes = ones * static_cast<unsigned char>('"');
        for (; end - p >= 8; p += 8) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            const std::uint64_t x = word ^ quotes;  // a zero byte where a quote is
            // The lowest byte marked is the first zero byte: a false mark
            // comes only from a borrow out of a zero byte below it.
            const std::uint64_t marks = (x - ones) & ~x & (ones << 7);
            if (marks != 0) return p + (std::countr_zero(marks) >> 3);
        }
    }
    const void* found = std::memchr(p, '"', std::size_t(end - p));
    return found ? static_cast<const char*>(found) : end;
}

}  // namespace itemText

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
    ItemStatus readText(std::string& into) {
        // Nearly every text of a file: quoted, no quote inside, a comma after.
        // Inline, so that a file's loop pays no call for it.
        if (std::string_view text; viewText(text)) {
            assignText(into, text.data(), text.size());
            return ItemStatus::ok;
        }
        return readTextSlowly(into);
    }
    ItemStatus readNumber(double& into);

    // readText's read of a text that is quoted and holds no quote, as nearly
    // every one is: the text as the input's own bytes, nothing copied. False,
    // with nothing read, for any other item (readText reads it then).
    [[gnu::always_inline]] bool viewText(std::string_view& into) {
        const char* const data = in_.data();
        const char* const end = data + in_.size();
        if (pos_ < in_.size() && data[pos_] == '"') {
            const char* const body = data + pos_ + 1;
            const char* const q = itemText::findQuote(body, end);
            if (end - q >= 2 && q[1] == ',') {
                pos_ = std::size_t(q + 2 - data);
                into = {body, std::size_t(q - body)};
                return true;
            }
        }
        return viewTextSlowly(into);
    }

    // The byte at which the next read starts.
    std::size_t offset() const { return pos_; }

private:
    ItemStatus readTextSlowly(std::string& into);
    bool viewTextSlowly(std::string_view& into);
    static void assignText(std::string& into, const char* p, std::size_t n);
    void skipBlanks();
    void skipBlanksAndTabs();
    void consumeLineEnd();
    void consumeSeparator();
    std::string_view in_;
    std::size_t pos_ = 0;
};

}  // namespace quendal
