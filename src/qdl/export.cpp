// qdl export: the records of data files as CSV or JSON on standard output.
#include <memory>

#include "qdl/load.h"
#include "qdl/qdl.h"
#include "qdl/text.h"

namespace quendal::qdl {

namespace {

void csvHeader(std::string& out, const RecordStore& store) {
    out += "file,record";
    for (const std::string& name : store.fieldNames) {
        out += ',';
        appendCsvField(out, cp437ToUtf8(name));
    }
    out += "\r\n";
}

void csvRows(std::string& out, const std::string& file, const RecordStore& store) {
    std::string fileField;
    appendCsvField(fileField, file);
    for (int i = 1; i <= store.recordCount; ++i) {
        const Record& r = store.record(i);
        out += fileField;
        out += ',';
        out += std::to_string(i);
        for (const std::string& t : r.text) {
            out += ',';
            appendCsvField(out, cp437ToUtf8(t));
        }
        out += ',';
        out += decimalNumber(r.number);
        out += "\r\n";
    }
}

void jsonFile(std::string& out, const std::string& file, const RecordStore& store) {
    out += "  {\n    \"file\": ";
    appendJsonString(out, file);
    out += ",\n    \"title\": ";
    appendJsonString(out, cp437ToUtf8(store.dataTitle));
    out += ",\n    \"dateLine\": ";
    appendJsonString(out, cp437ToUtf8(store.dateLine));
    out += ",\n    \"fieldNames\": [";
    for (std::size_t f = 0; f < store.fieldNames.size(); ++f) {
        if (f) out += ", ";
        appendJsonString(out, cp437ToUtf8(store.fieldNames[f]));
    }
    out += "],\n    \"records\": [";
    for (int i = 1; i <= store.recordCount; ++i) {
        const Record& r = store.record(i);
        out += i == 1 ? "\n" : ",\n";
        out += "      {\"record\": " + std::to_string(i) + ", \"texts\": [";
        for (std::size_t f = 0; f < r.text.size(); ++f) {
            if (f) out += ", ";
            appendJsonString(out, cp437ToUtf8(r.text[f]));
        }
        out += "], \"number\": " + decimalNumber(r.number) + "}";
    }
    out += store.recordCount > 0 ? "\n    ]\n  }" : "]\n  }";
}

}  // namespace

int runExport(const Options& o, std::ostream& out, std::ostream& err) {
    const bool json = o.format == "json";
    if (!json && o.format != "csv") {
        err << "qdl: export: unknown format '" << o.format << "' (csv or json)\n";
        return usageStatus;
    }
    if (o.operands.empty()) {
        err << "qdl: export: no data file given\n";
        return usageStatus;
    }

    int status = 0;
    bool first = true;
    std::string chunk;
    if (json) out << "[";
    for (const std::string& file : o.operands) {
        // A fresh store for each file, so no record of one leaks into another.
        auto store = std::make_unique<RecordStore>();
        const FileLoad load = loadDataFileAt(file, *store);
        if (load.error != LoadError::none) {
            err << "qdl: " << file << ": " << load.problem << "\n";
            status = 1;
            continue;
        }
        chunk.clear();
        if (json) {
            chunk += first ? "\n" : ",\n";
            jsonFile(chunk, file, *store);
        } else {
            if (first) csvHeader(chunk, *store);
            csvRows(chunk, file, *store);
        }
        first = false;
        out.write(chunk.data(), std::streamsize(chunk.size()));
    }
    if (json) out << (first ? "]\n" : "\n]\n");
    out.flush();
    if (!out) {
        err << "qdl: standard output: write failed\n";
        return 1;
    }
    return status;
}

}  // namespace quendal::qdl
