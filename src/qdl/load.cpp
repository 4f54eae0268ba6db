#include "qdl/load.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "qdl/text.h"

namespace quendal::qdl {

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
    if (fault.item == 1) return announced + ", the file holds " + std::to_string(fault.record - 1);
    return announced + ", the file ends inside record " + std::to_string(fault.record) +
           ", before item " + std::to_string(fault.item);
}

FileRead readOperand(const std::string& operand, std::istream& in, std::string& problem) {
    if (operand != "-") return readInputFile(operand, problem);
    FileRead read;
    char block[64 * 1024];
    while (in.read(block, sizeof block) || in.gcount() > 0) {
        read.bytes.append(block, std::size_t(in.gcount()));
        if (read.bytes.size() > maxStandardInput) {
            problem = "more than 16 MiB, larger than any data file";
            return {FileError::readFailed, {}, {}};
        }
    }
    if (in.bad()) {
        problem = "cannot be read";
        return {FileError::readFailed, {}, {}};
    }
    return read;
}

namespace {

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

void OperandsOnce::notice(const std::string& operand, const std::string& what) {
    if (beforeNotice_) beforeNotice_();
    err_ << "qdl: " << visibleText(operand) << ": " << what << "; read once\n";
}

bool OperandsOnce::newName(const std::string& operand) {
    const auto [at, first] = told_.try_emplace(operand, false);
    if (first) return true;
    if (!at->second) notice(operand, "given more than once");
    at->second = true;
    return false;
}

bool OperandsOnce::newFile(const std::string& operand, const FileId& id) {
    if (!id.known()) return true;
    const auto [at, first] = files_.try_emplace({id.device, id.inode}, operand);
    if (first) return true;
    bool& told = told_[operand];
    if (!told) notice(operand, "the same file as " + visibleText(at->second));
    told = true;
    return false;
}

bool loadEachOperandOnce(const std::vector<std::string>& operands, std::istream& in,
                         std::ostream& err, bool& allLoaded,
                         const std::function<bool(const std::string&, const RecordStore&)>& use) {
    allLoaded = true;
    OperandsOnce once(err);
    // One store for every file, emptied in place between them.
    auto store = std::make_unique<RecordStore>();
    for (const std::string& file : operands) {
        if (!once.newName(file)) continue;
        clearStore(*store, false);
        const FileLoad load = loadOperand(file, in, *store);
        if (!once.newFile(file, load.id)) continue;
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
