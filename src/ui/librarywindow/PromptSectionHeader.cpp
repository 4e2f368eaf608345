/*
 * Builds the bar that heads a section: a rounded strip with a symbol, a title and a count pill,
 * above a divider line. The constructor fixes the layout and measures the pill while it holds a
 * sample digit; update() then fills in both texts as often as needed. Until its first call both
 * labels are empty.
 */
#include "PromptSectionHeader.h"

#include "core/l10n/KestrumTheme.h"
#include "core/markdown/TextStyle.h"
#include "ui/library/SymbolView.h"
#include "ui/theme/RuleLine.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kestrum {

PromptSectionHeader::PromptSectionHeader(const QString& symbol, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* bar = new QWidget(this);
    // The object name ties the style rule to the bar itself; a rule without the selector would
    // pass on to the labels inside.
    bar->setObjectName(QStringLiteral("sectionBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#sectionBar { background: %1; border-radius: 16px; }")
                           .arg(KestrumTheme::sidebarHoverRow().name()));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(10);
    row->addWidget(new SymbolView(symbol, 12, Qt::black, bar));
    m_title = new QLabel(bar);
    m_title->setTextFormat(Qt::PlainText);
    QFont footnote = textStyleFont(TextStyle::footnote);
    footnote.setBold(true);
    footnote.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    m_title->setFont(footnote);
    m_title->setStyleSheet(QStringLiteral("color: black;"));
    row->addWidget(m_title);
    row->addStretch(1);
    row->addSpacing(12);
    m_count = new QLabel(bar);
    m_count->setTextFormat(Qt::PlainText);
    QFont caption2 = textStyleFont(TextStyle::caption2);
    caption2.setBold(true);
    m_count->setFont(caption2);
    m_count->setStyleSheet(QStringLiteral("color: black; background: rgb(209,209,209); border-radius: 10px; padding: 4px 10px;"));
    // Its room is kept while there is no count yet: the pill is taller than
    // the title, and the cards below would move down when the count comes.
    m_count->setText(QStringLiteral("0"));
    // Measured after the font and the padding are set, since both count in the size hint.
    m_count->setMinimumHeight(m_count->sizeHint().height());
    m_count->clear();
    QSizePolicy countPolicy = m_count->sizePolicy();
    countPolicy.setRetainSizeWhenHidden(true);
    m_count->setSizePolicy(countPolicy);
    row->addWidget(m_count);
    column->addWidget(bar);
    auto* line = RuleLine::divider(Qt::Horizontal, this);
    column->addWidget(line);
}

// Hides QWidget::update() for calls made through this class, so a plain repaint needs the
// qualified name.
void PromptSectionHeader::update(const QString& title, const QString& countText)
{
    m_title->setText(title.toUpper());
    m_count->setText(countText);
    m_count->setVisible(!countText.isEmpty()); // no count yet
}

} // namespace kestrum
