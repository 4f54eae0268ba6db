#pragma once
#include "store/config.h"
#include "ui/console/console.h"

namespace quendal {

// Clears and shows the 20 departments with their extensions on rows 1-13.
void drawDepartmentList(Console& con, const Config& config);

}  // namespace quendal
