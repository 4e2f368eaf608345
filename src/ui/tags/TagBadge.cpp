/*
 * Shows one tag as a tinted capsule and turns mouse, keyboard and context-menu input into signals.
 * Each paint asks tagColor, which reads the colour map from the defaults, so no resolved colour is
 * kept and a redraw is enough after a change. The size hint and the painting use the same fonts
 * and spacing constants and must stay in step, or names get cut. The popovers are built on demand
 * and tracked through QPointers, and their results leave through the badge's own signals.
 */
#include "TagBadge.h"

#include "TagBadgeColorPicker.h"
#include "TagRenamePopover.h"
#include "core/async/BackgroundPool.h"
#include "core/l10n/ColorVersion.h"
#include "core/l10n/HexColor.h"
#include "core/l10n/KestrumTheme.h"
#include "core/l10n/L10n.h"
#include "core/l10n/TagColorManager.h"
#include "core/markdown/TextStyle.h"
#include "core/settings/UserDefaults.h"

#include "ui/theme/SymbolIcon.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace kestrum {
namespace {

constexpr qreal kHPadding = 8;
constexpr qreal kVPadding = 4;
constexpr qreal kSpacing = 3;
const QString kHash = QStringLiteral("#");

} // namespace

// The defaults object is held by reference and read on each paint, so it must outlive the badge.
TagBadge::TagBadge(const TagEntry& entry, AppLanguage language, UserDefaults& defaults, QWidget* parent)
    : QWidget(parent)
    , m_entry(entry)
    , m_language(language)
    , m_defaults(defaults)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(entry.display);
    // Any colour change anywhere redraws the badge, which reads the map again.
    connect(&defaults, &UserDefaults::changed, this, [this](const QStringList& keys) {
        if (keys.contains(ColorVersion::defaultsKey()))
            update();
    });
}

TagBadge::~TagBadge()
{
    // A page's old badges often hold the last reference to their tags'
    // record ids (thousands for a common tag): freed on a worker.
    releaseInBackground(std::move(m_entry));
}

// The new value shows only while the colour map has no entry for the name, because tagColor looks
// there first.
void TagBadge::setEntryColorHex(const QString& hex)
{
    m_entry.colorHex = hex;
    update();
}

QColor TagBadge::tagColor() const
{
    // The lookup uses the lower-cased name, so badges for "Work" and "work" read the same entry.
    const QString stored = TagColorManager::storage(m_defaults).value(m_entry.display.toLower());
    if (!stored.isEmpty())
        return colorFromHex(stored).value_or(KestrumTheme::accent());
    if (!m_entry.colorHex.isEmpty()) {
        if (const std::optional<QColor> loaded = colorFromHex(m_entry.colorHex))
            return *loaded;
    }
    return KestrumTheme::accent();
}

QFont TagBadge::nameFont() const
{
    return systemFont(12);
}

QFont TagBadge::hashFont() const
{
    return systemFont(12, QFont::Black);
}

// Rounds up so that a fractional text width still fits: 2 * 8 + 7.4 for the hash + 3 + 30.2 for
// the name is 56.6, which gives 57. Rounding down would make paintEvent elide the name.
QSize TagBadge::sizeHint() const
{
    const QFontMetricsF name(nameFont());
    const QFontMetricsF hash(hashFont());
    const qreal w = 2 * kHPadding + hash.horizontalAdvance(kHash) + kSpacing + name.horizontalAdvance(m_entry.display);
    const qreal h = 2 * kVPadding + qMax(name.height(), hash.height());
    return QSize(int(std::ceil(w)), int(std::ceil(h)));
}

void TagBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QColor color = tagColor();
    // The inset is half the 0.5 pen width, which keeps the outline inside the widget.
    const QRectF area = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    QPainterPath capsule;
    capsule.addRoundedRect(area, area.height() / 2, area.height() / 2);
    QColor fill = color;
    fill.setAlphaF(m_hovered ? 0.18f : 0.1f);
    painter.fillPath(capsule, fill);
    QColor outline = color;
    outline.setAlphaF(0.25f);
    painter.setPen(QPen(outline, 0.5));
    painter.drawPath(capsule);

    const QFontMetricsF hash(hashFont());
    const QFontMetricsF name(nameFont());
    // Centres the taller ascent and descent as one line, so both fonts share a baseline. With a
    // centre of 12, an ascent of 11 and a descent of 3, the baseline is 12 + 4 = 16 and the text
    // spans 5 to 19.
    const qreal baseline = area.center().y()
        + (qMax(name.ascent(), hash.ascent()) - qMax(name.descent(), hash.descent())) / 2.0;
    painter.setPen(color);
    painter.setFont(hashFont());
    qreal x = kHPadding;
    painter.drawText(QPointF(x, baseline), kHash);
    x += hash.horizontalAdvance(kHash) + kSpacing;
    painter.setFont(nameFont());
    // What is left for the name after the right padding: a width of 100 with x at 18 leaves 74.
    // The lower bound of 0 covers a badge squeezed narrower than its padding and hash.
    const qreal room = qMax<qreal>(0, width() - kHPadding - x);
    painter.drawText(QPointF(x, baseline), name.elidedText(m_entry.display, Qt::ElideRight, room));
}

void TagBadge::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void TagBadge::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

// Selecting on release, and only inside the badge, lets the user cancel a press by dragging off
// it.
void TagBadge::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit selected();
    QWidget::mouseReleaseEvent(event);
}

void TagBadge::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        emit selected();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The menu belongs to the given parent, while its actions are connected with the badge as
// receiver, so they stop reporting once the badge is gone. "open" and "deleteTag" are wired
// straight to signals; the other two open popovers.
QMenu* TagBadge::buildContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    const auto add = [&](const char* key, auto slot) {
        QAction* action = menu->addAction(L10n::text(QLatin1String(key), m_language));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    add("open", &TagBadge::selected);
    add("rename", &TagBadge::openRenamePopover);
    add("changeTagColor", &TagBadge::openColorPicker);
    menu->addSeparator();
    QAction* remove = add("deleteTag", &TagBadge::deleteRequested);
    // Destructive: marked with a red bin, as the platform's menus do.
    remove->setIcon(SymbolIcon::icon(QStringLiteral("trash"), QColor(0xFF, 0x3B, 0x30)));
    return menu;
}

void TagBadge::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = buildContextMenu(this);
    // popup() returns at once, so the menu has to delete itself. Without this, each right click
    // would leave another menu among the badge's children.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

TagRenamePopover* TagBadge::renamePopover() const
{
    return m_rename;
}

TagBadgeColorPicker* TagBadge::colorPicker() const
{
    return m_picker;
}

QPoint TagBadge::popupPosition() const
{
    return mapToGlobal(QPoint(0, height() + 4));
}

// A popover still open is closed first and deletes itself; the QPointer then follows the new one,
// and turns null when that one is deleted.
void TagBadge::openRenamePopover()
{
    if (m_rename)
        m_rename->close();
    m_rename = new TagRenamePopover(m_entry.display, m_language, this);
    connect(m_rename, &TagRenamePopover::submitted, this, &TagBadge::renameRequested);
    m_rename->popup(popupPosition());
}

void TagBadge::openColorPicker()
{
    if (m_picker)
        m_picker->close();
    // Looks the colour up again instead of calling tagColor, whose accent fallback would make an
    // uncoloured tag look coloured. The picker leaves out its Reset button when its state has no
    // hex text.
    const QString stored = TagColorManager::storage(m_defaults).value(m_entry.display.toLower());
    const QString current = !stored.isEmpty() ? stored : m_entry.colorHex;
    m_picker = new TagBadgeColorPicker(m_entry.display, current, m_language, this);
    // Every report closes the popover.
    connect(m_picker, &TagBadgeColorPicker::applied, this, [this](const QString& hex) {
        emit colorChosen(hex);
        // The pointer reads null if the picker was destroyed while colorChosen was being handled.
        if (m_picker)
            m_picker->close();
    });
    m_picker->popup(popupPosition());
}

} // namespace kestrum
