#include "BackupDocumentCodec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimeZone>

namespace kestrum {
namespace {

// Decoding stops at the first fault; `ok` carries it through the helpers.
struct Reader {
    bool ok = true;

    QJsonValue required(const QJsonObject& o, const char* key)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            ok = false;
        return v;
    }
    static bool absent(const QJsonValue& v) { return v.isUndefined() || v.isNull(); }

    QString string(const QJsonValue& v)
    {
        if (!v.isString())
            ok = false;
        return v.toString();
    }
    qint64 integer(const QJsonValue& v)
    {
        // Integral numbers only; 1.0 counts, 1.5 and "1" do not.
        if (!v.isDouble()) {
            ok = false;
            return 0;
        }
        const qint64 a = v.toInteger(0);
        if (a != v.toInteger(1))
            ok = false;
        return a;
    }
    bool boolean(const QJsonValue& v)
    {
        if (!v.isBool())
            ok = false;
        return v.toBool();
    }
    QDateTime date(const QJsonValue& v)
    {
        const QDateTime d = BackupDocumentCodec::parseDate(string(v));
        if (!d.isValid())
            ok = false;
        return d;
    }
    QUuid uuid(const QJsonValue& v)
    {
        static const QRegularExpression form(
            QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
        const QString text = string(v);
        if (!form.match(text).hasMatch()) {
            ok = false;
            return {};
        }
        return QUuid::fromString(text);
    }
    QJsonObject object(const QJsonValue& v)
    {
        if (!v.isObject())
            ok = false;
        return v.toObject();
    }
    QJsonArray array(const QJsonValue& v)
    {
        if (!v.isArray())
            ok = false;
        return v.toArray();
    }
    QMap<QString, QString> stringMap(const QJsonValue& v)
    {
        QMap<QString, QString> map;
        const QJsonObject o = object(v);
        for (auto it = o.begin(); it != o.end() && ok; ++it)
            map.insert(it.key(), string(it.value()));
        return map;
    }

    VersionPayload version(const QJsonValue& value)
    {
        const QJsonObject o = object(value);
        VersionPayload p;
        p.versionNumber = integer(required(o, "versionNumber"));
        p.text = string(required(o, "text"));
        p.createdAt = date(required(o, "createdAt"));
        p.characterCount = integer(required(o, "characterCount"));
        return p;
    }

    BackupItemPayload item(const QJsonValue& value)
    {
        const QJsonObject o = object(value);
        BackupItemPayload p;
        p.id = uuid(required(o, "id"));
        p.title = string(required(o, "title"));
        p.category = string(required(o, "category"));
        p.sourceApp = string(required(o, "sourceApp"));
        if (const QJsonValue v = o.value(QLatin1String("sourceBundleIdentifier")); !absent(v))
            p.sourceBundleIdentifier = string(v);
        p.captureTypeRaw = string(required(o, "captureTypeRaw"));
        const QJsonArray tags = array(required(o, "tags"));
        for (const QJsonValue& t : tags)
            p.tags.append(string(t));
        if (const QJsonValue v = o.value(QLatin1String("tagColors")); !absent(v))
            p.tagColors = stringMap(v);
        p.clickCount = integer(required(o, "clickCount"));
        p.rating = integer(required(o, "rating"));
        p.isFavorite = boolean(required(o, "isFavorite"));
        p.isArchived = boolean(required(o, "isArchived"));
        p.createdAt = date(required(o, "createdAt"));
        if (const QJsonValue v = o.value(QLatin1String("text")); !absent(v))
            p.text = string(v);
        if (const QJsonValue v = o.value(QLatin1String("imageFileName")); !absent(v))
            p.imageFileName = string(v);
        if (const QJsonValue v = o.value(QLatin1String("versionsData")); !absent(v)) {
            for (const QJsonValue& version : array(v))
                p.versionsData.append(this->version(version));
        }
        if (const QJsonValue v = o.value(QLatin1String("currentVersionNumber")); !absent(v))
            p.currentVersionNumber = integer(v);
        return p;
    }
};

QJsonObject stringMapObject(const QMap<QString, QString>& map)
{
    QJsonObject o;
    for (auto it = map.begin(); it != map.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

} // namespace

QJsonObject BackupDocumentCodec::itemObject(const BackupItemPayload& p)
{
    QJsonObject o;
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
    if (!document.categoryColors.isEmpty())
        root.insert(QLatin1String("categoryColors"), stringMapObject(document.categoryColors));
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::variant<BackupDocument, BackupError> BackupDocumentCodec::decode(const QByteArray& bytes)
{
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !json.isObject())
        return BackupError::invalidArchive;
    const QJsonObject root = json.object();
    Reader r;
    BackupDocument document;
    document.backupVersion = r.integer(r.required(root, "backup_version"));
    document.createdAt = r.date(r.required(root, "created_at"));
    const QJsonArray items = r.array(r.required(root, "items"));
    document.items.reserve(items.size());
    for (qsizetype i = 0; i < items.size() && r.ok; ++i)
        document.items.append(r.item(items.at(i)));
    if (const QJsonValue v = root.value(QLatin1String("categoryColors")); !Reader::absent(v)) {
        document.categoryColors = r.stringMap(v);
        document.hasCategoryColors = true;
    }
    if (!r.ok)
        return BackupError::invalidArchive;
    // Only a document that decodes can be of an unsupported version.
    if (document.backupVersion != BackupDocument::kCurrentVersion)
        return BackupError::unsupportedVersion;
    return document;
}

QString BackupDocumentCodec::formatDate(const QDateTime& date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + u'Z';
}

QDateTime BackupDocumentCodec::parseDate(const QString& text)
{
    static const QRegularExpression form(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})[Tt](\\d{2}):(\\d{2}):(\\d{2})(\\.\\d{1,9})?([Zz]|[+-]\\d{2}:\\d{2})$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return {};
    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QString fraction = m.captured(7);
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
        offset = (hours * 60 + minutes) * 60 * (zone.startsWith(u'-') ? -1 : 1);
    }
    return QDateTime(day, time, QTimeZone(offset)).toUTC();
}

} // namespace kestrum
