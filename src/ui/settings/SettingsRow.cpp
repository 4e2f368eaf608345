/*
 * Lays out one settings line: a symbol, a title column and an optional control, packed to the left
 * by a stretch. A caller can read titleWidthHint() from several rows and pass the largest to
 * setTitleWidth(), so their controls line up.
 */
#include "SettingsRow.h"

#include "ui/library/CardPalette.h"
#include "ui/library/SymbolView.h"
#include "ui/settings/UiText.h"

#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

namespace kestrum {

SettingsRow::SettingsRow(const QString& symbol, QWidget* control, QWidget* parent)
    : QWidget(parent)
    , m_symbol(new SymbolView(symbol, 13, CardPalette::secondary(palette()), this))
    , m_title(UiText::label(QString(), 13, QFont::Normal, 1.0, this))
    , m_control(control)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* symbolBox = new QWidget(this);
    symbolBox->setFixedWidth(20);
    auto* symbolLayout = new QHBoxLayout(symbolBox);
    symbolLayout->setContentsMargins(0, 0, 0, 0);
    symbolLayout->addWidget(m_symbol, 0, Qt::AlignCenter);
    row->addWidget(symbolBox);
    m_title->setFixedWidth(180);
    row->addWidget(m_title);
    if (control)
        row->addWidget(control, 0, Qt::AlignVCenter);
    row->addStretch(1);
}

void SettingsRow::setTitle(const QString& title)
{
    m_title->setText(title + QLatin1Char(':'));
}

// Measures the text with its colon, whatever fixed width is set, so call it after setTitle().
int SettingsRow::titleWidthHint() const
{
    return m_title->sizeHint().width();
}

void SettingsRow::setTitleWidth(int width)
{
    // 180 is the least width: 150 gives 180, 210 stays 210.
    m_title->setFixedWidth(std::max(180, width));
}

// Returns the shown text, colon included: "Theme" comes back as "Theme:".
QString SettingsRow::title() const
{
    return m_title->text();
}

} // namespace kestrum
