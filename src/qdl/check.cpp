// qdl check: data files and the settings file read strictly, every problem
// reported as "FILE: problem". Nothing is written.
#include <memory>

#include "qdl/load.h"
#include "qdl/qdl.h"
#include "store/config_file.h"
#include "store/data_file.h"
#include "store/drives.h"

namespace quendal::qdl {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t maxTextLength = 69;
constexpr std::size_t maxTitleLength = 60;

using Problems = std::vector<std::string>;

void checkLength(Problems& problems, const std::string& what, const std::string& text,
                 std::size_t limit) {
    if (text.size() > limit)
        problems.push_back(what + ": " + std::to_string(text.size()) +
                           " characters, longer than the " + std::to_string(limit) +
                           " the program allows");
}

void checkDataFile(const std::string& bytes, Problems& problems) {
    auto store = std::make_unique<RecordStore>();
    const LoadError error = parseDataFile(bytes, *store);
    if (error == LoadError::garbled) problems.push_back("garbled: not a data file");
    if (error == LoadError::inputPastEnd)
        problems.push_back("the file ends before the records its header announces");

    const RecordStore& s = *store;
    for (int f = 0; f < fieldNameCount; ++f)
        checkLength(problems, "field name " + std::to_string(f + 1), s.fieldNames[std::size_t(f)],
                    maxTextLength);
    checkLength(problems, "title", s.dataTitle, maxTitleLength);
    checkLength(problems, "date line", s.dateLine, maxTitleLength);
    for (int i = 1; i <= s.recordCount; ++i)
        for (int f = 0; f < textFields; ++f)
            checkLength(problems,
                        "record " + std::to_string(i) + ", field " + std::to_string(f + 1),
                        s.record(i).text[std::size_t(f)], maxTextLength);
}

void checkSettings(const fs::path& file, Problems& problems) {
    auto config = std::make_unique<Config>();
    const ConfigError error = readConfig(file, *config);
    if (error != ConfigError::none) problems.push_back(describe(error));
}

bool isSettingsFile(const fs::path& file) {
    std::string name = file.filename().string();
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return name == configFileName;
}

}  // namespace

int runCheck(const Options& o, std::ostream& out, std::ostream& err) {
    if (o.operands.empty()) {
        err << "qdl: check: no file given\n";
        return usageStatus;
    }
    int status = 0;
    for (const std::string& file : o.operands) {
        Problems problems;
        DosName dos;
        if (!parseDosPath(fs::path(file).filename().string(), dos))
            problems.push_back(
                "not a DOS name (up to 8 characters, a point, up to 3): quendal cannot load it");
        std::string unreadable;
        const FileRead read = readInputFile(file, unreadable);
        if (read.error != FileError::none)
            problems.push_back(unreadable);
        else if (isSettingsFile(file))
            checkSettings(file, problems);
        else
            checkDataFile(read.bytes, problems);
        for (const std::string& p : problems) out << file << ": " << p << "\n";
        if (!problems.empty()) status = 1;
    }
    out.flush();
    (void)err;
    return status;
}

}  // namespace quendal::qdl
