// qdl sql: one SQL statement over data files loaded into memory.
#include "qdl/qdl.h"

namespace quendal::qdl {

int runSql(const Options&, std::istream&, std::ostream&, std::ostream& err) {
    err << "qdl: sql: not built yet\n";
    return usageStatus;
}

}  // namespace quendal::qdl
