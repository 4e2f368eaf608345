#include "PlainText.h"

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

} // namespace kestrum::PlainText
