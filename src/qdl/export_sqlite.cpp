// qdl export --format sqlite: data files as a database written whole.
#include "qdl/database.h"
#include "qdl/output.h"
#include "qdl/qdl.h"
#include "qdl/text.h"

namespace quendal::qdl {

namespace {

void refuseExisting(const std::string& file, std::ostream& err) {
    err << "qdl: " << visibleText(file) << ": exists; give --force to replace it\n";
}

}  // namespace

int runExportSqlite(const Options& o, std::istream& in, std::ostream& err) {
    if (!o.output) {
        err << "qdl: export: --format sqlite writes a file; give --output FILE.db\n";
        return usageStatus;
    }
    if (o.bom) {
        err << "qdl: export: --bom is for csv; a database takes no byte-order mark\n";
        return usageStatus;
    }
    if (o.operands.empty()) {
        err << "qdl: export: no data file given\n";
        return usageStatus;
    }
    const std::string& target = *o.output;
    const auto cannotWrite = [&](const std::string& problem) {
        err << "qdl: " << visibleText(target) << ": cannot be written: " << visibleText(problem)
            << "\n";
        return usageStatus;
    };

    // Without --force a database there is not replaced, nor one that
    // appears while this one is built.
    AtomicOutput file;
    std::string problem;
    if (!file.open(target, problem, o.force ? IfExists::replace : IfExists::keep)) {
        if (problem != "exists") return cannotWrite(problem);
        refuseExisting(target, err);
        return 1;
    }
    // SQLite writes the temporary file itself, which a device has none of.
    if (file.temporaryPath().empty()) return cannotWrite("not a regular file");

    RecordDatabase db;
    bool allLoaded = true;
    if (!db.open(file.temporaryPath(), problem) ||
        !db.addFiles(o.operands, in, err, allLoaded, problem) || !db.close(problem))
        return cannotWrite(problem);
    if (!file.commit(problem)) {
        if (problem != "exists") return cannotWrite(problem);
        refuseExisting(target, err);
        return 1;
    }
    return allLoaded ? 0 : 1;
}

}  // namespace quendal::qdl
