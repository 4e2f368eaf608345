#include "TagRecords.h"

#include "TagDictionary.h"
#include "TagText.h"

#include <QDateTime>

namespace kestrum {

TagEntity TagRecords::createTagEntity(const QString& name, const TagLanguageDetector& detector)
{
    const QString canonical = TagText::lowered(TagText::trimmed(name));
    const QString language = detector.detectLanguage(canonical);
    TagEntity::Translations translations{{language, canonical}};
    for (const QString& code : TagDictionary::supportedLanguages()) {
        if (code == language)
            continue;
        translations.insert(code, TagDictionary::translation(canonical, code).value_or(QString()));
    }
    return TagEntity(QUuid::createUuid(), canonical, translations, QDateTime::currentDateTimeUtc(), QString());
}

qint64 TagRecords::cleanupOrphanTags(ModelContext& context)
{
    qint64 deleted = 0;
    for (;;) {
        const std::optional<QList<TagEntity>> orphans = context.fetchOrphanTags(kOrphanBatchSize);
        if (!orphans || orphans->isEmpty())
            break;
        QList<QUuid> ids;
        ids.reserve(orphans->size());
        for (const TagEntity& tag : *orphans)
            ids.append(tag.id);
        // A delete that keeps failing would otherwise fetch the same batch forever.
        if (!context.deleteTags(ids))
            break;
        deleted += ids.size();
        if (orphans->size() < kOrphanBatchSize)
            break;
    }
    return deleted;
}

} // namespace kestrum
