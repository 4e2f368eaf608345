/*
 * Compares names by Unicode equivalence instead of by code units. Cheap tests come first, and
 * strings are normalised, which builds new ones, only when those tests leave the answer open.
 * tagKey() gives the form to group tags under, and sameTagName() compares such keys once its
 * shortcuts fail.
 */
#include "SameText.h"

namespace kestrum {

namespace {

// ASCII characters are their own normal form, which lets callers settle a comparison without
// normalising.
bool isAscii(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

} // namespace

bool sameText(QStringView a, QStringView b)
{
    if (a == b)
        return true;
    // Different ASCII texts cannot become equal under normalisation.
    if (isAscii(a) && isAscii(b))
        return false;
    return a.toString().normalized(QString::NormalizationForm_C) == b.toString().normalized(QString::NormalizationForm_C);
}

bool sameText(const std::optional<QString>& a, const std::optional<QString>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    // Here both are present or both absent, so testing `a` alone guards both dereferences.
    return !a || sameText(QStringView(*a), QStringView(*b));
}

bool sameTexts(const QStringList& a, const QStringList& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!sameText(QStringView(a[i]), QStringView(b[i])))
            return false;
    }
    return true;
}

bool sameTextIgnoringCase(QStringView a, QStringView b)
{
    if (a.compare(b, Qt::CaseInsensitive) == 0)
        return true;
    // Decomposed first, so a precomposed capital and its base letter with a
    // combining mark fold alike.
    const QString foldedA = a.toString().normalized(QString::NormalizationForm_D).toCaseFolded();
    const QString foldedB = b.toString().normalized(QString::NormalizationForm_D).toCaseFolded();
    return foldedA == foldedB;
}

QString canonicalText(const QString& text)
{
    return text.normalized(QString::NormalizationForm_C);
}

QString tagKey(const QString& text)
{
    return canonicalText(text).toCaseFolded();
}

bool sameTagName(QStringView a, QStringView b)
{
    if (a.compare(b, Qt::CaseInsensitive) == 0)
        return true;
    // Normalising would change neither text, so the failed case-insensitive comparison above is
    // already the answer.
    if (isAscii(a) && isAscii(b))
        return false;
    return tagKey(a.toString()) == tagKey(b.toString());
}

} // namespace kestrum
