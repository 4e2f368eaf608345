/*
 * Turns the text of a .desktop file into a DesktopEntry without touching the file system. parse()
 * first gathers the keys of the first [Desktop Entry] group into a hash, unescaping values on the
 * way, and only then judges them: wrong type, hidden or nameless entries give nullopt. The id is
 * taken from the caller as it is.
 */
#include "DesktopEntry.h"

#include <QHash>
#include <QList>

namespace kestrum {

namespace {

// The escapes of string values: \s \n \t \r \\.
QString unescape(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A backslash at the very end has nothing to escape and is kept.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        // Takes the escaped character along with its backslash, so the pair `\\` is used up before
        // an `s` after it is seen: `a\\sb` becomes `a\sb`, without a space.
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's': out += QLatin1Char(' '); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case '\\': out += QLatin1Char('\\'); break;
        default:
            // An unknown escape keeps both characters, so `\;` stays `\;`.
            out += c;
            out += next;
        }
    }
    return out;
}

// The program name of an Exec line: its first word, unquoted, without folders.
QString programOf(const QString& exec)
{
    QString word;
    const QString trimmed = exec.trimmed();
    if (trimmed.startsWith(QLatin1Char('"'))) {
        const qsizetype end = trimmed.indexOf(QLatin1Char('"'), 1);
        // `"/opt/my app/run" %U` gives `/opt/my app/run` here and `run` after the last step.
        // Without a closing quote, the length of -1 takes all the rest.
        word = trimmed.mid(1, end < 0 ? -1 : end - 1);
    } else {
        word = trimmed.section(QLatin1Char(' '), 0, 0);
    }
    return word.section(QLatin1Char('/'), -1);
}

} // namespace

std::optional<DesktopEntry> DesktopEntry::parse(const QByteArray& content, const QString& id, const QString& locale)
{
    QHash<QString, QString> values;
    bool inEntry = false;
    bool seenEntry = false;
    const QList<QByteArray> lines = content.split('\n');
    for (const QByteArray& rawLine : lines) {
        // Trimming also drops the carriage return of files with CRLF line ends.
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (seenEntry)
                break; // only the first [Desktop Entry] group counts
            // Groups ahead of the wanted one leave both flags false, so their lines are skipped
            // and the search goes on.
            inEntry = line == QStringLiteral("[Desktop Entry]");
            seenEntry = inEntry;
            continue;
        }
        if (!inEntry)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Covers a line without "=" (-1) and one with an empty key (0). The split is at the first
        // "=", so a value may contain more of them.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        // The first of several equal keys wins. Translated names are kept under their full key,
        // such as `Name[de]`.
        if (!values.contains(key))
            values.insert(key, unescape(line.mid(eq + 1).trimmed()));
    }
    if (!seenEntry)
        return std::nullopt;
    // A missing Type passes as an application; other values, such as Link, are refused.
    if (values.value(QStringLiteral("Type"), QStringLiteral("Application")) != QStringLiteral("Application"))
        return std::nullopt;
    if (values.value(QStringLiteral("Hidden")) == QStringLiteral("true"))
        return std::nullopt;

    // Name[de_DE], then Name[de], then Name.
    QStringList keys;
    if (!locale.isEmpty()) {
        // Cuts the encoding and the modifier: "ca_ES.UTF-8@valencia" becomes "ca_ES", and the keys
        // tried are Name[ca_ES], Name[ca] and Name.
        const QString bare = locale.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
        keys << QStringLiteral("Name[%1]").arg(bare);
        const QString language = bare.section(QLatin1Char('_'), 0, 0);
        if (language != bare)
            keys << QStringLiteral("Name[%1]").arg(language);
    }
    keys << QStringLiteral("Name");
    DesktopEntry entry;
    for (const QString& key : std::as_const(keys)) {
        // A translation that is present but blank falls through to the next key.
        entry.name = values.value(key).trimmed();
        if (!entry.name.isEmpty())
            break;
    }
    if (entry.name.isEmpty())
        return std::nullopt;
    entry.id = id;
    // From here on a missing key is no failure: the field is simply empty, and users of the entry
    // must expect that.
    entry.startupWmClass = values.value(QStringLiteral("StartupWMClass")).trimmed();
    entry.program = programOf(values.value(QStringLiteral("Exec")));
    entry.icon = values.value(QStringLiteral("Icon")).trimmed();
    return entry;
}

} // namespace kestrum
