#pragma once

#include "core/store/TagEntity.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUuid>

namespace kestrum {

class AppModelContainer;
class SmartTagEngine;

// One run of the translator enrichment of tag records. Works on the main
// thread through the container's context, one record at a time: it reads
// the record, asks for its missing languages, and when the answer comes back
// reads the record again by id. A record deleted meanwhile is skipped; one
// whose name or translations changed meanwhile (a rename) is skipped too, so
// the user's change always stands. Results are written with an update of the
// existing record only, one record per transaction.
class TagTranslationEnrichment : public QObject {
    Q_OBJECT
public:
    TagTranslationEnrichment(AppModelContainer& container, SmartTagEngine& engine);

    void start();

    // The languages of `tag` that still need a translation: empty, equal to
    // the canonical name, or without Cyrillic letters for a Cyrillic name.
    static QStringList missingLanguages(const TagEntity& tag);

signals:
    void finished();

private:
    void next();
    void apply(const QUuid& id, const QString& canonical, const QString& translationsData,
               const QStringList& missing, const QHash<QString, QString>& translated);
    std::optional<TagEntity> currentTag(const QUuid& id);

    QPointer<AppModelContainer> m_container;
    SmartTagEngine& m_engine;
    QList<QUuid> m_ids;
    qsizetype m_index = 0;
    // The latest read of all records, by id; read again after any commit.
    QHash<QUuid, TagEntity> m_tags;
    bool m_stale = true;
};

} // namespace kestrum
