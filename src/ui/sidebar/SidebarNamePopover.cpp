/*
 * Builds a one-field popup, places it next to an anchor widget and reports the name entered. The
 * constructor wires both Return and the confirm button to submit, which trims, closes and then
 * decides whether to emit. Since the popup deletes itself on close, it serves for one showing and
 * callers should not keep a plain pointer to it.
 */
#include "SidebarNamePopover.h"

#include "core/markdown/TextStyle.h"
#include "core/sidebar/SidebarOperations.h"
#include "ui/tags/PopoverPainter.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace kestrum {

SidebarNamePopover::SidebarNamePopover(const Texts& texts, const QString& seed, bool confirmNeedsText, QWidget* parent)
    : QFrame(parent, Qt::Popup)
    , m_seed(seed)
    , m_needsText(confirmNeedsText)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(210);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    m_title = new QLabel(texts.title, this);
    m_title->setTextFormat(Qt::PlainText);
    QFont bold = textStyleFont(TextStyle::caption);
    bold.setBold(true);
    m_title->setFont(bold);
    column->addWidget(m_title);
    m_field = new QLineEdit(seed, this);
    m_field->setPlaceholderText(texts.placeholder);
    m_field->setFixedWidth(180);
    column->addWidget(m_field);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    m_cancel = new QPushButton(texts.cancel, this);
    m_cancel->setFlat(true);
    m_cancel->setFont(textStyleFont(TextStyle::caption));
    m_confirm = new QPushButton(texts.confirm, this);
    m_confirm->setDefault(true);
    m_confirm->setFont(textStyleFont(TextStyle::caption));
    row->addWidget(m_cancel);
    row->addStretch(1);
    row->addWidget(m_confirm);
    column->addLayout(row);

    const auto update = [this] {
        m_confirm->setEnabled(!m_needsText || !SidebarOperations::trimSpacesAndTabs(m_field->text()).isEmpty());
    };
    // Sets the first state by hand, because the seed was put in the field before textChanged was
    // connected.
    update();
    connect(m_field, &QLineEdit::textChanged, this, update);
    // Return does not look at the confirm button's enabled state, so submit checks for an empty
    // name itself.
    connect(m_field, &QLineEdit::returnPressed, this, &SidebarNamePopover::submit);
    connect(m_confirm, &QPushButton::clicked, this, &SidebarNamePopover::submit);
    connect(m_cancel, &QPushButton::clicked, this, &QWidget::close);
}

void SidebarNamePopover::popup(QWidget* anchor)
{
    // The size must be final before the placement below reads width() and height().
    adjustSize();
    QPoint pos = anchor->mapToGlobal(QPoint(0, anchor->height() + 4));
    if (const QScreen* screen = anchor->screen()) {
        const QRect area = screen->availableGeometry();
        // On a screen spanning x 0 to 1919, a 210-pixel popover is held at 1709 or less. The inner
        // max keeps the upper bound from falling below the lower one, which std::clamp does not
        // allow.
        pos.setX(std::clamp(pos.x(), area.left(), std::max(area.left(), area.right() - width())));
        // Without room below, it moves above the anchor with the same 4-pixel gap.
        if (pos.y() + height() > area.bottom())
            pos.setY(anchor->mapToGlobal(QPoint(0, 0)).y() - height() - 4);
    }
    move(pos);
    show();
    m_field->setFocus();
    m_field->selectAll();
}

void SidebarNamePopover::submit()
{
    const QString name = SidebarOperations::trimSpacesAndTabs(m_field->text());
    // The close comes first: a receiver may rebuild the row that owns us.
    close();
    // Deletion on close is deferred to the event loop, so the members and the signal can still be
    // used here.
    if (!name.isEmpty() && name != m_seed)
        emit submitted(name);
}

void SidebarNamePopover::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    PopoverPainter::paint(p, rect(), palette());
}

} // namespace kestrum
