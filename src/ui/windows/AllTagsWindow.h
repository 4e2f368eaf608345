#pragma once

#include "ui/windows/SecondaryWindow.h"

namespace kestrum {

class AllTagsView;
class LibraryRowsSource;
class ModelContext;

// The tags window. Unlike the other secondary windows it is deleted when it
// closes, and the next opening makes a new one. Its view reports through
// `chooseTag` (the window stays open) and `dismiss` (the view's own close
// control); a chosen tag is announced, then the window closes.
class AllTagsWindow : public SecondaryWindow {
    Q_OBJECT
public:
    // Without a store context or the library's rows the window stays
    // empty. The view reads the interface language once, now.
    explicit AllTagsWindow(ModelContext* context = nullptr, LibraryRowsSource* rows = nullptr,
                           QWidget* parent = nullptr);

    // Null without a store context.
    AllTagsView* view() const { return m_view; }

    // The view's choice of a tag: announced with `tagSelected`.
    void chooseTag(const QString& name);
    // The view's own close control: closes (and so deletes) the window.
    void dismiss();

signals:
    void tagSelected(const QString& name);

private:
    AllTagsView* m_view = nullptr;
};

} // namespace kestrum
