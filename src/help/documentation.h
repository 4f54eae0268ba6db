#pragma once
// The documentation pages, paged through from either menu.
#include <array>
#include <vector>

#include "state/app.h"
#include "state/screen_id.h"

namespace quendal {

struct DocLine {
    int row;
    bool heading;  // yellow; body text is bright white
    const char* text;
};
using DocPage = std::vector<DocLine>;
inline constexpr int documentationPageCount = 13;
const std::array<DocPage, documentationPageCount>& documentationPages();

// Pages 1 to 13 from the first; Esc at a pager or any key on the last page
// leads back to the menu it was opened from, `back`.
ScreenId runDocumentation(App& app, ScreenId back);

}  // namespace quendal
