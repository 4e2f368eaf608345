/*
 * Sets up a store with its data folder and defaults, fills the library with prompts, and turns its
 * state into text that tests can compare before and after a restore. Prompts are written as files
 * first and as a record second, because the record holds the paths the file store returned.
 * ArchiveBuilder collects entries in memory and hands them to libzip in write(), while the JSON
 * helpers supply the data.json text that goes into such archives.
 */
#include "BackupFixture.h"

#include "core/backup/BackupWriter.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QImage>
#include <QPainter>
#include <sys/stat.h>
#include <zip.h>

namespace kestrum::test {

void BackupFixture::SetUp()
{
    // A fatal assertion in SetUp() makes GoogleTest skip the test body, so no test runs on a
    // missing folder or store.
    ASSERT_TRUE(dir.isValid());
    QString error;
    container = AppModelContainer::open(dir.filePath("store.sqlite"), &error);
    ASSERT_TRUE(container) << error.toStdString();
    files = std::make_unique<FileStorageManager>(dataFolder());
    defaults = std::make_unique<UserDefaults>(dir.filePath("defaults.conf"));
}

BackupRestore::TagFactory BackupFixture::tagFactory()
{
    // The factory captures this and uses the fixture's tag engine, so it must not be called once
    // the fixture is gone.
    return [this](const QString& name) { return tags.createTagEntity(name); };
}

BackupManager::Services BackupFixture::services()
{
    // Store, files and defaults are lent as raw pointers and only zip is shared, so whatever takes
    // these services must be destroyed before the fixture's members.
    return {container.get(), files.get(), zip, defaults.get(), tagFactory(), backupFolder()};
}

QByteArray BackupFixture::jpeg(int seed)
{
    QImage image(40, 30, QImage::Format_RGB32);
    // The seed picks the hue, so seed 1 gives 47 and seed 8 gives 376 % 360 = 16. The seed is also
    // drawn as a number, which keeps pictures apart when hues repeat.
    image.fill(QColor::fromHsv((seed * 47) % 360, 200, 220));
    // The painter is a temporary that ends with this statement, so the image is finished before it
    // is saved below.
    QPainter(&image).drawText(5, 20, QString::number(seed));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

PromptItem BackupFixture::addPrompt(const Spec& spec)
{
    const QUuid id = QUuid::createUuid();
    std::optional<QString> textPath;
    if (spec.text)
        textPath = files->saveText(*spec.text, id);
    std::optional<QString> imagePath;
    if (!spec.image.isEmpty()) {
        imagePath = files->imageFilePath(id);
        QFile f(*imagePath);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(spec.image);
    }
    QList<TagEntity> tagRecords;
    for (const QString& name : spec.tags) {
        TagEntity tag = tags.createTagEntity(name);
        // Colours are looked up by the canonical name the engine made, not by the name in the
        // spec. A tag without an entry gets an empty colour.
        tag.colorHex = spec.tagColours.value(tag.canonical);
        tagRecords.append(tag);
    }
    QList<PromptVersion> versions;
    for (const auto& [number, text] : spec.versions) {
        const std::optional<QString> path = files->saveVersionText(text, id, number);
        EXPECT_TRUE(path);
        // The stored count is the text's length plus 100, so a count recomputed from the version's
        // file would show up as a difference in snapshot(). The dates follow the number: version 2
        // is dated 1700000120.
        versions.append(PromptVersion(QUuid::createUuid(), number, path.value_or(QString()),
                                      QDateTime::fromSecsSinceEpoch(1700000000 + number * 60, Qt::UTC),
                                      text.size() + 100));
    }
    // The current version number is one past the saved versions, so a prompt with two old versions
    // is at 3 and one without any is at 1.
    PromptItem p(id, spec.title, "code", "Terminal", QString("org.example.term"), spec.type, spec.tags, tagRecords,
                 3, 4, true, false, QDateTime::fromSecsSinceEpoch(1710000000, Qt::UTC), textPath, imagePath,
                 std::nullopt, std::nullopt, versions, versions.size() + 1);
    EXPECT_TRUE(context().insertPrompt(p)) << context().lastError().toStdString();
    return p;
}

QString BackupFixture::snapshot()
{
    QStringList out;
    const std::optional<QList<PromptItem>> prompts = context().fetchAllPrompts();
    EXPECT_TRUE(prompts);
    for (const PromptItem& p : prompts.value_or(QList<PromptItem>())) {
        // A missing optional is written as "-", which keeps it distinct from an empty string when
        // two snapshots are compared.
        out << QStringList{p.id.toString(), p.title, p.category, p.sourceApp, p.sourceBundleIdentifier.value_or("-"),
                           p.captureTypeRaw, p.tagsStorage, QString::number(p.clickCount), QString::number(p.rating),
                           QString::number(p.isFavorite), QString::number(p.isArchived), p.createdAt.toString(Qt::ISODateWithMs),
                           p.textFilePath.value_or("-"), p.imageFilePath.value_or("-"),
                           QString::number(p.currentVersionNumber)}
                   .join('|');
        for (const PromptVersion& v : p.versions)
            out << QStringList{"  v", v.id.toString(), QString::number(v.versionNumber), v.textFilePath,
                               v.createdAt.toString(Qt::ISODateWithMs), QString::number(v.characterCount)}
                       .join('|');
    }
    const std::optional<QList<TagEntity>> allTags = context().fetchAllTags();
    EXPECT_TRUE(allTags);
    for (const TagEntity& t : allTags.value_or(QList<TagEntity>()))
        out << QStringList{"  t", t.id.toString(), t.canonical, t.colorHex, t.translationsData(),
                           t.promptId ? t.promptId->toString() : "-"}
                   .join('|');
    // Hidden files count too, so a file left behind under a dotted name changes the snapshot.
    // Empty folders add no line; leftovers() finds those of a restore.
    QDirIterator it(dataFolder(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    QStringList fileLines;
    while (it.hasNext()) {
        it.next();
        QFile f(it.filePath());
        f.open(QIODevice::ReadOnly);
        fileLines << QDir(dataFolder()).relativeFilePath(it.filePath()) + " "
                + QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
    }
    // The iterator promises no order, so the file lines are sorted. Records stay in the order the
    // store returned them.
    fileLines.sort();
    out << fileLines;
    return out.join('\n');
}

QStringList BackupFixture::leftovers() const
{
    return QDir(dataFolder()).entryList({".kestrum-restore-*"}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

QString BackupFixture::writeBackup()
{
    // Calls BackupWriter directly, so the archive is complete on return and no manager or event
    // loop is needed.
    const auto prompts = context().fetchAllPrompts();
    EXPECT_TRUE(prompts);
    QString path;
    const auto error = BackupWriter::writeArchive(*zip, prompts.value_or(QList<PromptItem>()), *files, {},
                                                  backupFolder(), &path);
    EXPECT_FALSE(error);
    return path;
}

ArchiveBuilder& ArchiveBuilder::file(const QString& name, const QByteArray& bytes)
{
    // Entries are only recorded here, with names taken as given, so "../x" is accepted. Nothing
    // reaches the disk before write().
    m_entries.append({name, bytes, Entry::File});
    return *this;
}

ArchiveBuilder& ArchiveBuilder::folder(const QString& name)
{
    m_entries.append({name, {}, Entry::Folder});
    return *this;
}

ArchiveBuilder& ArchiveBuilder::symlink(const QString& name, const QString& target)
{
    // A zip entry for a Unix link holds the target path as its content; write() adds the mode that
    // marks it as a link.
    m_entries.append({name, target.toUtf8(), Entry::Link});
    return *this;
}

bool ArchiveBuilder::write(const QString& path) const
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (const Entry& e : m_entries) {
        const QByteArray name = e.name.toUtf8();
        zip_int64_t index = -1;
        if (e.kind == Entry::Folder) {
            index = zip_dir_add(archive, name.constData(), ZIP_FL_ENC_RAW);
        } else {
            // With 0 as the last argument libzip neither copies nor frees the buffer. It reads the
            // bytes in zip_close(), so they must stay in m_entries until then.
            zip_source_t* source = zip_source_buffer(archive, e.bytes.constData(), zip_uint64_t(e.bytes.size()), 0);
            index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_RAW);
        }
        if (index < 0) {
            zip_discard(archive);
            return false;
        }
        // The Unix mode sits in the upper 16 bits of the external attributes: S_IFLNK | 0777 is
        // 0xA1FF, stored as 0xA1FF0000. Without it the entry would read as a plain file containing
        // the target's path.
        if (e.kind == Entry::Link)
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(S_IFLNK | 0777) << 16);
    }
    // libzip writes the archive only when closing, so disk errors surface here and not when
    // entries are added.
    return zip_close(archive) == 0;
}

QString itemJson(const QString& id, const QString& extra)
{
    // The extra members are pasted in unescaped after a comma, so they must be valid JSON such as
    // "imageFileName":"a.jpg". Both values go in through one arg() call, which leaves any %1 or %2
    // inside them alone.
    return QString(R"({"id":"%1","title":"T","category":"code","sourceApp":"App","captureTypeRaw":"text",)"
                   R"("tags":[],"clickCount":0,"rating":0,"isFavorite":false,"isArchived":false,)"
                   R"("createdAt":"2025-03-01T09:15:00Z"%2})")
        .arg(id, extra.isEmpty() ? QString() : "," + extra);
}

QByteArray documentJson(const QStringList& items, int version)
{
    // The items are filled in last, so a percent sign in their text is not taken for a
    // placeholder. An empty list gives "items":[].
    return QString(R"({"backup_version":%1,"created_at":"2025-03-01T09:15:00Z","items":[%2]})")
        .arg(version)
        .arg(items.join(','))
        .toUtf8();
}

} // namespace kestrum::test
