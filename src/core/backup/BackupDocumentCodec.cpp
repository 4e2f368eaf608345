/*
 * Turns a library held as values into the JSON text of a backup, and such text back into values.
 * Writing builds the whole QJsonObject tree in memory and prints it once at the end. Reading has
 * no parser of its own: it runs the streaming reader over the bytes and gathers the items it hands
 * out. That reader calls back into parseDate() here for its dates, so parseDate() must go on
 * accepting what formatDate() writes.
 */
#include "BackupDocumentCodec.h"

#include "BackupDocumentReader.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimeZone>

namespace kestrum {
namespace {

QJsonObject stringMapObject(const QMap<QString, QString>& map)
{
    QJsonObject o;
    for (auto it = map.begin(); it != map.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

} // namespace

// Members the reader requires are written even when empty, such as a tags array without entries;
// without them the item could not be read back. Optional strings are left out only when unset: one
// that is set but empty is written as "", so the two cases stay apart after a round trip.
QJsonObject BackupDocumentCodec::itemObject(const BackupItemPayload& p)
{
    QJsonObject o;
    // toString() gives lower-case digits; the reader accepts either case.
    o.insert(QLatin1String("id"), p.id.toString(QUuid::WithoutBraces).toUpper());
    o.insert(QLatin1String("title"), p.title);
    o.insert(QLatin1String("category"), p.category);
    o.insert(QLatin1String("sourceApp"), p.sourceApp);
    if (p.sourceBundleIdentifier)
        o.insert(QLatin1String("sourceBundleIdentifier"), *p.sourceBundleIdentifier);
    o.insert(QLatin1String("captureTypeRaw"), p.captureTypeRaw);
    o.insert(QLatin1String("tags"), QJsonArray::fromStringList(p.tags));
    if (!p.tagColors.isEmpty())
        o.insert(QLatin1String("tagColors"), stringMapObject(p.tagColors));
    o.insert(QLatin1String("clickCount"), p.clickCount);
    o.insert(QLatin1String("rating"), p.rating);
    o.insert(QLatin1String("isFavorite"), p.isFavorite);
    o.insert(QLatin1String("isArchived"), p.isArchived);
    o.insert(QLatin1String("createdAt"), BackupDocumentCodec::formatDate(p.createdAt));
    if (p.text)
        o.insert(QLatin1String("text"), *p.text);
    if (p.imageFileName)
        o.insert(QLatin1String("imageFileName"), *p.imageFileName);
    if (!p.versionsData.isEmpty()) {
        QJsonArray versions;
        for (const VersionPayload& v : p.versionsData) {
            QJsonObject vo;
            vo.insert(QLatin1String("versionNumber"), v.versionNumber);
            vo.insert(QLatin1String("text"), v.text);
            vo.insert(QLatin1String("createdAt"), BackupDocumentCodec::formatDate(v.createdAt));
            vo.insert(QLatin1String("characterCount"), v.characterCount);
            versions.append(vo);
        }
        o.insert(QLatin1String("versionsData"), versions);
    }
    // An unset number is written as 1, so such an item comes back from decode() with 1 set.
    o.insert(QLatin1String("currentVersionNumber"), p.currentVersionNumber.value_or(1));
    return o;
}

QByteArray BackupDocumentCodec::encode(const BackupDocument& document)
{
    // QJsonObject keeps its keys sorted, which is the order the format asks for.
    QJsonObject root;
    root.insert(QLatin1String("backup_version"), document.backupVersion);
    root.insert(QLatin1String("created_at"), formatDate(document.createdAt));
    QJsonArray items;
    for (const BackupItemPayload& item : document.items)
        items.append(itemObject(item));
    root.insert(QLatin1String("items"), items);
    // The map decides here, not hasCategoryColors: a document with the flag set but no colours is
    // written without the member, and decodes with the flag false.
    if (!document.categoryColors.isEmpty())
        root.insert(QLatin1String("categoryColors"), stringMapObject(document.categoryColors));
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::variant<BackupDocument, BackupError> BackupDocumentCodec::decode(const QByteArray& bytes)
{
    // QBuffer refuses setData() once it is open, so the bytes go in first.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    BackupDocument document;
    // Moving from the item is fine because the reader makes a new one for each element. The empty
    // answer means "no error" and lets the read go on.
    auto head = BackupDocumentReader::read(buffer, [&document](BackupItemPayload& item) {
        document.items.append(std::move(item));
        return std::optional<BackupError>();
    });
    // The items gathered before a failure go away with the local document; the caller gets the
    // error alone.
    if (const BackupError* failure = std::get_if<BackupError>(&head))
        return *failure;
    BackupDocumentReader::Head& h = std::get<BackupDocumentReader::Head>(head);
    document.backupVersion = h.backupVersion;
    document.createdAt = h.createdAt;
    document.categoryColors = std::move(h.categoryColors);
    document.hasCategoryColors = h.hasCategoryColors;
    return document;
}

// The "Z" is plain text added at the end, so the time must be converted first: 12:00:00.750 at
// +02:00 becomes 10:00:00Z, the fraction dropped and not rounded.
QString BackupDocumentCodec::formatDate(const QDateTime& date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + u'Z';
}

// The pattern settles the shape, QDate and QTime the ranges: 2023-02-30 matches the pattern but
// still gives an invalid result. Callers must test isValid(), as there is no other sign of
// failure.
QDateTime BackupDocumentCodec::parseDate(const QString& text)
{
    static const QRegularExpression form(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})[Tt](\\d{2}):(\\d{2}):(\\d{2})(\\.\\d{1,9})?([Zz]|[+-]\\d{2}:\\d{2})$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return {};
    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QString fraction = m.captured(7);
    // Padded, then cut to three digits: ".5" becomes "500", so 500 ms, and ".123456" gives 123.
    const int ms = fraction.isEmpty() ? 0 : (fraction.mid(1) + QStringLiteral("00")).left(3).toInt();
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
    if (!day.isValid() || !time.isValid())
        return {};
    const QString zone = m.captured(8);
    int offset = 0;
    if (zone.size() == 6) {
        const int hours = zone.mid(1, 2).toInt();
        const int minutes = zone.mid(4, 2).toInt();
        if (hours > 23 || minutes > 59)
            return {};
        // Seconds east of UTC: "+02:30" gives (2 * 60 + 30) * 60 = 9000, "-05:00" gives -18000.
        // "Z" is one character long and leaves 0.
        offset = (hours * 60 + minutes) * 60 * (zone.startsWith(u'-') ? -1 : 1);
    }
    return QDateTime(day, time, QTimeZone(offset)).toUTC();
}

} // namespace kestrum
