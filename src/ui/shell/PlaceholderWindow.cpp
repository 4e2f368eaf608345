/*
 * Builds a plain 480 by 320 window holding one centred label; the window owns its layout and label
 * through Qt parenting.
 */
#include "PlaceholderWindow.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kestrum {

PlaceholderWindow::PlaceholderWindow(QWidget* parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Kestrum"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Kestrum"), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    resize(480, 320);
}

} // namespace kestrum
