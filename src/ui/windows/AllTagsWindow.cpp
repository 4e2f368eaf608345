/*
 * Wraps the tags view in a secondary window and turns the view's signals into the window's own: a
 * chosen tag is re-emitted, a dismiss request closes the window.
 */
#include "AllTagsWindow.h"

#include "core/l10n/L10n.h"
#include "core/settings/AppLanguage.h"
#include "core/settings/UserDefaults.h"
#include "ui/tags/AllTagsView.h"

namespace kestrum {

namespace {

SecondaryWindow::Options allTagsOptions()
{
    SecondaryWindow::Options options;
    options.titleKey = QStringLiteral("allTagsTitle");
    options.size = QSize(900, 650);
    options.resizable = true;
    options.minimumSize = QSize(640, 480);
    return options;
}

} // namespace

AllTagsWindow::AllTagsWindow(ModelContext* context, LibraryRowsSource* rows, QWidget* parent)
    : SecondaryWindow(allTagsOptions(), parent)
{
    // Closing destroys the window, so a pointer kept elsewhere must not outlive it unguarded.
    setAttribute(Qt::WA_DeleteOnClose);
    // Both pointers are dereferenced below; if either is null, m_view stays null.
    if (!context || !rows)
        return;
    m_view = new AllTagsView(*context, UserDefaults::shared(), *rows, currentAppLanguage());
    connect(m_view, &AllTagsView::tagChosen, this, &AllTagsWindow::chooseTag);
    connect(m_view, &AllTagsView::dismissRequested, this, &AllTagsWindow::dismiss);
    setContent(m_view);
}

void AllTagsWindow::chooseTag(const QString& name)
{
    emit tagSelected(name);
}

void AllTagsWindow::dismiss()
{
    close();
}

} // namespace kestrum
