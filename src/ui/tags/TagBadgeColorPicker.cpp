#include "TagBadgeColorPicker.h"

#include "ColorSwatch.h"
#include "HueStrip.h"
#include "PopoverPainter.h"
#include "SaturationBrightnessField.h"
#include "core/l10n/ColorPickerPresets.h"
#include "core/l10n/KestrumTheme.h"
#include "core/l10n/L10n.h"
#include "core/markdown/TextStyle.h"

#include <QFrame>
#include <QGridLayout>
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

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    const QStringList presets = ColorPickerPresets::hexes();
    for (int i = 0; i < presets.size(); ++i) {
        auto* swatch = new ColorSwatch(presets[i], this);
        connect(swatch, &QAbstractButton::clicked, this, [this, hex = presets[i]] {
            report(m_state.chooseSwatch(hex, KestrumTheme::accent()));
        });
        grid->addWidget(swatch, i / 6, i % 6, Qt::AlignCenter);
        m_swatches.append(swatch);
    }
    column->addLayout(grid);

    auto* controls = new QVBoxLayout;
    controls->setSpacing(6);
    m_hue = new HueStrip(this);
    m_field = new SaturationBrightnessField(this);
    controls->addWidget(m_hue);
    controls->addWidget(m_field);
    column->addLayout(controls);
    connect(m_hue, &HueStrip::pressedAt, this, [this](double x, double w) { report(m_state.pressHue(x, w)); });
    connect(m_field, &SaturationBrightnessField::pressedAt, this,
            [this](double x, double y, double w, double h) { report(m_state.pressField(x, y, w, h)); });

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
        connect(m_reset, &QPushButton::clicked, this, [this] { report(m_state.reset()); });
    }
    showState();
}

void TagBadgeColorPicker::popup(const QPoint& globalPos)
{
    adjustSize();
    move(globalPos);
    show();
}

void TagBadgeColorPicker::report(const QString& hex)
{
    showState();
    emit applied(hex);
}

void TagBadgeColorPicker::showState()
{
    for (ColorSwatch* swatch : std::as_const(m_swatches))
        swatch->setMarked(m_state.isChosen(swatch->hex(), Qt::CaseInsensitive));
    m_hue->setHue(m_state.hsb().hue);
    m_field->setHsb(m_state.hsb());
}

void TagBadgeColorPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PopoverPainter::paint(painter, rect(), palette());
}

} // namespace kestrum
