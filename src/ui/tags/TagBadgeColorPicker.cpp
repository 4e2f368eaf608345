#include "TagBadgeColorPicker.h"

#include "ColorPickerControls.h"
#include "PopoverPainter.h"
#include "core/l10n/KestrumTheme.h"
#include "core/l10n/L10n.h"
#include "core/markdown/TextStyle.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrum {

TagBadgeColorPicker::TagBadgeColorPicker(const QString& tagName, const QString& currentHex, AppLanguage language,
                                         QWidget* parent)
    : QFrame(parent, Qt::Popup)
    , m_state(currentHex)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(240);
    m_state.syncFromHex(currentHex, KestrumTheme::accent());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(12);

    auto* title = new QLabel(this);
    title->setTextFormat(Qt::PlainText);
    title->setFont(systemFont(13, QFont::DemiBold));
    title->setText(title->fontMetrics().elidedText(tagName, Qt::ElideRight, 240 - 28));
    column->addWidget(title);

    m_controls = new ColorPickerControls(m_state, Qt::CaseInsensitive, this);
    connect(m_controls, &ColorPickerControls::picked, this, &TagBadgeColorPicker::applied);
    column->addWidget(m_controls);

    if (!m_state.hexText().isEmpty()) {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Plain);
        QPalette faint = line->palette();
        QColor c = palette().color(QPalette::WindowText);
        c.setAlphaF(0.15f);
        faint.setColor(QPalette::WindowText, c);
        line->setPalette(faint);
        column->addWidget(line);
        m_reset = new QPushButton(L10n::text(QStringLiteral("resetColor"), language), this);
        m_reset->setFlat(true);
        m_reset->setFont(systemFont(11, QFont::DemiBold));
        m_reset->setCursor(Qt::PointingHandCursor);
        QPalette accent = m_reset->palette();
        accent.setColor(QPalette::ButtonText, KestrumTheme::accent());
        m_reset->setPalette(accent);
        column->addWidget(m_reset, 0, Qt::AlignLeft);
        connect(m_reset, &QPushButton::clicked, this, [this] {
            const QString hex = m_state.reset();
            m_controls->showState();
            emit applied(hex);
        });
    }
}

void TagBadgeColorPicker::popup(const QPoint& globalPos)
{
    adjustSize();
    move(globalPos);
    show();
}

void TagBadgeColorPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PopoverPainter::paint(painter, rect(), palette());
}

} // namespace kestrum
