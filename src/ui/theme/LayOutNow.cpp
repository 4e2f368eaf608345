#include "LayOutNow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QScrollArea>
#include <QWidget>

namespace kestrum {
namespace {

// Whether any layout under `root` had to be laid out.
bool layOutOnce(QWidget* root)
{
    if (root->isHidden())
        return false;
    bool any = false;
    // A copy: laying a child out may give its parent new children.
    const QObjectList children = root->children();
    for (QObject* child : children) {
        if (child->isWidgetType() && !static_cast<QWidget*>(child)->isWindow())
            any = layOutOnce(static_cast<QWidget*>(child)) || any;
    }
    // After the children: laying one out invalidates its parent's layout.
    if (QLayout* layout = root->layout())
        any = layout->activate() || any;
    // A scroll area sizes its widget to the widget's new hint on a layout
    // request of its own.
    if (auto* area = qobject_cast<QScrollArea*>(root); area && area->widget() && area->widgetResizable()) {
        const QSize was = area->widget()->size();
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(area, &request);
        any = any || area->widget()->size() != was;
    }
    return any;
}

} // namespace

void layOutNow(QWidget* root)
{
    if (!root)
        return;
    // A widget that answers its new size with another size hint (a picture
    // scaled to its width) asks for another pass; a few are enough.
    for (int pass = 0; pass < 3 && layOutOnce(root); ++pass) { }
}

} // namespace kestrum
