#include "LibraryWindowContent.h"

#include "LibraryContentView.h"
#include "ui/windows/ShellWindowActions.h"

namespace kestrum {

LibraryContentView* LibraryWindowContent::make(LibraryWindowModel::Dependencies deps, ShellWindowActions* shell)
{
    UserDefaults& defaults = deps.defaults;
    auto* model = new LibraryWindowModel(std::move(deps));
    auto* view = new LibraryContentView(*model, defaults);
    model->setParent(view);
    if (shell)
        QObject::connect(shell, &ShellWindowActions::allTagsDidSelectTag, model,
                         &LibraryWindowModel::selectTagFromTagsWindow);
    return view;
}

} // namespace kestrum
