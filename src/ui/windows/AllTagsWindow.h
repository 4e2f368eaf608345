#pragma once

#include "ui/windows/SecondaryWindow.h"

namespace kestrum {

// The tags window. Unlike the other secondary windows it is deleted when it
// closes, and the next opening makes a new one. Its view reports through
// `chooseTag` (the window stays open) and `dismiss` (the view's own close
// control).
class AllTagsWindow : public SecondaryWindow {
    Q_OBJECT
public:
    explicit AllTagsWindow(QWidget* parent = nullptr);

    // The view's choice of a tag: announced with `tagSelected`.
    void chooseTag(const QString& name);
    // The view's own close control: closes (and so deletes) the window.
    void dismiss();

signals:
    void tagSelected(const QString& name);
};

} // namespace kestrum
