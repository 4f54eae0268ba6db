#pragma once
// Runs qdl as its main() would, with strings for the three streams.
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "qdl/qdl.h"

namespace quendal::qdl::test {

// The harness's file helpers, which every qdl test uses.
using quendal::test::namesBesideLocks;
using quendal::test::readFile;
using quendal::test::TempDir;
using quendal::test::writeFile;

struct QdlRun {
    int status = -1;
    std::string out, err;
};

inline QdlRun qdl(const std::vector<std::string>& args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    QdlRun r;
    r.status = runQdl(args, in, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// A header line and record lines as the program writes them.
inline std::string dataFile(
    const std::vector<std::string>& records,
    const std::string& names = "\"F1\",\"F2\",\"F3\",\"F4\",\"F5\",\"F6\",\"\"",
    const std::string& numericName = "DUE") {
    return "\"" + numericName + "\"," + std::to_string(records.size()) + ",\"TITLE\",7," + names +
           "\r\n" + [&] {
               std::string lines;
               for (const std::string& r : records) lines += r + "\r\n";
               return lines;
           }();
}

}  // namespace quendal::qdl::test
