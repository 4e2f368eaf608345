#pragma once

namespace kestrum {

// Which section menus the library toolbar shows, derived from the sidebar
// selection (LibrarySelectionOf::toolbarSection).
enum class LibraryToolbarSection {
    prompts,   // a general list: no section menus
    category,  // one category: a source filter inside it
    source,    // one source application: a category filter inside it
    screenshot // screenshots: a category and a source filter
};

} // namespace kestrum
