#pragma once

#include "core/librarywindow/LibraryWindowModel.h"

namespace kestrum {

class LibraryContentView;
class ShellWindowActions;

// Makes the library window's content over the application's store: the
// model, its view, and the tags window's choice reaching the selection.
class LibraryWindowContent {
public:
    static LibraryContentView* make(LibraryWindowModel::Dependencies deps, ShellWindowActions* shell);
};

} // namespace kestrum
