/*
 * Builds a row of symbol, label and colour dot once, then refills it for each category it is
 * given. The symbol, the label text and the dot colour are looked up anew in setCategory, so an
 * edit to a category's icon or colour shows only after that call. The symbol's colour is derived
 * from the palette and pushed into its view, so it is renewed on a palette change too, while the
 * dot reads the palette each time it paints.
 */
#include "CardCategoryHeader.h"

#include "ElidedLabel.h"
#include "SymbolView.h"
#include "core/l10n/CategoryColorManager.h"
#include "core/l10n/CategoryIconManager.h"
#include "core/l10n/HexColor.h"
#include "core/l10n/KestrumTheme.h"
#include "core/library/PromptCardText.h"
#include "core/markdown/TextStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

namespace kestrum {

namespace {

class ColorDot : public QWidget {
public:
    explicit ColorDot(const QColor& color, QWidget* parent) : QWidget(parent), m_color(color)
    {
        setFixedSize(CardCategoryHeader::dotSide, CardCategoryHeader::dotSide);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setColor(const QColor& color)
    {
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        // Half of the 0.5 outline lies outside the ellipse, so an inset of 0.25 keeps it within
        // the 7 pixel widget.
        const QRectF circle = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
        painter.setBrush(m_color);
        QColor stroke = KestrumTheme::primary(palette());
        stroke.setAlphaF(0.15f);
        painter.setPen(QPen(stroke, 0.5));
        painter.drawEllipse(circle);
    }

private:
    QColor m_color;
};

QColor faintPrimary(const QPalette& palette)
{
    QColor c = KestrumTheme::primary(palette);
    c.setAlphaF(0.5f);
    return c;
}

} // namespace

CardCategoryHeader::CardCategoryHeader(qreal symbolFontSize, int spacing, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    m_symbol = new SymbolView(QString(), symbolFontSize, faintPrimary(palette()), this);
    m_label = new ElidedLabel(QString(), this);
    QFont font = textStyleFont(TextStyle::body);
    font.setWeight(QFont::Bold);
    m_label->setFont(font);
    m_dot = new ColorDot(QColor(), this);
    row->addWidget(m_symbol, 0, Qt::AlignVCenter);
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    row->addWidget(m_dot, 0, Qt::AlignVCenter);
    // Hidden until setCategory finds a stored colour.
    m_dot->hide();
}

void CardCategoryHeader::setCategory(const QString& category, AppLanguage language)
{
    m_symbol->setSymbol(CategoryIconManager::shared().symbol(category));
    m_symbol->setColor(faintPrimary(palette()));
    const QString text = PromptCardText::categoryHeader(category, language);
    m_label->setText(text);
    // The colours are looked up under the lower-cased category name, so spellings that differ only
    // in case share one dot colour.
    const QString hex = CategoryColorManager::storage().value(category.toLower());
    if (hex.isEmpty()) {
        m_dotColor = QColor();
        m_dot->hide();
    } else {
        // A stored value that does not parse still gives a dot, in the accent; only an empty or
        // absent value hides it.
        m_dotColor = colorFromHex(hex).value_or(KestrumTheme::accent());
        // The cast holds because the constructor assigns a ColorDot to m_dot and nothing here
        // replaces it. The member is a plain QWidget since ColorDot is local to this source.
        static_cast<ColorDot*>(m_dot)->setColor(m_dotColor);
        m_dot->show();
    }
}

void CardCategoryHeader::changeEvent(QEvent* event)
{
    // The symbol view was handed a finished colour, so without this it would keep the old
    // palette's shade until the next setCategory.
    if (event->type() == QEvent::PaletteChange)
        m_symbol->setColor(faintPrimary(palette()));
    QWidget::changeEvent(event);
}

QString CardCategoryHeader::labelText() const
{
    return m_label->text();
}

QString CardCategoryHeader::symbol() const
{
    return m_symbol->symbol();
}

} // namespace kestrum
