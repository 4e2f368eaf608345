#include "PlainText.h"

#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>

namespace kestrum::PlainText {

QString toolTip(const QString& text)
{
    if (text.isEmpty())
        return {};
    // Tooltips guess rich text from the content; hand them rich text made
    // from the plain text, so the guess can never go wrong.
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap);
}

QString menuEntry(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
    return escaped;
}

void setInformativeText(QMessageBox& box, const QString& text)
{
    box.setInformativeText(text);
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        label->setTextFormat(Qt::PlainText);
        return;
    }
    // No label of that name: rich text made from the plain text cannot be
    // guessed wrong.
    box.setInformativeText(Qt::convertFromPlainText(text));
}

} // namespace kestrum::PlainText
