#include "LibraryText.h"

#include <QCollator>
#include <algorithm>

namespace kestrum {

namespace {

bool isAscii(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

const QCollator& nameCollator()
{
    // One per thread: QCollator is not safe to share between threads.
    thread_local const QCollator collator = [] {
        QCollator c{QLocale()};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

} // namespace

QString LibraryText::searchForm(const QString& text)
{
    if (isAscii(text))
        return text.toLower();
    // Decompose before folding so a precomposed capital folds like its base
    // letter, then compose again so that a bare letter never matches the base
    // of an accented one.
    return text.normalized(QString::NormalizationForm_D).toCaseFolded().normalized(QString::NormalizationForm_C);
}

bool LibraryText::contains(const QString& foldedHaystack, const QString& foldedNeedle)
{
    return foldedHaystack.contains(foldedNeedle, Qt::CaseSensitive);
}

int LibraryText::compareNames(const QString& a, const QString& b)
{
    return nameCollator().compare(a, b);
}

void LibraryText::sortNames(QStringList& names)
{
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return compareNames(a, b) < 0; });
}

} // namespace kestrum
