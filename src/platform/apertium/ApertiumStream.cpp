/*
 * Prepares text for the Apertium stream format, where a unit looks like ^surface/reading/reading$,
 * and reads that format back. The steps follow one another: sanitise cleans the text for the
 * analyser, parse turns the output of the last stage into units, and locate finds where each unit
 * starts in the same sanitised text. Sanitising replaces characters one for one, which keeps those
 * positions valid in the original text.
 */
#include "ApertiumStream.h"

namespace kestrum {

namespace {

// Characters with a meaning in the stream, and controls. Line feed and tab stay, while a carriage
// return is replaced.
bool isReserved(QChar c)
{
    switch (c.unicode()) {
    case u'\\': case u'^': case u'$': case u'/': case u'<': case u'>': case u'@':
    case u'[': case u']': case u'{': case u'}': case u'*': case u'#': case u'+': case u'~':
        return true;
    default:
        return c.unicode() < 0x20 ? (c != u'\n' && c != u'\t') : (c.unicode() >= 0x7F && c.unicode() < 0xA0);
    }
}

// Surrogate halves count as word characters, so a letter outside the basic plane does not split a
// word.
bool isStreamWordChar(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c.isSurrogate();
}

// Reads one reading ("lemma<t1><t2>+next<t>#queue" with escapes) into `r`.
ApertiumStream::Reading parseReading(QStringView text)
{
    // For "go<vblex><past>+it<prn># on" this gives the lemma "go", the tags vblex and past, and
    // the queue " on"; the part joined by "+" is skipped.
    ApertiumStream::Reading r;
    qsizetype i = 0;
    bool inFirstPart = true;
    bool inQueue = false;
    while (i < text.size()) {
        const QChar c = text[i];
        // Handled before the signs below, so an escaped "+" or "#" is an ordinary character.
        if (c == u'\\' && i + 1 < text.size()) {
            if (inQueue)
                r.queue.append(text[i + 1]);
            else if (inFirstPart)
                r.lemma.append(text[i + 1]);
            i += 2;
            continue;
        }
        if (c == u'<' && !inQueue) {
            const qsizetype end = text.indexOf(u'>', i + 1);
            // A tag that is never closed ends the reading with what was gathered so far.
            if (end < 0)
                break;
            if (inFirstPart)
                r.tags.append(text.mid(i + 1, end - i - 1).toString());
            i = end + 1;
            continue;
        }
        if (c == u'+' && !inQueue) {
            inFirstPart = false;
        } else if (c == u'#') {
            inQueue = true;
        } else if (inQueue) {
            r.queue.append(c);
        } else if (inFirstPart && r.tags.isEmpty()) {
            r.lemma.append(c);
        }
        ++i;
    }
    return r;
}

// Splits at '/' that is not escaped.
QList<QStringView> splitFields(QStringView unit)
{
    QList<QStringView> fields;
    qsizetype start = 0;
    for (qsizetype i = 0; i < unit.size(); ++i) {
        // Skips the escaped character too: "a\/b/c" gives "a\/b" and "c", with the escape left in
        // place for unescape or parseReading.
        if (unit[i] == u'\\') {
            ++i;
            continue;
        }
        if (unit[i] == u'/') {
            fields.append(unit.mid(start, i - start));
            start = i + 1;
        }
    }
    fields.append(unit.mid(start));
    return fields;
}

QString unescape(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 1 < text.size())
            ++i;
        out.append(text[i]);
    }
    return out;
}

} // namespace

QString ApertiumStream::sanitise(const QString& text)
{
    QString out = text;
    qsizetype runStart = -1;
    // Goes one step past the last character, so that a run reaching the end of the text is checked
    // too.
    for (qsizetype i = 0; i <= out.size(); ++i) {
        const bool word = i < out.size() && isStreamWordChar(out[i]);
        if (word) {
            if (runStart < 0)
                runStart = i;
            continue;
        }
        // An overlong run becomes blanks of the same length, so the words after it keep their
        // positions.
        if (runStart >= 0 && i - runStart > kMaxWordLength) {
            for (qsizetype k = runStart; k < i; ++k)
                out[k] = u' ';
        }
        runStart = -1;
        if (i < out.size() && isReserved(out[i]))
            out[i] = u' ';
    }
    return out;
}

QList<ApertiumStream::Unit> ApertiumStream::parse(const QString& stream)
{
    QList<Unit> units;
    const QStringView s(stream);
    qsizetype i = 0;
    while (i < s.size()) {
        const QChar c = s[i];
        // An escaped "^" between units is plain text and opens no unit.
        if (c == u'\\') {
            i += 2;
            continue;
        }
        if (c == u'[') { // superblank: copied through untouched
            qsizetype j = i + 1;
            while (j < s.size() && s[j] != u']')
                j += (s[j] == u'\\') ? 2 : 1;
            i = j + 1;
            continue;
        }
        if (c != u'^') {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < s.size() && s[j] != u'$')
            j += (s[j] == u'\\') ? 2 : 1;
        // A unit cut off before its "$" ends the parse; the units before it are kept.
        if (j >= s.size())
            break;
        const QList<QStringView> fields = splitFields(s.mid(i + 1, j - i - 1));
        i = j + 1;
        if (fields.isEmpty() || fields.first().isEmpty())
            continue;
        Unit unit;
        unit.surface = unescape(fields.first());
        for (qsizetype f = 1; f < fields.size(); ++f) {
            const QStringView field = fields[f];
            if (field.startsWith(u'*'))
                continue; // unknown word
            Reading reading = parseReading(field);
            // A reading without tags is dropped, so a known unit always has a first tag to ask
            // for.
            if (!reading.tags.isEmpty())
                unit.readings.append(reading);
        }
        unit.known = !unit.readings.isEmpty();
        units.append(unit);
    }
    return units;
}

// Gives one entry per unit, -1 for a unit not found. The cursor only moves forward, so in "la la"
// the second unit starts at 3; a unit not found leaves it in place for the next one.
QList<qsizetype> ApertiumStream::locate(const QString& sanitisedText, const QList<Unit>& units)
{
    QList<qsizetype> starts;
    starts.reserve(units.size());
    const QStringView text(sanitisedText);
    qsizetype cursor = 0;
    for (const Unit& unit : units) {
        const QStringView surface(unit.surface);
        qsizetype at = -1;
        // Every word of the text is a unit, so only blanks and unanalysed
        // symbols may lie between the cursor and the next unit.
        qsizetype next = cursor;
        while (next < text.size() && text[next].isSpace())
            ++next;
        if (text.mid(next).startsWith(surface, Qt::CaseInsensitive)) {
            at = next;
        } else {
            qsizetype word = next;
            while (word < text.size() && !isStreamWordChar(text[word]))
                ++word;
            // The window ends one surface length after the next word begins, so a unit cannot
            // match far ahead. In "% casa" the word starts at 2, the window is 2 + 4 = 6
            // characters long, and "casa" is found at 2.
            const QStringView window = text.mid(next, qMin(text.size() - next, word - next + surface.size()));
            const qsizetype found = window.indexOf(surface, 0, Qt::CaseInsensitive);
            if (found >= 0)
                at = next + found;
        }
        starts.append(at);
        if (at >= 0)
            cursor = at + surface.size();
    }
    return starts;
}

} // namespace kestrum
