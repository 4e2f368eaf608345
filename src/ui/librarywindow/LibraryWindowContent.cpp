/*
 * Makes the model first, since the view holds a reference to it, then hands the model to the view
 * so both go together.
 */
#include "LibraryWindowContent.h"

#include "LibraryContentView.h"
#include "ui/windows/ShellWindowActions.h"

namespace kestrum {

LibraryContentView* LibraryWindowContent::make(LibraryWindowModel::Dependencies deps, ShellWindowActions* shell)
{
    // Taken before the move below, after which deps must not be read.
    UserDefaults& defaults = deps.defaults;
    // The window shows at once; a large library is read meanwhile.
    auto* model = new LibraryWindowModel(std::move(deps), LibraryWindowModel::FirstRead::inBackground);
    auto* view = new LibraryContentView(*model, defaults);
    model->setParent(view);
    if (shell)
        QObject::connect(shell, &ShellWindowActions::allTagsDidSelectTag, model,
                         &LibraryWindowModel::selectTagFromTagsWindow);
    return view;
}

} // namespace kestrum
