/*
 * Reads a path, or a stream for "-", parses the bytes into a RecordStore and puts a failure into
 * words, while OperandsOnce keeps a file from being used twice. The readers hand a FileRead and a
 * problem text to loadRead, which folds both into one FileLoad. Repeats are caught in two steps:
 * equal names before reading, equal device and inode after it, so newNameAt belongs before the
 * load and newFileAt after. Both steps share told_, which holds each entry to one notice.
 * loadEachOperandOnce runs this order over a list of operands.
 */
#include "qdl/load.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "qdl/text.h"

namespace quendal::qdl {

// The kind is checked before the read, since opening a FIFO that has no writer would block. stat
// follows links, so a link to a regular file passes. On success problem is left as it came, so the
// caller passes it in empty.
FileRead readInputFile(const std::filesystem::path& file, std::string& problem) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        problem = errno == ENOENT ? "not found" : std::strerror(errno);
        return {FileError::notFound, {}, {}};
    }
    if (S_ISDIR(st.st_mode)) {
        problem = "is a directory";
        return {FileError::notFound, {}, {}};
    }
    if (!S_ISREG(st.st_mode)) {
        problem = "not a regular file";
        return {FileError::notFound, {}, {}};
    }
    FileRead read = readRegularFile(file);
    if (read.error != FileError::none) problem = "cannot be read";
    return read;
}

std::size_t lineAt(std::string_view bytes, std::size_t offset) {
    std::size_t line = 1;
    for (std::size_t i = 0; i < offset && i < bytes.size(); ++i)
        if (bytes[i] == '\n' ||
            (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n')))
            ++line;
    return line;
}

std::string countText(double announced) {
    return decimalNumber(announced);
}

std::string faultText(const LoadFault& fault, std::string_view bytes) {
    if (fault.problem != LoadProblem::pastEnd)
        return "line " + std::to_string(lineAt(bytes, fault.offset)) + ": " + describe(fault);
    if (fault.record == 0)
        return "the file ends inside the header, before item " + std::to_string(fault.item);
    const std::string announced = "the header announces " + countText(fault.announced) + " records";
    // Ending before item 1 means the file stops between records, so the ones before it are whole:
    // 5 announced and record 4, item 1 gives "the file holds 3". With item 2 the file ends inside
    // record 4.
    if (fault.item == 1) return announced + ", the file holds " + std::to_string(fault.record - 1);
    return announced + ", the file ends inside record " + std::to_string(fault.record) +
           ", before item " + std::to_string(fault.item);
}

FileRead readOperand(const std::string& operand, std::istream& in, std::string& problem) {
    if (operand != "-") return readInputFile(operand, problem);
    FileRead read;
    char block[64 * 1024];
    // The last, short block makes read fail though it delivered bytes, and gcount keeps it: 100000
    // bytes come as 65536, then 34464 from a failed read, then 0, which ends the loop.
    while (in.read(block, sizeof block) || in.gcount() > 0) {
        read.bytes.append(block, std::size_t(in.gcount()));
        if (read.bytes.size() > maxStandardInput) {
            problem = "more than 16 MiB, larger than any data file";
            return {FileError::readFailed, {}, {}};
        }
    }
    // Reaching the end sets failbit too, so only bad() tells a broken stream from a finished one.
    if (in.bad()) {
        problem = "cannot be read";
        return {FileError::readFailed, {}, {}};
    }
    return read;
}

namespace {

// A read that failed returns before the parse, with the store untouched and the reader's words
// kept. A parse fault gets its words from faultText, which needs the bytes to turn the offset into
// a line.
FileLoad loadRead(FileRead read, std::string problem, RecordStore& store) {
    FileLoad load;
    load.problem = std::move(problem);
    load.id = read.id;
    if (read.error != FileError::none) {
        load.error = LoadError::fileError;
        load.fault.problem = LoadProblem::fileError;
        return load;
    }
    load.bytes = std::move(read.bytes);
    load.error = parseDataFile(load.bytes, store, &load.fault);
    if (load.error != LoadError::none) load.problem = faultText(load.fault, load.bytes);
    return load;
}

}  // namespace

FileLoad loadDataFileAt(const std::filesystem::path& file, RecordStore& store) {
    std::string problem;
    FileRead read = readInputFile(file, problem);
    return loadRead(std::move(read), std::move(problem), store);
}

FileLoad loadOperand(const std::string& operand, std::istream& in, RecordStore& store) {
    std::string problem;
    FileRead read = readOperand(operand, in, problem);
    return loadRead(std::move(read), std::move(problem), store);
}

namespace {

// The tables choose a slot by the low bits alone, so the high bits are folded down into them
// first.
std::uint32_t mix(std::uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    return std::uint32_t(x);
}

std::uint32_t hashOf(std::string_view name) {
    return mix(std::hash<std::string_view>{}(name));
}

std::uint32_t hashOf(const FileId& id) {
    // Multiplying one half keeps swapped pairs apart: by a plain XOR, device 1 with inode 2 and
    // device 2 with inode 1 would both give 3.
    return mix(std::uint64_t(id.device) * 0x9E3779B97F4A7C15ULL ^ std::uint64_t(id.inode));
}

// Room for one more in an open-addressed table kept at most three quarters
// full (a probe is a few steps then, and a look-up is made once a file): the
// slots doubled and filled again from hashOfEntry, when it is not.
template <class HashOf>
void roomForOne(std::vector<std::uint32_t>& slots, std::size_t used, HashOf hashOfEntry) {
    if (slots.empty()) slots.resize(16);
    // 16 slots take 12 entries (4 * 12 = 48 <= 48), and the 13th doubles them to 32. A slot thus
    // stays free, which ends every probe, and the size stays a power of two, which the mask needs.
    if (4 * (used + 1) <= 3 * slots.size()) return;
    std::vector<std::uint32_t> old(slots.size() * 2);
    old.swap(slots);
    const std::size_t mask = slots.size() - 1;
    for (const std::uint32_t s : old) {
        if (s == 0) continue;
        std::size_t at = hashOfEntry(s - 1) & mask;
        while (slots[at] != 0) at = (at + 1) & mask;
        slots[at] = s;
    }
}

}  // namespace

OperandsOnce::OperandsOnce(std::ostream& err, std::span<const std::string> operands,
                           std::function<void()> beforeNotice)
    : err_(err), beforeNotice_(std::move(beforeNotice)), operands_(operands) {
    const std::size_t n = operands_.size();
    byName_.resize(n);
    for (std::size_t i = 0; i < n; ++i) byName_[i] = std::uint32_t(i);
    // Only indices are sorted. For the operands b, a, b the order is 1, 0, 2, and comparing
    // neighbours then marks operand 2 as repeated and never the first of its name.
    std::stable_sort(byName_.begin(), byName_.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return operands_[a] < operands_[b]; });
    repeated_.assign(n, false);
    for (std::size_t k = 1; k < n; ++k)
        if (operands_[byName_[k]] == operands_[byName_[k - 1]]) repeated_[byName_[k]] = true;
    told_.assign(n, false);
    // Room for every operand's file at once: never moved (and so never held
    // twice) as it fills.
    files_.reserve(n);
}

// Names met singly are numbered after the operands and cut out of names_ by their ends: "ab" and
// "cde" give the ends 2 and 5, so the second is 3 characters from 2. That view lasts only until
// names_ grows.
std::string_view OperandsOnce::nameOf(Entry entry) const {
    if (entry < operands_.size()) return operands_[entry];
    const std::size_t k = entry - operands_.size();
    const std::size_t begin = k == 0 ? 0 : nameEnds_[k - 1];
    return std::string_view(names_).substr(begin, nameEnds_[k] - begin);
}

std::size_t OperandsOnce::firstNamed(std::string_view name) const {
    const auto at = std::lower_bound(
        byName_.begin(), byName_.end(), name,
        [&](std::uint32_t i, std::string_view n) { return std::string_view(operands_[i]) < n; });
    // lower_bound may stop at the next greater name, so the name itself is compared as well.
    return at == byName_.end() || operands_[*at] != name ? none : *at;
}

OperandsOnce::Entry OperandsOnce::entryNamed(std::string_view name, bool& added) {
    // Room is made before the probe, because growing moves the entries to other slots.
    roomForOne(nameSlots_, nameEnds_.size(), [&](Entry e) { return hashOf(nameOf(e)); });
    const std::size_t mask = nameSlots_.size() - 1;
    for (std::size_t at = hashOf(name) & mask;; at = (at + 1) & mask) {
        if (nameSlots_[at] == 0) {
            names_.append(name);
            nameEnds_.push_back(std::uint32_t(names_.size()));
            told_.push_back(false);
            const auto entry = Entry(operands_.size() + nameEnds_.size() - 1);
            nameSlots_[at] = entry + 1;
            added = true;
            return entry;
        }
        if (nameOf(nameSlots_[at] - 1) == name) {
            added = false;
            return nameSlots_[at] - 1;
        }
    }
}

std::size_t OperandsOnce::readBefore(Entry entry, const FileId& id) {
    roomForOne(fileSlots_, fileCount_, [&](Entry e) { return hashOf(files_[e]); });
    const std::size_t mask = fileSlots_.size() - 1;
    for (std::size_t at = hashOf(id) & mask;; at = (at + 1) & mask) {
        if (fileSlots_[at] == 0) {
            // Entries whose file was a repeat leave gaps here, so files_ is sized by entry and
            // fileCount_ counts the slots taken.
            if (files_.size() <= entry) files_.resize(std::size_t(entry) + 1);
            files_[entry] = id;
            fileSlots_[at] = entry + 1;
            ++fileCount_;
            return none;
        }
        const FileId& seen = files_[fileSlots_[at] - 1];
        if (seen.device == id.device && seen.inode == id.inode) return fileSlots_[at] - 1;
    }
}

void OperandsOnce::tellOnce(Entry entry, std::string_view shown, const std::string& what) {
    if (told_[entry]) return;
    told_[entry] = true;
    if (beforeNotice_) beforeNotice_();
    err_ << "qdl: " << visibleText(shown) << ": " << what << "; read once\n";
}

bool OperandsOnce::newName(const std::string& operand) {
    bool added;
    const Entry entry = entryNamed(operand, added);
    if (!added) tellOnce(entry, operand, "given more than once");
    return added;
}

bool OperandsOnce::newFile(const std::string& operand, const FileId& id) {
    // Without a known id there is nothing to compare, so standard input and files that were not
    // read pass.
    if (!id.known()) return true;
    bool added;
    const Entry entry = entryNamed(operand, added);
    const std::size_t before = readBefore(entry, id);
    if (before == none) return true;
    tellOnce(entry, operand, "the same file as " + visibleText(nameOf(Entry(before))));
    return false;
}

bool OperandsOnce::newNameAt(std::size_t at) {
    if (!repeated_[at]) return true;
    tellOnce(Entry(firstNamed(operands_[at])), operands_[at], "given more than once");
    return false;
}

bool OperandsOnce::newFileAt(std::size_t at, const FileId& id) {
    if (!id.known()) return true;
    // A repeated name stands for its first operand, so that its notices share one told_ flag.
    const auto entry = Entry(repeated_[at] ? firstNamed(operands_[at]) : at);
    const std::size_t before = readBefore(entry, id);
    if (before == none) return true;
    tellOnce(entry, operands_[at], "the same file as " + visibleText(nameOf(Entry(before))));
    return false;
}

bool loadEachOperandOnce(const std::vector<std::string>& operands, std::istream& in,
                         std::ostream& err, bool& allLoaded,
                         const std::function<bool(const std::string&, const RecordStore&)>& use) {
    allLoaded = true;
    OperandsOnce once(err, operands);
    // One store for every file, emptied in place between them.
    auto store = std::make_unique<RecordStore>();
    for (std::size_t at = 0; at < operands.size(); ++at) {
        const std::string& file = operands[at];
        if (!once.newNameAt(at)) continue;
        clearStore(*store, FileName::cleared);
        const FileLoad load = loadOperand(file, in, *store);
        // Asked before the error is looked at, so a file that does not parse is reported once and
        // not again under another name.
        if (!once.newFileAt(at, load.id)) continue;
        if (load.error != LoadError::none) {
            err << "qdl: " << visibleText(file) << ": " << visibleText(load.problem) << "\n";
            allLoaded = false;
            continue;
        }
        if (!use(file, *store)) return false;
    }
    return true;
}

}  // namespace quendal::qdl
