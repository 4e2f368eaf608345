/*
 * Packs several one-line texts into one input and cuts the answer apart again. A caller asks
 * canShareCall about each text, passes the accepted ones to frame and gives split the output with
 * the same count. Output of a text sent alone goes through single instead.
 */
#include "ApertiumBatchFormat.h"

namespace kestrum {

namespace {

bool isLineBreakOrControl(QChar c)
{
    const char16_t u = c.unicode();
    if (u == u'\t')
        return false;
    // Besides ASCII controls, the Unicode next line, line separator and paragraph separator count
    // as breaks.
    return u < 0x20 || u == 0x7f || u == 0x85 || u == 0x2028 || u == 0x2029;
}

} // namespace

bool ApertiumBatchFormat::canShareCall(const QString& text)
{
    if (text.trimmed().isEmpty())
        return false;
    for (const QChar c : text) {
        if (isLineBreakOrControl(c))
            return false;
    }
    return true;
}

QByteArray ApertiumBatchFormat::frame(const QStringList& texts)
{
    QByteArray input;
    for (const QString& text : texts) {
        input += text.toUtf8();
        input += ". \n";
    }
    return input;
}

std::optional<QStringList> ApertiumBatchFormat::split(const QByteArray& output, qsizetype count)
{
    QList<QByteArray> lines = output.split('\n');
    // The last framed text ends with a line feed, which leaves one empty piece.
    if (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    // A lost or extra line would shift translations onto the wrong texts.
    if (lines.size() != count)
        return std::nullopt;

    QStringList texts;
    texts.reserve(count);
    for (const QByteArray& line : lines) {
        QString piece = QString::fromUtf8(line).trimmed();
        if (!piece.endsWith(QLatin1Char('.')))
            return std::nullopt;
        // Only one stop is taken off: "Hola.." gives "Hola.".
        piece.chop(1);
        piece = piece.trimmed();
        if (piece.isEmpty())
            return std::nullopt;
        texts << piece;
    }
    return texts;
}

QString ApertiumBatchFormat::single(const QByteArray& output)
{
    return QString::fromUtf8(output).trimmed();
}

} // namespace kestrum
