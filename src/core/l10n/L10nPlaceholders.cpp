/*
 * Fills placeholders by copying the text left to right into a new string, which keeps inserted
 * values out of the scan.
 */
#include "L10nPlaceholders.h"

namespace kestrum::L10nPlaceholders {

QString replace(const QString& text, const QList<std::pair<QString, QString>>& replacements)
{
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const std::pair<QString, QString>* best = nullptr;
        for (const auto& r : replacements) {
            // An empty token would match everywhere and advance by nothing, so the loop would
            // never end. Between equal tokens the first listed wins.
            if (r.first.isEmpty() || (best && r.first.size() <= best->first.size()))
                continue;
            if (QStringView(text).mid(i).startsWith(r.first))
                best = &r;
        }
        if (best) {
            out += best->second;
            i += best->first.size();
        } else {
            out += text[i];
            ++i;
        }
    }
    return out;
}

QString formatArguments(const QString& text, const QStringList& arguments)
{
    QString out;
    out.reserve(text.size());
    qsizetype next = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        // A "%" at the very end is ordinary text, and "%%" is no escape: "%%d" with argument 5
        // gives "%5".
        const bool isToken = text[i] == u'%' && i + 1 < text.size()
            && (text[i + 1] == u'@' || text[i + 1] == u'd');
        if (isToken && next < arguments.size()) {
            out += arguments[next++];
            i += 2;
        } else if (isToken) {
            out += QStringView(text).mid(i, 2);
            i += 2;
        } else {
            out += text[i];
            ++i;
        }
    }
    return out;
}

} // namespace kestrum::L10nPlaceholders
