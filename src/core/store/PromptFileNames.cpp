/*
 * Builds a prompt's file names from one upper-case UUID stem and checks given names against the
 * same forms.
 */
#include "PromptFileNames.h"

#include <QRegularExpression>

namespace kestrum {
namespace {

QString stem(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

QString PromptFileNames::text(const QUuid& id)
{
    return stem(id) + QStringLiteral(".txt");
}

QString PromptFileNames::image(const QUuid& id)
{
    return stem(id) + QStringLiteral(".jpg");
}

QString PromptFileNames::version(const QUuid& id, qint64 versionNumber)
{
    return versionPrefix(id) + QString::number(versionNumber) + QStringLiteral(".txt");
}

QString PromptFileNames::versionPrefix(const QUuid& id)
{
    return stem(id) + QStringLiteral("_v");
}

bool PromptFileNames::isPromptFileName(const QString& name)
{
    // Lower-case hex digits do not match, and \z refuses a trailing line break. A minus sign and
    // 19 digits cover the whole qint64 range.
    static const QRegularExpression pattern(QStringLiteral(
        "\\A([0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})(\\.txt|\\.jpg|_v-?[0-9]{1,19}\\.txt)\\z"));
    const QRegularExpressionMatch match = pattern.match(name);
    // The null UUID fits the pattern, so it is refused separately.
    return match.hasMatch() && !QUuid::fromString(match.capturedView(1)).isNull();
}

} // namespace kestrum
