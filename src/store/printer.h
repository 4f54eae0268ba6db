#pragma once
// The first printer: every byte is appended to PRINTER.TXT in the data
// directory.
#include <filesystem>
#include <string_view>

namespace quendal {

inline constexpr const char* printerFileName = "PRINTER.TXT";

class Printer {
public:
    explicit Printer(std::filesystem::path file) : file_(std::move(file)) {}
    // False when the file cannot be opened or written, with the reason as
    // lastFailureReason (store/drives.h) tells it; a FIFO that nobody reads
    // fails at once. Once opened, a write waits for a slow reader. A file it
    // makes is the office's, as shareNewFile makes it.
    bool write(std::string_view bytes) const;
    // How many times write above has written, for the benchmark: on a plain
    // file each is one system call, which takes the bytes all at once.
    long writeCalls() const { return writeCalls_; }

private:
    std::filesystem::path file_;
    mutable long writeCalls_ = 0;
};

// The main menu's paper movements.
bool feedOnePage(const Printer& printer);  // 65 line feeds and CR LF
bool feedOneLine(const Printer& printer);  // a blank and CR LF

}  // namespace quendal
