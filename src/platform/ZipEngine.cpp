#include "ZipEngine.h"

#include <QStringList>

namespace kestrum {

bool ZipEngine::isSafeEntryName(const QString& raw)
{
    qsizetype start = 0;
    qsizetype end = raw.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(raw.at(start)))
        ++start;
    while (end > start && blank(raw.at(end - 1)))
        --end;
    const QString name = raw.mid(start, end - start);
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        // A backslash is a separator to some unpackers, so "a\..\x" would
        // climb out; none of our own names holds one.
        if (c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    if (name.startsWith(u'/'))
        return false;
    const QStringList parts = name.split(u'/');
    return !parts.contains(QStringLiteral(".."));
}

} // namespace kestrum
