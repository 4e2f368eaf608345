/*
 * Sets a line edit between a magnifier and a clear button on a floating surface. Typing goes out
 * through edited(); a click on the clear button only emits cleared(), and the text stays until
 * someone sets it. The clear button is shown only while there is text: setText updates it at once,
 * typing by way of m_showClearLater.
 */
#include "ToolbarSearchField.h"

#include "SymbolButton.h"
#include "SymbolView.h"
#include "ToolbarMenuButton.h"
#include "ToolbarStyle.h"
#include "core/markdown/TextStyle.h"
#include "ui/theme/AfterPaints.h"
#include "ui/theme/FloatingControlPainter.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>

namespace kestrum {

ToolbarSearchField::ToolbarSearchField(QWidget* parent) : FloatingControlFrame(parent, ToolbarStyle::cornerRadius)
{
    const int m = FloatingControlPainter::kShadowMargin;
    const int pad = int(ToolbarStyle::horizontalPadding);
    setContentsMargins(m + pad, m, m + pad, m);
    setFixedHeight(ToolbarMenuButton::controlHeight + 2 * m);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::IBeamCursor);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(int(ToolbarStyle::spacing));
    row->addWidget(new SymbolView(QStringLiteral("magnifyingglass"), 15, ToolbarStyle::controlTextGrey(), this));

    m_edit = new QLineEdit(this);
    m_edit->setFrame(false);
    m_edit->setFont(systemFont(14));
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette transparent = m_edit->palette();
    // The edit would otherwise fill its own background over the surface the frame paints.
    transparent.setColor(QPalette::Base, Qt::transparent);
    transparent.setColor(QPalette::Text, Qt::black);
    m_edit->setPalette(transparent);
    m_edit->setStyleSheet(QString());
    row->addWidget(m_edit, 1);

    QColor secondary(Qt::black);
    secondary.setAlphaF(0.45f);
    m_clear = new SymbolButton(QStringLiteral("xmark.circle.fill"), 14, secondary, this);
    m_clear->hide();
    row->addWidget(m_clear);

    // Behind the paint the edit asks for (its list): a button shown under
    // the pointer makes Qt ask the X server where the pointer is.
    m_showClearLater = new AfterPaints([this] { m_clear->setVisible(!m_edit->text().isEmpty()); }, this);
    // textEdited, unlike textChanged, is not emitted by QLineEdit::setText, so a text set by the
    // program does not come back as an edit.
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString& text) {
        emit edited(text);
        // The scheduled step reads the text when it runs, not the text of this edit, so after
        // several quick edits the last one decides.
        m_showClearLater->schedule();
    });
    connect(m_clear, &QAbstractButton::clicked, this, [this] { emit cleared(); });
}

void ToolbarSearchField::setText(const QString& text)
{
    // QLineEdit::setText moves the cursor to the end and clears the undo history even for an equal
    // text. Without this check, handing the typed text back after an edit in the middle would make
    // the cursor jump.
    if (m_edit->text() != text)
        m_edit->setText(text);
    m_clear->setVisible(!text.isEmpty());
}

void ToolbarSearchField::setPlaceholder(const QString& placeholder)
{
    m_edit->setPlaceholderText(placeholder);
}

} // namespace kestrum
