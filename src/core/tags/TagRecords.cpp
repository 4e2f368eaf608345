/*
 * Builds new tag records from a name, and clears ownerless ones from the store batch by batch.
 */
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
        // This language already holds the canonical name, which a dictionary form must not
        // replace.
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
        // A delete that fails stops here rather than trying the same batch forever.
        const std::optional<qint64> batch = context.deleteOrphanTags(kOrphanBatchSize);
        if (!batch)
            break;
        deleted += *batch;
        // A batch below the limit means nothing is left: 4500 orphans go as 2000, 2000 and 500.
        // Exactly 4000 take a third, empty batch to find that out.
        if (*batch < kOrphanBatchSize)
            break;
    }
    return deleted;
}

} // namespace kestrum
