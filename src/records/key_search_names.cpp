#include "records/key_search_names.h"

namespace quendal {

// Not built yet.
void drawKeySearchNames(App&) {}

}  // namespace quendal
