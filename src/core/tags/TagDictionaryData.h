#pragma once

#include <cstddef>

namespace kestrum {

// One row of the built-in tag dictionary, UTF-8.
struct TagDictionaryRow {
    const char* en;
    const char* ru;
    const char* de;
    const char* fr;
    const char* es;
    const char* it;
};

extern const TagDictionaryRow kTagDictionaryRows[];
extern const std::size_t kTagDictionaryRowCount;

} // namespace kestrum
