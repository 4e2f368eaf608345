/*
 * Turns prompt files and annotation data into strings keyed by id, ready to be searched. The text
 * and annotation maps can each go through `searchForms`, while `providerText` merges the two texts
 * of a single prompt.
 */
#include "LibraryIndexes.h"

#include "LibraryText.h"
#include "core/capture/ScreenshotAnnotation.h"
#include "core/store/FileStorageManager.h"

namespace kestrum {

QHash<QUuid, QString> LibraryIndexes::buildTextIndex(const QList<TextSource>& sources, FileStorageManager& files)
{
    QHash<QUuid, QString> index;
    index.reserve(sources.size());
    for (const TextSource& s : sources) {
        std::optional<QString> text;
        if (s.path)
            text = files.loadText(*s.path);
        // Inserted even without text, so each source id has an entry and a failed read looks the
        // same as an empty file.
        index.insert(s.id, text.value_or(QString()));
    }
    return index;
}

QHash<QUuid, QString> LibraryIndexes::buildAnnotationIndex(const QList<std::pair<QUuid, QByteArray>>& data,
                                                           AppLanguage language)
{
    QHash<QUuid, QString> index;
    for (const auto& [id, bytes] : data) {
        const std::optional<ScreenshotAnnotation> annotation = ScreenshotAnnotation::fromJson(bytes);
        if (!annotation)
            continue;
        QString text = annotation->searchText(language);
        // Unlike the text index, this map is sparse: an absent id means no usable annotation text.
        if (!text.isEmpty())
            index.insert(id, std::move(text));
    }
    return index;
}

QHash<QUuid, QString> LibraryIndexes::searchForms(const QHash<QUuid, QString>& texts)
{
    QHash<QUuid, QString> out;
    out.reserve(texts.size());
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        out.insert(it.key(), LibraryText::searchForm(it.value()));
    return out;
}

QString LibraryIndexes::providerText(const QString& text, const QString& annotation)
{
    if (!text.isEmpty() && !annotation.isEmpty())
        return text + QLatin1Char('\n') + annotation;
    // One text at most is non-empty here, so no stray newline is added: "" and "b" give "b", and
    // two empty texts give "".
    return text.isEmpty() ? annotation : text;
}

} // namespace kestrum
