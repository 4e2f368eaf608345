/*
 * Builds a logo and an elided name side by side once, in the constructor; after that the row's
 * height stays that of the logo.
 */
#include "ToolbarLogoRow.h"

#include "ElidedLabel.h"
#include "core/markdown/TextStyle.h"
#include "ui/theme/KestrumLogo.h"

#include <QHBoxLayout>

namespace kestrum {

ToolbarLogoRow::ToolbarLogoRow(QWidget* parent) : QWidget(parent)
{
    // The attribute covers the child widgets too, so neither the logo nor the name catches a
    // click.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* logo = new KestrumLogo(true, this);
    logo->setFixedSize(logoSide, logoSide);
    auto* name = new ElidedLabel(productName(), this);
    QFont font = systemFont(18, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    name->setFont(font);
    name->setColor(Qt::black);
    row->addWidget(logo, 0, Qt::AlignVCenter);
    row->addWidget(name, 0, Qt::AlignVCenter);
    setFixedHeight(logoSide);
}

QSize ToolbarLogoRow::sizeHint() const
{
    // Only the width is taken from the layout: a name taller than the logo must not raise the row.
    return QSize(layout()->sizeHint().width(), logoSide);
}

} // namespace kestrum
