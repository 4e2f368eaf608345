/*
 * Builds a small popup for choosing a text style and reports the choices as signals. It keeps no
 * style of its own: the owner changes the state on a signal and calls sync(), which is what
 * updates the captions and the highlighted toggles.
 */
#include "TextStylePopover.h"

#include "ViewerIconButton.h"
#include "core/l10n/L10n.h"
#include "core/settings/AppLanguage.h"
#include "core/viewer/AnnotationFonts.h"
#include "core/viewer/PhotoViewerState.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrum {
namespace {

// The menu opens on the press itself. The style sheet hides Qt's own menu arrow because sync()
// puts a "▾" into the caption.
QToolButton* menuButton(QWidget* parent, int minimumWidth)
{
    auto* button = new QToolButton(parent);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setMinimumWidth(minimumWidth);
    button->setStyleSheet(QStringLiteral(
        "QToolButton { color: rgb(235,235,245); background: rgba(255,255,255,0.08); border: none;"
        " border-radius: 6px; padding: 4px 8px; font-size: 11px; text-align: left; }"
        "QToolButton::menu-indicator { image: none; }"));
    return button;
}

// Lets each toggle's letter show its own effect, such as an underlined U.
QFont letterFont(bool bold, bool italic, bool underline)
{
    QFont f;
    f.setPixelSize(12);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    return f;
}

} // namespace

TextStylePopover::TextStylePopover(QWidget* parent)
    : QWidget(parent, Qt::Popup)
    , m_family(menuButton(this, 90))
    , m_size(menuButton(this, 44))
    , m_bold(new ViewerIconButton(QString(), QSize(26, 22), 12, this))
    , m_italic(new ViewerIconButton(QString(), QSize(26, 22), 12, this))
    , m_underline(new ViewerIconButton(QString(), QSize(26, 22), 12, this))
{
    // Leaves the area outside the rounded corners see-through; paintEvent() draws the visible
    // panel.
    setAttribute(Qt::WA_TranslucentBackground);
    const AppLanguage language = currentAppLanguage();
    m_family->setToolTip(L10n::text(QStringLiteral("editorFontName"), language));
    m_size->setToolTip(L10n::text(QStringLiteral("editorFontSize"), language));
    m_bold->setLabel(QStringLiteral("B"), letterFont(true, false, false));
    m_italic->setLabel(QStringLiteral("I"), letterFont(false, true, false));
    m_underline->setLabel(QStringLiteral("U"), letterFont(false, false, true));
    m_bold->setToolTip(L10n::text(QStringLiteral("editorBold"), language));
    m_italic->setToolTip(L10n::text(QStringLiteral("editorItalic"), language));
    m_underline->setToolTip(L10n::text(QStringLiteral("editorUnderline"), language));

    auto* families = new QMenu(m_family);
    // The family is captured by value, since the loop's reference is long gone when an entry is
    // chosen. With this object as context, the connection ends with the popover.
    for (const QString& family : AnnotationFonts::families())
        families->addAction(family, this, [this, family] { emit familyChosen(family); });
    m_family->setMenu(families);
    auto* sizes = new QMenu(m_size);
    // The caption is for reading only: an entry "12 pt" emits the number 12.
    for (int size : AnnotationFonts::sizes())
        sizes->addAction(QStringLiteral("%1 pt").arg(size), this, [this, size] { emit sizeChosen(size); });
    m_size->setMenu(sizes);
    // The click is passed on without a value, and the highlight waits for the next sync().
    connect(m_bold, &QAbstractButton::clicked, this, &TextStylePopover::boldToggled);
    connect(m_italic, &QAbstractButton::clicked, this, &TextStylePopover::italicToggled);
    connect(m_underline, &QAbstractButton::clicked, this, &TextStylePopover::underlineToggled);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    column->addWidget(m_family, 0, Qt::AlignLeft);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(m_size);
    row->addSpacing(4);
    row->addStretch(1);
    row->addWidget(m_bold);
    row->addWidget(m_italic);
    row->addWidget(m_underline);
    column->addLayout(row);
}

// The cast cuts off any fraction, so a size of 18.0 reads "18". The popover is resized at the end
// because captions differ in width from one family to another.
void TextStylePopover::sync(const PhotoViewerState& state)
{
    m_family->setText(AnnotationFonts::displayName(state.selectedFontName) + QStringLiteral("  ▾"));
    m_size->setText(QString::number(qint64(state.fontSize)) + QStringLiteral("  ▾"));
    m_bold->setActive(state.textIsBold);
    m_italic->setActive(state.textIsItalic);
    m_underline->setActive(state.textIsUnderline);
    adjustSize();
}

void TextStylePopover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(255, 255, 255, 40));
    painter.setBrush(QColor(44, 44, 48, 245));
    // A one-pixel pen is centred on its path. The half-pixel inset makes the border cover the
    // outermost pixels exactly, where a path on the edge itself would lose half the line.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

} // namespace kestrum
