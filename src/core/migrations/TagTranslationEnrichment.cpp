#include "TagTranslationEnrichment.h"

#include "core/async/ThenLater.h"
#include "core/store/AppModelContainer.h"
#include "core/tags/SmartTagEngine.h"
#include "core/tags/TagText.h"

#include <QFuture>
#include <QTimer>

namespace kestrum {

TagTranslationEnrichment::TagTranslationEnrichment(AppModelContainer& container, SmartTagEngine& engine)
    : QObject(&container)
    , m_container(&container)
    , m_engine(engine)
{
    connect(&container, &AppModelContainer::changed, this, [this] { m_stale = true; });
}

QStringList TagTranslationEnrichment::missingLanguages(const TagEntity& tag)
{
    const TagEntity::Translations dict = tag.translations();
    const bool cyrillicName = TagText::containsCyrillic(tag.canonical);
    QStringList missing;
    for (const QString& language : SmartTagEngine::supportedLanguages()) {
        const QString current = dict.value(language);
        if (current.isEmpty() || current == tag.canonical || (cyrillicName && !TagText::containsCyrillic(current)))
            missing.append(language);
    }
    return missing;
}

void TagTranslationEnrichment::start()
{
    const std::optional<QList<TagEntity>> tags = m_container->mainContext().fetchAllTags();
    if (!tags) {
        QTimer::singleShot(0, this, &TagTranslationEnrichment::finished);
        return;
    }
    for (const TagEntity& tag : *tags) {
        m_ids.append(tag.id);
        m_tags.insert(tag.id, tag);
    }
    m_stale = false;
    // Continue from the event loop so the caller's start-up is not held up.
    QTimer::singleShot(0, this, &TagTranslationEnrichment::next);
}

std::optional<TagEntity> TagTranslationEnrichment::currentTag(const QUuid& id)
{
    if (m_stale) {
        const std::optional<QList<TagEntity>> tags = m_container->mainContext().fetchAllTags();
        if (!tags)
            return std::nullopt;
        m_tags.clear();
        for (const TagEntity& tag : *tags)
            m_tags.insert(tag.id, tag);
        m_stale = false;
    }
    const auto it = m_tags.constFind(id);
    if (it == m_tags.constEnd())
        return std::nullopt;
    return *it;
}

void TagTranslationEnrichment::next()
{
    while (m_container && m_index < m_ids.size()) {
        const QUuid id = m_ids[m_index++];
        const std::optional<TagEntity> tag = currentTag(id);
        if (!tag)
            continue; // gone, or unreadable
        if (SmartTagEngine::reverseIndex().contains(tag->canonical.toLower()))
            continue; // dictionary tags are filled from the dictionary at launch
        const QStringList missing = missingLanguages(*tag);
        if (missing.isEmpty())
            continue;
        const QString canonical = tag->canonical;
        const QString data = tag->translationsData();
        // A cached answer is ready at once: taken on a later turn, so a long
        // run of them never nests next() calls.
        thenLater(m_engine.aiTranslations(canonical), this,
                  [this, id, canonical, data, missing](QHash<QString, QString> ai) {
                      apply(id, canonical, data, missing, ai);
                      next();
                  });
        return;
    }
    if (m_container)
        emit finished();
}

void TagTranslationEnrichment::apply(const QUuid& id, const QString& canonical, const QString& translationsData,
                                     const QStringList& missing, const QHash<QString, QString>& translated)
{
    if (!m_container || translated.isEmpty())
        return;
    std::optional<TagEntity> tag = currentTag(id);
    if (!tag || tag->canonical != canonical || tag->translationsData() != translationsData)
        return;
    TagEntity::Translations dict = tag->translations();
    bool changed = false;
    for (const QString& language : missing) {
        const QString value = translated.value(language);
        if (value.isEmpty() || value == canonical || value == dict.value(language))
            continue;
        dict.insert(language, value);
        changed = true;
    }
    if (!changed)
        return;
    tag->setTranslations(dict);
    m_container->mainContext().updateTag(*tag);
}

} // namespace kestrum
