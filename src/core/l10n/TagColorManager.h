#pragma once

#include "UserColorMap.h"

namespace kestrum {

// The user's tag colours: lower-cased tag name -> colour text (RRGGBB),
// under "kestrum_tag_colors". Look a name up under its lower-cased form; a
// missing or empty entry means the tag has no colour of its own.
class TagColorManager : public UserColorMapOf<TagColorManager> {
public:
    TagColorManager() = delete;

    static QString defaultsKey();
};

} // namespace kestrum
