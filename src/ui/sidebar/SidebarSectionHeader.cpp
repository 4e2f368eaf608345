/*
 * Draws a section header that switches between a title with a turning chevron and, if searchable,
 * a search field. It owns only the display: clicks and typing go out as signals, and the receiver
 * answers with setExpanded and setSearch. Child buttons and the field exist only in searchable
 * headers, so the methods that touch them return early otherwise. The children are positioned by
 * hand in layoutChildren, and the title's right limit in paintEvent is read from the search
 * button's position there.
 */
#include "SidebarSectionHeader.h"

#include "SidebarIconButton.h"
#include "core/l10n/KestrumTheme.h"
#include "core/markdown/TextStyle.h"
#include "ui/theme/SymbolIcon.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace kestrum {
namespace {

constexpr int padX = 6;

} // namespace

SidebarSectionHeader::SidebarSectionHeader(const QString& symbol, bool searchable, QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_searchable(searchable)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(30);
    m_turn = new QVariantAnimation(this);
    m_turn->setDuration(180);
    m_turn->setEasingCurve(QEasingCurve::InOutQuad);
    // The animation only feeds the angle; paintEvent does the turning.
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_angle = v.toReal();
        update();
    });
    // Matches the starting values of m_expanded and m_angle, as setExpanded would return early for
    // an unchanged state.
    setAccessibleDescription(QStringLiteral("Expanded"));
    // Plain headers stop here with null child pointers, which the accessors also return.
    if (!searchable)
        return;
    SidebarIconButton::Look look{22, 10.5, 6, KestrumTheme::sidebarActiveRow(), true};
    m_searchButton = new SidebarIconButton(QStringLiteral("magnifyingglass"), look, this);
    m_addButton = new SidebarIconButton(QStringLiteral("plus"), look, this);
    m_closeButton = new SidebarIconButton(QStringLiteral("xmark.circle.fill"), {18, 14, 9, Qt::transparent, false}, this);
    m_field = new QLineEdit(this);
    m_field->setFrame(false);
    m_field->setFont(systemFont(12));
    m_field->setFixedHeight(20);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    connect(m_searchButton, &QAbstractButton::clicked, this, &SidebarSectionHeader::searchRequested);
    connect(m_addButton, &QAbstractButton::clicked, this, &SidebarSectionHeader::addRequested);
    connect(m_closeButton, &QAbstractButton::clicked, this, &SidebarSectionHeader::searchClosed);
    // textEdited fires for typing but not for setText, so text pushed in by setSearch is not
    // reported back as a user's edit.
    connect(m_field, &QLineEdit::textEdited, this, &SidebarSectionHeader::searchTextEdited);
    connect(m_field, &QLineEdit::returnPressed, this, &SidebarSectionHeader::searchReturnPressed);
    // Starts in title mode, with the field and the close button hidden.
    setSearch(false, QString());
}

void SidebarSectionHeader::setTitle(const QString& title)
{
    if (title != m_title) {
        m_title = title;
        setAccessibleName(title);
        update();
    }
}

void SidebarSectionHeader::setExpanded(bool expanded, bool animated)
{
    // An equal value is still let through while the chevron is turning, so a call without
    // animation can end the turn at once.
    if (expanded == m_expanded && m_turn->state() != QAbstractAnimation::Running)
        return;
    m_expanded = expanded;
    setAccessibleDescription(expanded ? QStringLiteral("Expanded") : QStringLiteral("Collapsed"));
    const qreal target = expanded ? 90 : 0;
    m_turn->stop();
    if (animated) {
        // Starting from the current angle avoids a jump on reversal: a closing turn interrupted at
        // 40 degrees goes from 40 back to 90.
        m_turn->setStartValue(m_angle);
        m_turn->setEndValue(target);
        m_turn->start();
    } else {
        m_angle = target;
        update();
    }
}

void SidebarSectionHeader::setTexts(const QString& searchHelp, const QString& addHelp, const QString& closeHelp)
{
    if (!m_searchable)
        return;
    m_searchButton->setToolTip(searchHelp);
    m_searchButton->setAccessibleName(searchHelp);
    m_addButton->setToolTip(addHelp);
    m_addButton->setAccessibleName(addHelp);
    m_closeButton->setToolTip(closeHelp);
    m_closeButton->setAccessibleName(closeHelp);
    m_field->setPlaceholderText(searchHelp);
}

void SidebarSectionHeader::setSearch(bool active, const QString& text)
{
    if (!m_searchable)
        return;
    // Focus is taken only on the step into search mode, so repeated calls during a search do not
    // pull it back from another widget.
    const bool entering = active && !m_searchMode;
    // Set again on every change of the library (each keystroke of its search).
    const bool textChanged = m_field->text() != text;
    const bool changed = active != m_searchMode || textChanged;
    m_searchMode = active;
    // Rewriting equal text would move the cursor to the end and clear the undo history while the
    // user types.
    if (textChanged)
        m_field->setText(text);
    m_field->setVisible(active);
    m_closeButton->setVisible(active);
    m_searchButton->setVisible(!active);
    m_addButton->setVisible(!active);
    layoutChildren();
    if (entering)
        m_field->setFocus();
    if (changed)
        update();
}

void SidebarSectionHeader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void SidebarSectionHeader::layoutChildren()
{
    if (!m_searchable)
        return;
    const int cy = height() / 2;
    // At a width of 200, the add button sits at x 172, the search button at 144 and the close
    // button at 176. The field runs from 26 to 170, 6 pixels short of the close button.
    m_addButton->move(width() - padX - 22, cy - 11);
    m_searchButton->move(width() - padX - 22 - 6 - 22, cy - 11);
    m_closeButton->move(width() - padX - 18, cy - 9);
    const int fieldLeft = padX + 14 + 6;
    // The max keeps the field's width from going negative in a very narrow header.
    m_field->setGeometry(fieldLeft, cy - 10, std::max(0, m_closeButton->x() - 6 - fieldLeft), 20);
}

void SidebarSectionHeader::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal cy = height() / 2.0;
    // The field and the close button draw themselves as child widgets, so only the leading symbol
    // is painted here.
    if (m_searchMode) {
        QColor secondary = KestrumTheme::primary(palette());
        secondary.setAlphaF(0.55);
        SymbolIcon::paint(p, QRectF(padX, cy - 7, 14, 14), QStringLiteral("magnifyingglass"), secondary);
        return;
    }
    // The chevron turns about its centre: right when closed, down when open.
    p.save();
    // Moves the origin to the chevron's centre, so the symbol is drawn around (0, 0); restore
    // undoes this before the rest is painted.
    p.translate(padX + 5, cy);
    p.rotate(m_angle);
    SymbolIcon::paint(p, QRectF(-5, -5, 10, 10), QStringLiteral("chevron.right"), QColor(Qt::black));
    p.restore();
    SymbolIcon::paint(p, QRectF(padX + 10 + 6, cy - 6, 13, 13), m_symbol, QColor(Qt::black));
    QFont font = systemFont(11, QFont::Bold);
    p.setFont(font);
    p.setPen(Qt::black);
    const qreal left = padX + 10 + 6 + 14 + 6;
    // The title starts at x 42. At a width of 200 it ends at 138 in a searchable header and at 194
    // in a plain one.
    const qreal right = m_searchable ? m_searchButton->x() - 6 : width() - padX;
    p.drawText(QRectF(left, 0, std::max<qreal>(0, right - left), height()), Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(m_title, Qt::ElideRight, int(right - left)));
}

void SidebarSectionHeader::mouseReleaseEvent(QMouseEvent* event)
{
    // The expanded state is not changed here; that is left to a later setExpanded call. In search
    // mode a click on the header does not toggle.
    if (event->button() == Qt::LeftButton && !m_searchMode && rect().contains(event->position().toPoint()))
        emit toggled();
    QWidget::mouseReleaseEvent(event);
}

} // namespace kestrum
