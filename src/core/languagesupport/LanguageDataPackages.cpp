/*
 * Maps a language code to Debian package names through a fixed table, and builds the install
 * command shown for it from the same table.
 */
#include "LanguageDataPackages.h"

#include <QHash>

namespace kestrum {

// The table is built on the first call and then shared. Codes must match exactly, including case:
// "en" is found, "en-US" is not and gives an empty list.
QStringList LanguageDataPackages::packages(const QString& languageCode)
{
    // Keep in step with the sources the lexical embedder looks for.
    static const QHash<QString, QStringList> table = {
        {QStringLiteral("ru"), {QStringLiteral("hunspell-ru"), QStringLiteral("mythes-ru")}},
        {QStringLiteral("en"), {QStringLiteral("hunspell-en-us"), QStringLiteral("mythes-en-us"), QStringLiteral("wordnet-base")}},
        {QStringLiteral("de"), {QStringLiteral("hunspell-de-de"), QStringLiteral("mythes-de")}},
        {QStringLiteral("fr"), {QStringLiteral("hunspell-fr"), QStringLiteral("mythes-fr")}},
        {QStringLiteral("es"), {QStringLiteral("hunspell-es"), QStringLiteral("mythes-es")}},
        {QStringLiteral("it"), {QStringLiteral("hunspell-it"), QStringLiteral("mythes-it")}},
        {QStringLiteral("pt"), {QStringLiteral("hunspell-pt-pt"), QStringLiteral("mythes-pt-pt")}},
        {QStringLiteral("ar"), {QStringLiteral("hunspell-ar"), QStringLiteral("mythes-ar")}},
        {QStringLiteral("uk"), {QStringLiteral("hunspell-uk"), QStringLiteral("mythes-uk")}},
    };
    return table.value(languageCode);
}

QString LanguageDataPackages::installCommand(const QString& languageCode)
{
    const QStringList names = packages(languageCode);
    // Without this check an unknown language would yield a command with no package names. For "de"
    // the result is "sudo apt install hunspell-de-de mythes-de".
    if (names.isEmpty())
        return {};
    return QStringLiteral("sudo apt install ") + names.join(QLatin1Char(' '));
}

} // namespace kestrum
