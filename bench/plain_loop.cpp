// The practical limit of the data path: the least a program can do over the
// same bytes. Each file is read with one read into a buffer that is kept, its
// items are split in place (quoted texts with "" for a quote, numbers), and
// nothing is kept of a record once it is used. The benchmarks give every
// data-path figure against this loop's.
//
//   quendal_plainloop walk NAME FILE...   the type 4 total: the number of each
//                                         record one of whose six texts begins
//                                         with NAME, summed, as "%.2f"
//   quendal_plainloop csv FILE...         the rows of qdl export --format csv
//   quendal_plainloop due YYMMDD FILE...  the rows of qdl due -f csv over the
//                                         flag files given in walk order, the
//                                         day as the flags' YYMMDD
//
// The time from the first read to the last write goes to standard error as
// "loop_ms N", so an in-process walk can be set beside it without the cost of
// starting a process.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int textFields = 6;

// The Unicode of CP437's upper half; qdl writes texts as UTF-8.
constexpr char16_t upperHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

void appendUtf8(std::string& out, char16_t c) {
    if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
    }
    out += char(0x80 | (c & 0x3F));
}

// One file's bytes, read at once into a buffer used again for the next.
bool readWhole(const char* path, std::vector<char>& buf, std::size_t& size) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        close(fd);
        return false;
    }
    if (buf.size() < std::size_t(st.st_size) + 1) buf.resize(std::size_t(st.st_size) + 1);
    size = 0;
    for (;;) {
        const ssize_t n = read(fd, buf.data() + size, buf.size() - size);
        if (n <= 0) break;
        size += std::size_t(n);
        if (size == buf.size()) buf.resize(buf.size() * 2);
    }
    close(fd);
    return true;
}

// An item as it stands in the file: a quoted text's bytes between its quotes
// (a quote still doubled), or a bare item's.
struct Item {
    std::string_view raw;
    bool quoted = false;
    bool hasQuote = false;  // a doubled quote inside
};

class Splitter {
public:
    Splitter(const char* p, const char* end) : p_(p), end_(end) {}

    bool atEnd() const { return p_ >= end_; }

    Item next() {
        Item item;
        while (p_ < end_ && *p_ == ' ') ++p_;
        if (p_ < end_ && *p_ == '"') {
            item.quoted = true;
            const char* from = ++p_;
            for (;;) {
                const char* q =
                    static_cast<const char*>(std::memchr(p_, '"', std::size_t(end_ - p_)));
                if (!q) {
                    p_ = end_;
                    break;
                }
                if (q + 1 < end_ && q[1] == '"') {
                    item.hasQuote = true;
                    p_ = q + 2;
                    continue;
                }
                item.raw = std::string_view(from, std::size_t(q - from));
                p_ = q + 1;
                break;
            }
            while (p_ < end_ && (*p_ == ' ' || *p_ == '\t')) ++p_;
        } else {
            const char* from = p_;
            while (p_ < end_ && *p_ != ',' && *p_ != '\r' && *p_ != '\n') ++p_;
            item.raw = std::string_view(from, std::size_t(p_ - from));
        }
        if (p_ < end_ && *p_ == ',') {
            ++p_;
        } else {
            if (p_ < end_ && *p_ == '\r') ++p_;
            while (p_ < end_ && *p_ == '\n') ++p_;
        }
        return item;
    }

private:
    const char* p_;
    const char* end_;
};

double numberOf(std::string_view raw) {
    const char* p = raw.data();
    const char* end = p + raw.size();
    while (p < end && *p == ' ') ++p;
    if (p < end && *p == '+') ++p;
    double value = 0;
    std::from_chars(p, end, value);
    return value;
}

// A text's prefix test on its own characters: the doubled quotes undone.
bool beginsWith(const Item& item, std::string_view name, std::string& scratch) {
    if (!item.hasQuote) return item.raw.starts_with(name);
    scratch.clear();
    for (std::size_t i = 0; i < item.raw.size(); ++i) {
        scratch += item.raw[i];
        if (item.raw[i] == '"') ++i;
    }
    return std::string_view(scratch).starts_with(name);
}

// The records of one file: the header's items skipped, then six texts and a
// number to each line, as many lines as there are.
template <class Use>
void eachRecord(const char* p, const char* end, Use use) {
    Splitter s(p, end);
    // number name, count, title, field count, six field names, date line
    for (int i = 0; i < 11 && !s.atEnd(); ++i) s.next();
    Item texts[textFields];
    for (int record = 1; !s.atEnd(); ++record) {
        for (Item& t : texts) t = s.next();
        use(record, texts, s.next());
    }
}

int walk(std::string_view name, int argc, char** argv) {
    std::vector<char> buf(1 << 16);
    std::string scratch;
    double total = 0;
    for (int i = 0; i < argc; ++i) {
        std::size_t size = 0;
        if (!readWhole(argv[i], buf, size)) break;  // the walk stops at the first gap
        eachRecord(buf.data(), buf.data() + size, [&](int, const Item* texts, const Item& number) {
            for (int f = 0; f < textFields; ++f)
                if (beginsWith(texts[f], name, scratch)) {
                    total += numberOf(number.raw);
                    return;
                }
        });
    }
    std::printf("%.2f\n", total);
    return 0;
}

void appendField(std::string& out, std::string_view raw, bool quoteMarks) {
    bool quote = quoteMarks;
    bool upper = false;
    for (char c : raw) {
        if (c == ',' || c == '\r' || c == '\n') quote = true;
        if (static_cast<unsigned char>(c) >= 0x80) upper = true;
    }
    if (quote) out += '"';
    if (!upper) {
        // A quote is doubled in the file as in CSV, so the bytes pass as they are.
        out += raw;
    } else {
        for (char c : raw) {
            const auto code = static_cast<unsigned char>(c);
            if (code < 0x80)
                out += c;
            else
                appendUtf8(out, upperHalf[code - 0x80]);
        }
    }
    if (quote) out += '"';
}

void appendNumber(std::string& out, std::string_view raw) {
    const double value = numberOf(raw);
    if (value == 0) {
        out += '0';
        return;
    }
    char digits[64];
    const auto r = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed);
    out.append(digits, r.ptr);
}

void flush(std::string& out) {
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = write(1, out.data() + done, out.size() - done);
        if (n <= 0) break;
        done += std::size_t(n);
    }
    out.clear();
}

// A header item's name, or the name of its place when it is empty.
std::string nameOr(const Item& item, const char* blank, int place) {
    if (!item.raw.empty()) return std::string(item.raw);
    return place ? blank + std::to_string(place) : blank;
}

// The names made unique as qdl makes them (a repeat given _2, _3 …), as a
// header row.
void appendHeader(std::string& out, std::vector<std::string> names) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto taken = [&](const std::string& n) {
            for (std::size_t k = 0; k < names.size(); ++k)
                if (k != i && names[k] == n) return true;
            return false;
        };
        if (!taken(names[i])) continue;
        bool earlier = false;
        for (std::size_t k = 0; k < i; ++k) earlier = earlier || names[k] == names[i];
        if (!earlier) continue;
        for (int n = 2;; ++n)
            if (!taken(names[i] + "_" + std::to_string(n))) {
                names[i] += "_" + std::to_string(n);
                break;
            }
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i) out += ',';
        appendField(out, names[i], names[i].find('"') != std::string::npos);
    }
    out += "\r\n";
}

int csv(int argc, char** argv) {
    std::vector<char> buf(1 << 16);
    std::string out, fileField;
    out.reserve(1 << 20);
    bool first = true;
    int status = 0;
    for (int i = 0; i < argc; ++i) {
        std::size_t size = 0;
        if (!readWhole(argv[i], buf, size)) {
            std::fprintf(stderr, "quendal_plainloop: cannot read %s\n", argv[i]);
            status = 1;
            continue;
        }
        const char* p = buf.data();
        const char* end = p + size;
        if (first) {
            Splitter s(p, end);
            Item header[11];
            for (Item& item : header) item = s.next();
            std::vector<std::string> names{"file", "record"};
            for (int f = 4; f < 10; ++f) names.push_back(nameOr(header[f], "field", f - 3));
            names.push_back(nameOr(header[0], "number", 0));
            appendHeader(out, names);
            first = false;
        }
        fileField.clear();
        appendField(fileField, argv[i], std::strchr(argv[i], '"') != nullptr);
        eachRecord(p, end, [&](int record, const Item* texts, const Item& number) {
            out += fileField;
            out += ',';
            char digits[16];
            out.append(digits, std::to_chars(digits, digits + sizeof digits, record).ptr);
            for (int f = 0; f < textFields; ++f) {
                out += ',';
                appendField(out, texts[f].raw, texts[f].hasQuote);
            }
            out += ',';
            appendNumber(out, number.raw);
            out += "\r\n";
        });
        if (out.size() >= (1 << 20)) flush(out);
    }
    flush(out);
    return status;
}

// The flag's YYMMDD as YYYY-MM-DD, years below 50 taken as 20YY; nothing
// when it is no day.
void appendDueDate(std::string& out, double flag) {
    if (!(flag >= 1 && flag < 1e6) || flag != double(long(flag))) return;
    const int n = int(flag);
    const int yy = n / 10000, m = n / 100 % 100, d = n % 100;
    const int year = yy < 50 ? 2000 + yy : 1900 + yy;
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (m < 1 || m > 12 || d < 1 || d > days[m - 1] + (m == 2 && leap)) return;
    char date[] = "YYYY-MM-DD";
    for (int i = 3, y = year; i >= 0; --i, y /= 10) date[i] = char('0' + y % 10);
    date[5] = char('0' + m / 10);
    date[6] = char('0' + m % 10);
    date[8] = char('0' + d / 10);
    date[9] = char('0' + d % 10);
    out.append(date, 10);
}

// The rows of qdl due -f csv over the flag files given in walk order: each
// record whose flag is due by today (0 < flag <= today), under the first
// file's names.
int due(double today, int argc, char** argv) {
    std::vector<char> buf(1 << 16);
    std::string out, fileField;
    out.reserve(1 << 20);
    bool first = true;
    for (int i = 0; i < argc; ++i) {
        std::size_t size = 0;
        if (!readWhole(argv[i], buf, size)) break;  // the walk stops at the first gap
        const char* p = buf.data();
        const char* end = p + size;
        if (first) {
            Splitter s(p, end);
            Item header[11];
            for (Item& item : header) item = s.next();
            std::vector<std::string> names{"file", "record", "due", "number"};
            for (int f = 4; f < 10; ++f) names.push_back(nameOr(header[f], "field", f - 3));
            appendHeader(out, names);
            first = false;
        }
        const char* base = std::strrchr(argv[i], '/');
        fileField.clear();
        appendField(fileField, base ? base + 1 : argv[i], false);
        eachRecord(p, end, [&](int record, const Item* texts, const Item& number) {
            const double flag = numberOf(number.raw);
            if (!(flag > 0 && flag <= today)) return;
            out += fileField;
            out += ',';
            char digits[16];
            out.append(digits, std::to_chars(digits, digits + sizeof digits, record).ptr);
            out += ',';
            appendDueDate(out, flag);
            out += ',';
            appendNumber(out, number.raw);
            for (int f = 0; f < textFields; ++f) {
                out += ',';
                appendField(out, texts[f].raw, texts[f].hasQuote);
            }
            out += "\r\n";
        });
        if (out.size() >= (1 << 20)) flush(out);
    }
    flush(out);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if (!(mode == "csv" && argc > 2) && !((mode == "walk" || mode == "due") && argc > 3)) {
        std::fprintf(stderr,
                     "usage: quendal_plainloop walk NAME FILE...\n"
                     "       quendal_plainloop csv FILE...\n"
                     "       quendal_plainloop due YYMMDD FILE...\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    if (mode == "walk")
        status = walk(argv[2], argc - 3, argv + 3);
    else if (mode == "due")
        status = due(std::atof(argv[2]), argc - 3, argv + 3);
    else
        status = csv(argc - 2, argv + 2);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "loop_ms %.1f\n", ms);
    return status;
}
