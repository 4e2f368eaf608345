#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace kestrum {

// The records of a backup's data.json: the whole library as values.

// One earlier text of a prompt.
struct VersionPayload {
    qint64 versionNumber = 0;
    QString text;
    QDateTime createdAt;
    // As stored with the version, never recounted.
    qint64 characterCount = 0;

    bool operator==(const VersionPayload&) const = default;
};

// One prompt.
struct BackupItemPayload {
    QUuid id;
    QString title;
    QString category;
    QString sourceApp;
    std::optional<QString> sourceBundleIdentifier;
    QString captureTypeRaw;
    QStringList tags;
    // Lower-cased tag name -> RRGGBB; empty for none.
    QMap<QString, QString> tagColors;
    qint64 clickCount = 0;
    qint64 rating = 0;
    bool isFavorite = false;
    bool isArchived = false;
    QDateTime createdAt;
    std::optional<QString> text;
    // Name of the image entry in "Images/".
    std::optional<QString> imageFileName;
    // Ascending by version number; empty for none.
    QList<VersionPayload> versionsData;
    // Absent in older documents; a restore then takes 1.
    std::optional<qint64> currentVersionNumber;

    bool operator==(const BackupItemPayload&) const = default;
};

struct BackupDocument {
    static constexpr qint64 kCurrentVersion = 1;

    qint64 backupVersion = kCurrentVersion;
    QDateTime createdAt;
    QList<BackupItemPayload> items;
    // Lower-cased category name -> RRGGBB; written only when not empty.
    QMap<QString, QString> categoryColors;
    // Whether data.json had the member (a restore replaces the category
    // colours only then).
    bool hasCategoryColors = false;
};

} // namespace kestrum
