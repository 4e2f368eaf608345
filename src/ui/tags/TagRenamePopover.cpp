/*
 * Asks for a tag's new name in a popup that deletes itself when closed. Each edit passes through
 * updateButton, which enables Rename only for an acceptable name. Return in the field and the
 * Rename button both end in submit, which repeats that test, closes the popover and then reports
 * the name.
 */
#include "TagRenamePopover.h"

#include "PopoverPainter.h"
#include "core/l10n/KestrumTheme.h"
#include "core/l10n/L10n.h"
#include "core/markdown/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrum {

TagRenamePopover::TagRenamePopover(const QString& currentName, AppLanguage language, QWidget* parent)
    : QFrame(parent, Qt::Popup)
    , m_current(currentName)
{
    // Closing destroys the object, so whoever keeps a pointer to it needs one that notices, as the
    // badge does with its QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(220);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(12);

    auto* title = new QLabel(L10n::text(QStringLiteral("rename"), language), this);
    title->setFont(systemFont(13, QFont::DemiBold));
    column->addWidget(title);

    m_field = new QLineEdit(currentName, this);
    m_field->setPlaceholderText(L10n::text(QStringLiteral("rename"), language));
    m_field->selectAll();
    column->addWidget(m_field);

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    m_cancel = new QPushButton(L10n::text(QStringLiteral("cancel"), language), this);
    m_cancel->setFlat(true);
    m_cancel->setFont(systemFont(11, QFont::DemiBold));
    m_cancel->setCursor(Qt::PointingHandCursor);
    QPalette secondary = m_cancel->palette();
    secondary.setColor(QPalette::ButtonText, palette().color(QPalette::PlaceholderText));
    m_cancel->setPalette(secondary);
    m_rename = new QPushButton(L10n::text(QStringLiteral("rename"), language), this);
    m_rename->setDefault(true);
    QPalette prominent = m_rename->palette();
    prominent.setColor(QPalette::Button, KestrumTheme::accent());
    prominent.setColor(QPalette::ButtonText, Qt::white);
    m_rename->setPalette(prominent);
    m_rename->setAutoFillBackground(true);
    row->addWidget(m_cancel);
    row->addStretch(1);
    row->addWidget(m_rename);
    column->addLayout(row);

    connect(m_cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(m_rename, &QPushButton::clicked, this, &TagRenamePopover::submit);
    // Return works through the field's own signal: a default button answers that key only inside a
    // QDialog.
    connect(m_field, &QLineEdit::returnPressed, this, &TagRenamePopover::submit);
    connect(m_field, &QLineEdit::textChanged, this, &TagRenamePopover::updateButton);
    // The field starts with the current name, so Rename starts disabled.
    updateButton();
}

void TagRenamePopover::popup(const QPoint& globalPos)
{
    adjustSize();
    move(globalPos);
    show();
    // Focus goes to the field with its text already selected, so typing replaces the old name.
    m_field->setFocus();
}

// The comparison ignores outer spaces but not case: " work " counts as unchanged for "work", while
// "Work" is a new name.
void TagRenamePopover::updateButton()
{
    const QString name = m_field->text().trimmed();
    m_rename->setEnabled(!name.isEmpty() && name != m_current);
}

void TagRenamePopover::submit()
{
    const QString name = m_field->text().trimmed();
    // Tested again because Return arrives here even while the button is disabled.
    const bool changed = !name.isEmpty() && name != m_current;
    // The name is copied out first. Deletion on close is deferred to the event loop, so the signal
    // can still be emitted afterwards, with the popup already off the screen.
    close();
    if (changed)
        emit submitted(name);
}

void TagRenamePopover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PopoverPainter::paint(painter, rect(), palette());
}

} // namespace kestrum
