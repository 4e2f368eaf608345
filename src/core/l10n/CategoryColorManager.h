#pragma once

#include "UserColorMap.h"

namespace kestrum {

// The user's category colours: lower-cased category name -> colour text (RRGGBB),
// under "kestrum_category_colors". Look a name up under its lower-cased form; a
// missing or empty entry means the category has no colour of its own.
class CategoryColorManager : public UserColorMapOf<CategoryColorManager> {
public:
    CategoryColorManager() = delete;

    static QString defaultsKey();
};

} // namespace kestrum
