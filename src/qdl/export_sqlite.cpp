// qdl export --format sqlite: data files as a database written whole.
#include "qdl/qdl.h"

namespace quendal::qdl {

int runExportSqlite(const Options&, std::istream&, std::ostream& err) {
    err << "qdl: export: sqlite not built yet\n";
    return usageStatus;
}

}  // namespace quendal::qdl
