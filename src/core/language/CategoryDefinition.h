#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace kestrum {

// One inferable category: its key, the keywords that point to it (lower
// case; a keyword listed twice counts twice) and one short description per
// language for the sentence-vector comparison.
struct CategoryDefinition {
    QString name;
    QStringList keywords;
    QMap<QString, QString> semanticDescriptions;

    // The twelve categories in their fixed order: girls, code, design,
    // writing, marketing, image_video, education, business, web, travel,
    // food, health.
    static const QList<CategoryDefinition>& all();
    // The key of every text that no category claims.
    static QString fallbackName();
};

} // namespace kestrum
