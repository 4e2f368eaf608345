/*
 * Hides a visible parent on construction and remembers it only then, so destruction shows nothing
 * it did not hide; the parent must outlive this object.
 */
#include "ShownTogether.h"

#include <QApplication>
#include <QWidget>

namespace kestrum {

ShownTogether::ShownTogether(QWidget* parent, bool worth)
{
    if (!worth || !parent || !parent->isVisible())
        return;
    const QWidget* focus = QApplication::focusWidget();
    if (focus && parent->isAncestorOf(focus))
        return;
    parent->hide();
    m_hidden = parent;
}

ShownTogether::~ShownTogether()
{
    if (m_hidden)
        m_hidden->show();
}

} // namespace kestrum
