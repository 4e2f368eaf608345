#pragma once

#include "core/settings/AppLanguage.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>
#include <utility>

namespace kestrum {

class FileStorageManager;

// The search stage's texts, built off the main thread from plain values.
class LibraryIndexes {
public:
    struct TextSource {
        QUuid id;
        std::optional<QString> path;
    };
    // Every id's file text: the file store's cached text, else the file read
    // as UTF-8 (then cached); "" without a path or when the file cannot be
    // read or decoded.
    static QHash<QUuid, QString> buildTextIndex(const QList<TextSource>& sources, FileStorageManager& files);
    // The annotation search text in `language` of every id whose data
    // decodes and gives a non-empty text.
    static QHash<QUuid, QString> buildAnnotationIndex(const QList<std::pair<QUuid, QByteArray>>& data,
                                                      AppLanguage language);
    // The same maps in search form (LibraryText::searchForm).
    static QHash<QUuid, QString> searchForms(const QHash<QUuid, QString>& texts);
    // The meaning search's extra text of a prompt: the file text and the
    // annotation text, joined by "\n" when both are non-empty.
    static QString providerText(const QString& text, const QString& annotation);
};

} // namespace kestrum
