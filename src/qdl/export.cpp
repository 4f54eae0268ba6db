// qdl export: the records of data files as CSV or JSON on standard output.
#include <algorithm>
#include <charconv>
#include <memory>

#include "qdl/load.h"
#include "qdl/qdl.h"
#include "qdl/text.h"

namespace quendal::qdl {

namespace {

// Output goes out in blocks of about this size: few writes, and memory that
// stays the same however many files there are.
constexpr std::size_t blockSize = 256 * 1024;

void appendCount(std::string& out, int n) {
    char buf[16];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, n).ptr);
}

void csvHeader(std::string& out, const RecordStore& store) {
    out += "file,record";
    for (const std::string& name : store.fieldNames) {
        out += ',';
        appendCsvCp437Field(out, name);
    }
    out += "\r\n";
}

void csvRows(std::string& out, const std::string& file, const RecordStore& store) {
    std::string fileField;
    appendCsvField(fileField, file);
    for (int i = 1; i <= store.recordCount; ++i) {
        const Record& r = store.record(i);
        // Room for the row at its longest, written in place, then cut to size.
        std::size_t room = fileField.size() + 1 + 11 + 1 + numberRoom + 2;
        for (const std::string& t : r.text) room += 1 + 2 + 3 * t.size();
        const std::size_t size = out.size();
        out.resize(size + room);
        char* p = out.data() + size;
        p = std::copy(fileField.begin(), fileField.end(), p);
        *p++ = ',';
        p = std::to_chars(p, p + 11, i).ptr;
        for (const std::string& t : r.text) {
            *p++ = ',';
            p = writeCsvCp437Field(p, t);
        }
        *p++ = ',';
        p = writeDecimalNumber(p, r.number);
        *p++ = '\r';
        *p++ = '\n';
        out.resize(std::size_t(p - out.data()));
    }
}

void jsonFile(std::string& out, const std::string& file, const RecordStore& store) {
    out += "  {\n    \"file\": ";
    appendJsonString(out, file);
    out += ",\n    \"title\": ";
    appendJsonCp437String(out, store.dataTitle);
    out += ",\n    \"dateLine\": ";
    appendJsonCp437String(out, store.dateLine);
    out += ",\n    \"fieldNames\": [";
    for (std::size_t f = 0; f < store.fieldNames.size(); ++f) {
        if (f) out += ", ";
        appendJsonCp437String(out, store.fieldNames[f]);
    }
    out += "],\n    \"records\": [";
    for (int i = 1; i <= store.recordCount; ++i) {
        const Record& r = store.record(i);
        out += i == 1 ? "\n" : ",\n";
        out += "      {\"record\": ";
        appendCount(out, i);
        out += ", \"texts\": [";
        for (std::size_t f = 0; f < r.text.size(); ++f) {
            if (f) out += ", ";
            appendJsonCp437String(out, r.text[f]);
        }
        out += "], \"number\": ";
        appendDecimalNumber(out, r.number);
        out += '}';
    }
    out += store.recordCount > 0 ? "\n    ]\n  }" : "]\n  }";
}

}  // namespace

int runExport(const Options& o, std::istream& in, std::ostream& out, std::ostream& err) {
    if (o.format == "sqlite") return runExportSqlite(o, in, err);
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
    std::string chunk = json ? "[" : "";
    chunk.reserve(2 * blockSize);
    const auto writeChunk = [&] {
        out.write(chunk.data(), std::streamsize(chunk.size()));
        chunk.clear();
    };
    for (const std::string& file : o.operands) {
        // A fresh store for each file, so no record of one leaks into another.
        auto store = std::make_unique<RecordStore>();
        const FileLoad load = loadOperand(file, in, *store);
        if (load.error != LoadError::none) {
            writeChunk();  // what came before the complaint goes out before it
            err << "qdl: " << file << ": " << load.problem << "\n";
            status = 1;
            continue;
        }
        if (json) {
            chunk += first ? "\n" : ",\n";
            jsonFile(chunk, file, *store);
        } else {
            if (first) csvHeader(chunk, *store);
            csvRows(chunk, file, *store);
        }
        first = false;
        if (chunk.size() >= blockSize) writeChunk();
    }
    if (json) chunk += first ? "]\n" : "\n]\n";
    writeChunk();
    out.flush();
    if (!out) {
        err << "qdl: standard output: write failed\n";
        return 1;
    }
    return status;
}

}  // namespace quendal::qdl
