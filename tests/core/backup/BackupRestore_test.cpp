/*
 * Tests writing a library to an archive and restoring it, with real files and a real database. A
 * restore runs in two stages: `prepare` judges the archive and stages its contents, then `apply`
 * swaps them into the library; category colours are saved after that, as they live in the
 * defaults. The tests compare the library before and after for good, refused and failing restores,
 * and look for staging files left behind. Others hold the writer to the limits of the restore, set
 * an editor save against a running swap, and stage onto a disk that is too small.
 */
#include "BackupFixture.h"

#include "core/backup/BackupDocumentCodec.h"
#include "core/backup/BackupWriter.h"
#include "core/l10n/CategoryColorManager.h"
#include "core/l10n/ColorVersion.h"
#include "core/tags/TagDisplayNames.h"

#include "core/editor/PromptEditorSave.h"
#include "core/store/Database.h"

#include <QProcess>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QtConcurrent>
#include <sqlite3.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

using namespace kestrum;
using namespace kestrum::test;

namespace {

class BackupRestoreTest : public BackupFixture {
protected:
    // Turns the variant result into a pointer: null means refused, and only then is `error`
    // written. The returned object owns the staging, so a test that looks for leftovers has to let
    // go of it first.
    std::shared_ptr<StagedRestore> prepare(const QString& archive, BackupError* error = nullptr,
                                           const BackupRestore::Limits& limits = {})
    {
        auto result = BackupRestore::prepare(*zip, archive, dataFolder(), limits);
        if (auto* failure = std::get_if<BackupError>(&result)) {
            if (error)
                *error = *failure;
            return nullptr;
        }
        return std::get<std::shared_ptr<StagedRestore>>(result);
    }
    // Runs a whole restore in its required order. Colours are saved only after `apply` has
    // succeeded, so a failed swap leaves them alone, and only when the archive has that member. A
    // refusal gives the text "refused: " and the error's number, while a failed `apply` gives its
    // own message. The staging is dropped on return.
    bool restore(const QString& archive, QString* error = nullptr)
    {
        BackupError failure{};
        std::shared_ptr<StagedRestore> staged = prepare(archive, &failure);
        if (!staged) {
            if (error)
                *error = QString("refused: %1").arg(int(failure));
            return false;
        }
        if (!BackupRestore::apply(*staged, context(), *files, tagFactory(), error))
            return false;
        if (staged->head.hasCategoryColors)
            BackupRestore::saveCategoryColors(staged->head.categoryColors, *defaults);
        return true;
    }
    // A library of every kind of prompt.
    void fillMixedLibrary()
    {
        Spec text;
        text.title = "Plain";
        text.text = "first\nsecond";
        // "Design" and "design" share one canonical name, so the library holds a pair of tags that
        // differ in case alone.
        text.tags = {"Design", "code", "design"};
        text.tagColours = {{"code", "34C759"}};
        // Given as 2, then 1, so that code relying on the stored order of versions shows itself.
        text.versions = {{2, "v two"}, {1, "v one"}};
        addPrompt(text);
        Spec shot;
        shot.title = "Shot";
        shot.text = std::nullopt;
        shot.image = jpeg(1);
        shot.type = PromptCaptureType::screenshot;
        addPrompt(shot);
        Spec both;
        both.title = "Both «ü»";
        both.text = "Текст с картинкой";
        both.image = jpeg(2);
        both.tags = {"фото"};
        both.tagColours = {{"фото", "FF2D55"}};
        both.type = PromptCaptureType::textWithScreenshot;
        addPrompt(both);
    }
    // Packs the JSON and the images as they are, without checking that they agree, which lets a
    // test name an image that is not there. The counter gives each call its own path, hand-1,
    // hand-2 and so on, so archives made in one test do not overwrite each other.
    QString archiveWith(const QByteArray& json, const QList<QPair<QString, QByteArray>>& images = {})
    {
        ArchiveBuilder b;
        b.file("data.json", json).folder("Images/");
        for (const auto& [name, bytes] : images)
            b.file("Images/" + name, bytes);
        const QString path = dir.filePath(QString("hand-%1.kestrumbackup").arg(++m_count));
        EXPECT_TRUE(b.write(path));
        return path;
    }
    int m_count = 0;
};

} // namespace

TEST_F(BackupRestoreTest, RoundTripGivesBackEveryField)
{
    fillMixedLibrary();
    CategoryColorManager::save({{"code", "AF52DE"}}, *defaults);
    const QList<PromptItem> before = context().fetchAllPrompts().value();
    // The contents are copied now because the files are deleted before the restore; the paths in
    // the records would then lead to nothing to compare with.
    QMap<QUuid, QByteArray> images;
    QMap<QUuid, QByteArray> texts;
    for (const PromptItem& p : before) {
        if (p.imageFilePath)
            images.insert(p.id, readAll(*p.imageFilePath));
        if (p.textFilePath)
            texts.insert(p.id, readAll(*p.textFilePath));
    }
    // The screenshot has no text, so two of the three prompts have a text file.
    ASSERT_EQ(texts.size(), 2);

    QString archive;
    ASSERT_FALSE(BackupWriter::writeArchive(*zip, before, *files, CategoryColorManager::storage(*defaults),
                                            backupFolder(), &archive));
    EXPECT_TRUE(QFileInfo(archive).fileName().startsWith("Kestrum-"));

    // The listing comes from a separate program, so this check does not rest on the zip code that
    // wrote the archive. The space before a name and the newline after it make the patterns match
    // whole names.
    QProcess unzip;
    unzip.start("/usr/bin/unzip", {"-l", archive});
    ASSERT_TRUE(unzip.waitForFinished(60000));
    ASSERT_EQ(unzip.exitCode(), 0);
    const QString listing = QString::fromUtf8(unzip.readAllStandardOutput());
    EXPECT_TRUE(listing.contains(" data.json\n"));
    EXPECT_TRUE(listing.contains(" Images/\n"));
    EXPECT_EQ(listing.count(".jpg\n"), 2);

    // Wipe the library and change the colours, then restore.
    ASSERT_TRUE(context().deletePrompts({before[0].id, before[1].id, before[2].id}));
    // The files must go as well as the records, or the byte comparisons below could pass on what
    // was still lying on the disk.
    for (const PromptItem& p : before)
        files->deleteFiles(p.id);
    // The colours are emptied and their version noted, so the end of the test can tell that the
    // restore brought the colours back and also raised the version.
    CategoryColorManager::save({}, *defaults);
    const qint64 colourVersion = ColorVersion::value(*defaults);
    QString error;
    ASSERT_TRUE(restore(archive, &error)) << error.toStdString();

    const QList<PromptItem> after = context().fetchAllPrompts().value();
    ASSERT_EQ(after.size(), before.size());
    // Compared by index, so the order in which the prompts are fetched has to survive the restore
    // along with their fields.
    for (qsizetype i = 0; i < before.size(); ++i) {
        const PromptItem& a = before[i];
        const PromptItem& b = after[i];
        SCOPED_TRACE(a.title.toStdString());
        EXPECT_EQ(b.id, a.id);
        EXPECT_EQ(b.title, a.title);
        EXPECT_EQ(b.category, a.category);
        EXPECT_EQ(b.sourceApp, a.sourceApp);
        EXPECT_EQ(b.sourceBundleIdentifier, a.sourceBundleIdentifier);
        EXPECT_EQ(b.captureTypeRaw, a.captureTypeRaw);
        EXPECT_EQ(b.clickCount, a.clickCount);
        EXPECT_EQ(b.rating, a.rating);
        EXPECT_EQ(b.isFavorite, a.isFavorite);
        EXPECT_EQ(b.isArchived, a.isArchived);
        EXPECT_EQ(b.createdAt, a.createdAt);
        EXPECT_EQ(b.currentVersionNumber, a.currentVersionNumber);
        EXPECT_EQ(b.textFilePath, a.textFilePath);
        EXPECT_EQ(b.imageFilePath, a.imageFilePath);
        if (a.textFilePath) {
            EXPECT_EQ(readAll(*b.textFilePath), texts.value(a.id));
        }
        if (a.imageFilePath) {
            EXPECT_EQ(readAll(*b.imageFilePath), images.value(a.id)) << "byte-identical image";
        }
        // The writer takes the records' canonical names.
        QStringList canonical;
        for (const TagEntity& t : a.tagsRelation)
            canonical << t.canonical;
        // The expected lines are built from canonical names, not taken from the old record's
        // lines: a tag added as "Design" comes back as "design".
        EXPECT_EQ(b.tagsStorage, canonical.join('\n'));
        ASSERT_EQ(b.tagsRelation.size(), a.tagsRelation.size());
        for (qsizetype t = 0; t < a.tagsRelation.size(); ++t) {
            EXPECT_EQ(b.tagsRelation[t].canonical, a.tagsRelation[t].canonical);
            EXPECT_EQ(b.tagsRelation[t].colorHex, a.tagsRelation[t].colorHex);
        }
        ASSERT_EQ(b.versions.size(), a.versions.size());
        for (qsizetype v = 0; v < a.versions.size(); ++v) {
            // The library was given versions 2 and 1, and the restored list must run 1, 2. The old
            // record is therefore looked up by number for its character count, as the same index
            // may hold another version there.
            EXPECT_EQ(b.versions[v].versionNumber, v + 1) << "ascending";
            EXPECT_EQ(b.versions[v].characterCount,
                      std::find_if(a.versions.begin(), a.versions.end(), [&](const PromptVersion& x) {
                          return x.versionNumber == b.versions[v].versionNumber;
                      })->characterCount);
            EXPECT_EQ(files->loadText(b.versions[v].textFilePath).value_or(""),
                      b.versions[v].versionNumber == 1 ? "v one" : "v two");
        }
    }
    EXPECT_EQ(CategoryColorManager::storage(*defaults), StringMap({{"code", "AF52DE"}}));
    EXPECT_GT(ColorVersion::value(*defaults), colourVersion);
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(BackupRestoreTest, RestoreReplacesTheLibraryAndTellsTheViews)
{
    Spec kept;
    kept.title = "in the backup";
    kept.text = "backup text";
    kept.image = jpeg(3);
    kept.tags = {"old"};
    const PromptItem inBackup = addPrompt(kept);
    const QString archive = writeBackup();

    // After the backup: the prompt's text and image change, another prompt comes.
    files->saveText("edited later", inBackup.id);
    writeAll(*inBackup.imageFilePath, jpeg(9));
    // This load also gives the text cache a chance to take in "edited later". If the restore
    // replaced the file but kept the cached copy, the later check for "backup text" would fail.
    EXPECT_EQ(files->loadText(*inBackup.textFilePath).value_or(""), "edited later");
    Spec extra;
    extra.title = "made after";
    extra.image = jpeg(4);
    extra.versions = {{1, "gone soon"}};
    extra.tags = {"ghost"};
    const PromptItem later = addPrompt(extra);
    // A file in the data folder that belongs to no prompt. The restore removes the files of
    // prompts it replaces, but must leave this one alone.
    writeAll(dataFolder() + "/notes-of-the-user.txt", "untouched");

    // Set up after the edits above, so that what it counts comes from the restore. At least one
    // signal is asked for, as the exact number is not part of the rule.
    QSignalSpy changed(container.get(), &AppModelContainer::changed);
    QString error;
    ASSERT_TRUE(restore(archive, &error)) << error.toStdString();
    EXPECT_GE(changed.count(), 1);

    const QList<PromptItem> after = context().fetchAllPrompts().value();
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after[0].id, inBackup.id);
    EXPECT_EQ(files->loadText(*after[0].textFilePath).value_or(""), "backup text") << "no stale cache";
    EXPECT_EQ(readAll(*after[0].imageFilePath), jpeg(3));
    // The names are put together by hand from the prompt's id, in upper case and without braces:
    // the text, the image and version 1 of the prompt that the backup does not know.
    for (const QString& name : {later.id.toString(QUuid::WithoutBraces).toUpper() + ".txt",
                                later.id.toString(QUuid::WithoutBraces).toUpper() + ".jpg",
                                later.id.toString(QUuid::WithoutBraces).toUpper() + "_v1.txt"})
        EXPECT_FALSE(QFile::exists(dataFolder() + "/" + name)) << name.toStdString();
    EXPECT_EQ(readAll(dataFolder() + "/notes-of-the-user.txt"), "untouched");
    // The old library's tag records do not linger as orphans.
    const QList<TagEntity> allTags = context().fetchAllTags().value();
    ASSERT_EQ(allTags.size(), 1);
    EXPECT_EQ(allTags[0].promptId, inBackup.id);
    // The prompt keeps its id but the tag record is a new one, so a tag id must not be relied on
    // across a restore.
    EXPECT_NE(allTags[0].id, inBackup.tagsRelation[0].id);
    EXPECT_TRUE(leftovers().isEmpty());

    // Twice gives the same library: same ids, and each image replaced, not duplicated.
    const QStringList filesOnce = QDir(dataFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    ASSERT_TRUE(restore(archive, &error)) << error.toStdString();
    const QList<PromptItem> twice = context().fetchAllPrompts().value();
    ASSERT_EQ(twice.size(), 1);
    EXPECT_EQ(twice[0].id, inBackup.id);
    EXPECT_EQ(QDir(dataFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name), filesOnce);
    EXPECT_EQ(readAll(*twice[0].imageFilePath), jpeg(3));
}

TEST_F(BackupRestoreTest, ItemsAreReadAsTheFormatSays)
{
    const QString a = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString b = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString c = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Item `a` brings its own captureTypeRaw and tags, so the two replaces take out the ones
    // itemJson writes and each key stands once. Its versions come as 3, 1, 2 to test the sorting.
    // Item `b` names an image that is not packed, and item `c` names one that is.
    const QByteArray json = documentJson({
        itemJson(a, R"("captureTypeRaw":"photo","tags":["Design","design"],"tagColors":{"design":"#ff9500"},)"
                    R"("text":"a\r\nb\rc","versionsData":[)"
                    R"({"versionNumber":3,"text":"three","createdAt":"2025-03-01T09:15:00Z","characterCount":99},)"
                    R"({"versionNumber":1,"text":"x\r\ny","createdAt":"2025-03-01T09:15:00Z","characterCount":7},)"
                    R"({"versionNumber":2,"text":"two","createdAt":"2025-03-01T09:15:00Z","characterCount":3}])")
            .replace(R"("captureTypeRaw":"text",)", "")
            .replace(R"("tags":[],)", ""),
        itemJson(b, R"("currentVersionNumber":0,"imageFileName":"missing.jpg")"),
        itemJson(c, R"("imageFileName":"shot.jpg")"),
    });
    QString error;
    ASSERT_TRUE(restore(archiveWith(json, {{"shot.jpg", jpeg(5)}}), &error)) << error.toStdString() << json.toStdString();
    const QList<PromptItem> prompts = context().fetchAllPrompts().value();
    ASSERT_EQ(prompts.size(), 3);
    const PromptItem& pa = prompts[0];
    // "photo" is no known capture type; it is read as "text" and does not cause a refusal.
    EXPECT_EQ(pa.captureTypeRaw, "text");
    EXPECT_EQ(pa.tagsStorage, "Design\ndesign");
    ASSERT_EQ(pa.tagsRelation.size(), 2);
    EXPECT_EQ(pa.tagsRelation[0].canonical, "design");
    // The colour is keyed by the canonical name "design", so it reaches both spellings of the tag.
    // The leading # is dropped and the case of the digits stays: "#ff9500" becomes "ff9500".
    EXPECT_EQ(pa.tagsRelation[0].colorHex, "ff9500");
    EXPECT_EQ(pa.tagsRelation[1].colorHex, "ff9500");
    // Both CRLF and a lone CR become LF. The raw file is checked as well, which shows that the
    // stored bytes are changed and not just the text handed out.
    EXPECT_EQ(files->loadText(*pa.textFilePath).value_or(""), "a\nb\nc");
    EXPECT_EQ(readAll(*pa.textFilePath), "a\nb\nc");
    ASSERT_EQ(pa.versions.size(), 3);
    EXPECT_EQ(pa.versions[0].versionNumber, 1);
    // The given text has four characters and three once its line break is changed, yet the 7 from
    // the archive is kept.
    EXPECT_EQ(pa.versions[0].characterCount, 7) << "stored count, not recounted";
    EXPECT_EQ(readAll(pa.versions[0].textFilePath), "x\ny");
    EXPECT_EQ(pa.versions[2].versionNumber, 3);
    EXPECT_EQ(pa.currentVersionNumber, 1) << "absent gives 1";

    EXPECT_EQ(prompts[1].currentVersionNumber, 0) << "kept as given";
    EXPECT_FALSE(prompts[1].imageFilePath) << "no image entry, no image";
    EXPECT_FALSE(prompts[1].textFilePath);
    ASSERT_TRUE(prompts[2].imageFilePath);
    EXPECT_TRUE(prompts[2].imageFilePath->endsWith(c.toUpper() + ".jpg"));
    EXPECT_EQ(readAll(*prompts[2].imageFilePath), jpeg(5));
    EXPECT_FALSE(defaults->contains(CategoryColorManager::defaultsKey())) << "no member, colours untouched";
}

TEST_F(BackupRestoreTest, HostileOrBrokenArchivesChangeNothing)
{
    fillMixedLibrary();
    CategoryColorManager::save({{"code", "AF52DE"}}, *defaults);
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QByteArray good = documentJson({itemJson(id, R"("imageFileName":"a.jpg")")});
    // Finds the name in the entry's own header, which stands ahead of the directory at the
    // archive's end. "Images/a.jpg" is 12 characters long, so `at` is just past the name and the
    // byte changed lies ten further on. XOR with a value other than zero is certain to change it.
    const QByteArray damaged = [&] {
        const QString path = archiveWith(good, {{"a.jpg", QByteArray(6000, 'j') + "end"}});
        QByteArray bytes = readAll(path);
        const qsizetype at = bytes.indexOf("Images/a.jpg") + 12;
        bytes[at + 10] = char(bytes[at + 10] ^ 0x5a);
        return bytes;
    }();
    // Many good items with images before the fault: staging must not start.
    QStringList goodItems;
    QList<QPair<QString, QByteArray>> goodImages;
    // Images run from 0.jpg to 39.jpg. The cases with a bad last image take mid(0, 39), which is
    // 0.jpg to 38.jpg, and add their own 39.jpg, so the fault comes after 39 good images. The
    // single arg(i) fills %1 in both the file name and the text.
    for (int i = 0; i < 40; ++i) {
        const QString itemId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        goodItems.append(itemJson(itemId, QString(R"("imageFileName":"%1.jpg","text":"text %1")").arg(i)));
        goodImages.append({QString("%1.jpg").arg(i), jpeg(i)});
    }
    // Each of these objects lowers one limit and leaves the others at their defaults, so a refusal
    // in its case can be traced to that limit.
    BackupRestore::Limits small;
    small.archive.maxEntryBytes = 4096;
    BackupRestore::Limits shortStrings;
    shortStrings.document.maxStringBytes = 100;
    BackupRestore::Limits shallow;
    shallow.document.maxDepth = 8;
    // The ratio rule, at a size a test can afford.
    BackupRestore::Limits bomb;
    bomb.archive.ratioFloorBytes = 100000;
    const QByteArray damagedJson = [&] {
        // data.json stored, so one flipped byte lands in the text, not in the packing.
        const QString p = dir.filePath("damaged-json.zip");
        int zipError = 0;
        zip_t* archive = zip_open(QFile::encodeName(p).constData(), ZIP_CREATE | ZIP_TRUNCATE, &zipError);
        const QByteArray json = documentJson({itemJson(id, R"("text":"MARKER")")});
        // The last argument 0 leaves the buffer with the caller. libzip reads it when the archive
        // is closed, so `json` has to live until after zip_close.
        zip_source_t* source = zip_source_buffer(archive, json.constData(), zip_uint64_t(json.size()), 0);
        const zip_int64_t index = zip_file_add(archive, "data.json", source, ZIP_FL_ENC_UTF_8);
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
        zip_close(archive);
        QByteArray bytes = readAll(p);
        // The new word is as long as the old one, so the sizes and offsets in the archive still
        // hold and the JSON still parses. What no longer matches is the entry's checksum.
        bytes.replace("MARKER", "MARKES");
        return bytes;
    }();
    const struct {
        const char* what;
        // Called in the loop and not while the table is built, so each archive is made just before
        // it is judged.
        std::function<QString()> make;
        // Where an archive has two faults, this also settles which one is reported: version 2
        // together with a duplicate id gives unsupportedVersion, so the version is the answer that
        // counts.
        BackupError expected;
        BackupRestore::Limits limits = {};
    } cases[] = {
        {"not a zip", [&] { const QString p = dir.filePath("x.kestrumbackup"); writeAll(p, "hello"); return p; },
         BackupError::invalidArchive},
        {"no data.json", [&] { const QString p = dir.filePath("nodata.zip"); ArchiveBuilder().folder("Images/").write(p); return p; },
         BackupError::invalidArchive},
        {"empty data.json", [&] { return archiveWith(""); }, BackupError::invalidArchive},
        {"undecodable", [&] { return archiveWith("{\"backup_version\":1}"); }, BackupError::invalidArchive},
        {"version 2", [&] { return archiveWith(documentJson({itemJson(id)}, 2)); }, BackupError::unsupportedVersion},
        {"climbing entry", [&] {
             // Here and in the next two cases no item refers to the odd entry; its name alone is
             // enough to refuse the whole archive. That `good` names an image which is not packed
             // is no reason for refusal, as ItemsAreReadAsTheFormatSays shows.
             const QString p = dir.filePath("climb.zip");
             ArchiveBuilder().file("data.json", good).file("../../evil.txt", "x").write(p);
             return p;
         }, BackupError::invalidArchive},
        {"absolute entry", [&] {
             const QString p = dir.filePath("abs.zip");
             ArchiveBuilder().file("data.json", good).file("/tmp/evil.txt", "x").write(p);
             return p;
         }, BackupError::invalidArchive},
        {"backslash entry", [&] {
             const QString p = dir.filePath("bs.zip");
             ArchiveBuilder().file("data.json", good).file("Images\\..\\..\\evil", "x").write(p);
             return p;
         }, BackupError::invalidArchive},
        {"symlink image", [&] {
             // The entry has just the name the item asks for, so what has to be refused is its
             // being a link.
             const QString p = dir.filePath("link.zip");
             ArchiveBuilder().file("data.json", good).folder("Images/").symlink("Images/a.jpg", "/etc/passwd").write(p);
             return p;
         }, BackupError::invalidArchive},
        {"image name climbs", [&] {
             // No such entry is packed. A missing image would merely give a prompt without one, so
             // the refusal shows that the name in the document is judged by itself.
             return archiveWith(documentJson({itemJson(id, R"("imageFileName":"../../../../etc/passwd")")}));
         }, BackupError::invalidArchive},
        {"image name has a folder", [&] {
             // Here the entry does exist under that name, and it is still refused: imageFileName
             // has to be a bare file name.
             return archiveWith(documentJson({itemJson(id, R"("imageFileName":"sub/a.jpg")")}), {{"sub/a.jpg", "x"}});
         }, BackupError::invalidArchive},
        {"duplicate id", [&] { return archiveWith(documentJson({itemJson(id), itemJson(id.toLower())})); },
         BackupError::invalidArchive},
        {"damaged image", [&] { const QString p = dir.filePath("damaged.zip"); writeAll(p, damaged); return p; },
         BackupError::invalidArchive},
        {"image that is not an image", [&] {
             return archiveWith(documentJson(goodItems), goodImages.mid(0, 39) + QList<QPair<QString, QByteArray>>{
                                                            {"39.jpg", QByteArray(3000, 'j')}});
         }, BackupError::invalidArchive},
        {"image with only a header", [&] {
             return archiveWith(documentJson(goodItems), goodImages.mid(0, 39) + QList<QPair<QString, QByteArray>>{
                                                            {"39.jpg", jpeg(39).left(2)}});
         }, BackupError::invalidArchive},
        {"data.json that unpacks far beyond its packed size", [&] {
             // White space after a JSON document is allowed, so the text itself is valid. The
             // 300000 spaces pack down to very little and exceed the lowered floor of 100000
             // bytes, which brings the ratio rule into play.
             return archiveWith(documentJson({itemJson(id)}) + QByteArray(300000, ' '));
         }, BackupError::invalidArchive, bomb},
        {"damaged data.json", [&] { const QString p = dir.filePath("damaged-json.kestrumbackup"); writeAll(p, damagedJson); return p; },
         BackupError::invalidArchive},
        {"data.json cut short after good items", [&] {
             // Losing the last 30 bytes leaves the document without its end, while the items
             // before the cut are still readable.
             const QByteArray json = documentJson(goodItems);
             return archiveWith(json.left(json.size() - 30), goodImages);
         }, BackupError::invalidArchive},
        {"bad item after good items", [&] {
             return archiveWith(documentJson(goodItems + QStringList{itemJson("not-a-uuid")}), goodImages);
         }, BackupError::invalidArchive},
        {"duplicate id after good items", [&] {
             return archiveWith(documentJson(goodItems + QStringList{goodItems.first()}), goodImages);
         }, BackupError::invalidArchive},
        {"text after the document", [&] { return archiveWith(documentJson(goodItems) + "]", goodImages); },
         BackupError::invalidArchive},
        {"data.json over the size cap", [&] { return archiveWith(documentJson(goodItems)); },
         BackupError::invalidArchive, small},
        {"a string over the cap", [&] {
             // 101 one-byte characters against a limit of 100, the smallest text that is over it.
             return archiveWith(documentJson({itemJson(id, QString(R"("text":"%1")").arg(QString(101, 'x')))}));
         }, BackupError::invalidArchive, shortStrings},
        {"nesting over the cap", [&] {
             // The six arrays come on top of the levels the document and the item already take up,
             // and together they go past depth 8.
             return archiveWith(documentJson({itemJson(id, "\"x\":" + QString(6, '[') + QString(6, ']'))}));
         }, BackupError::invalidArchive, shallow},
        {"version 2 with a duplicate id", [&] { return archiveWith(documentJson({itemJson(id), itemJson(id)}, 2)); },
         BackupError::unsupportedVersion},
    };
    // Taken once for the whole table: the library has to stay the same through all the cases, not
    // just from one case to the next.
    const QString before = snapshot();
    for (const auto& c : cases) {
        BackupError error{};
        EXPECT_FALSE(prepare(c.make(), &error, c.limits)) << c.what;
        EXPECT_EQ(error, c.expected) << c.what;
        EXPECT_EQ(snapshot(), before) << c.what;
        EXPECT_TRUE(leftovers().isEmpty()) << c.what;
    }
    EXPECT_EQ(CategoryColorManager::storage(*defaults), StringMap({{"code", "AF52DE"}}));
}

TEST_F(BackupRestoreTest, FailedCommitLeavesTheOldLibraryExactly)
{
    fillMixedLibrary();
    Spec other;
    other.title = "only in the backup";
    other.image = jpeg(7);
    const PromptItem gone = addPrompt(other);
    // The backup leaves out `first`, so deleting it is what the restore
    // does to it.
    QList<PromptItem> inBackup = context().fetchAllPrompts().value();
    const PromptItem first = inBackup.takeFirst();
    QString archive;
    ASSERT_FALSE(BackupWriter::writeArchive(*zip, inBackup, *files, {}, backupFolder(), &archive));
    // The backup's prompt goes, and a stored prompt changes its files.
    ASSERT_TRUE(context().deletePrompts({gone.id}));
    files->deleteFiles(gone.id);
    files->saveText("changed since the backup", first.id);

    // A row elsewhere holds on to a current prompt: deleting it breaks a
    // deferred foreign key, so the commit itself fails.
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(container->path()).constData(), &db), SQLITE_OK);
        // The id must be spelled as the table stores it, in upper case without braces, or the new
        // row would refer to no prompt and hold nothing back.
        const QByteArray sql = "CREATE TABLE pin (prompt TEXT REFERENCES prompt_item(id) DEFERRABLE INITIALLY DEFERRED);"
                               "INSERT INTO pin VALUES ('" + first.id.toString(QUuid::WithoutBraces).toUpper().toUtf8() + "');";
        char* message = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
        // The message is allocated by SQLite and has to go back through sqlite3_free, which
        // accepts null when there was no error.
        sqlite3_free(message);
        sqlite3_close(db);
    }
    const QString before = snapshot();
    std::shared_ptr<StagedRestore> staged = prepare(archive);
    ASSERT_TRUE(staged);
    // Watches from just before the swap: a restore that fails must not tell the views of a change.
    QSignalSpy changed(container.get(), &AppModelContainer::changed);
    QString error;
    EXPECT_FALSE(BackupRestore::apply(*staged, context(), *files, tagFactory(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(changed.count(), 0);
    staged.reset(); // the staging folder goes, as the manager drops it
    EXPECT_TRUE(leftovers().isEmpty());
    const QString after = snapshot();
    EXPECT_EQ(after, before);
    // Runs only on a mismatch, to name the lines that differ. QStringList::value gives an empty
    // string past the end, so snapshots of different lengths can be compared without a range
    // check.
    if (after != before) {
        const QStringList a = after.split('\n'), b = before.split('\n');
        for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i)
            if (a.value(i) != b.value(i))
                ADD_FAILURE() << "first difference: " << b.value(i).toStdString() << " -> " << a.value(i).toStdString();
    }
    // Asked through `files` too, so its cache has to agree with the text that was kept.
    EXPECT_EQ(files->loadText(*first.textFilePath).value_or(""), "changed since the backup");
}

TEST_F(BackupRestoreTest, AnEditorSaveDuringARestoreGoesBeforeOrAfterTheSwapNeverBetween)
{
    Spec s;
    s.title = "restored title";
    s.text = "restored text";
    // The tag is needed: restoring it calls the tag factory, and that call is the signal that the
    // swap has begun. Without a tag the main thread might wait until the whole restore was over,
    // and nothing would overlap.
    s.tags = {"kept"};
    const PromptItem prompt = addPrompt(s);
    // More prompts after it keep the restore busy once the swap has begun.
    Spec other;
    for (int i = 0; i < 300; ++i) {
        other.title = QString("other %1").arg(i);
        addPrompt(other);
    }
    const QString archive = writeBackup();
    // Changed after the backup; the restore brings back the above.
    PromptItem changed = prompt;
    changed.title = "title before the restore";
    ASSERT_TRUE(context().updatePrompt(changed));
    ASSERT_TRUE(files->saveText("text before the restore", prompt.id));
    std::shared_ptr<StagedRestore> staged = prepare(archive);
    ASSERT_TRUE(staged);

    // The restore on a worker with a connection of its own, as the manager
    // runs it; its tag factory is called while the files are being swapped.
    QSemaphore swapping;
    QFuture<QString> restoring = QtConcurrent::run([&] {
        // Also when the restore fails before its swap: the test then fails, never hangs.
        const auto released = qScopeGuard([&] { swapping.release(); });
        QString error;
        // The connection and its context are made and destroyed inside the worker, so the two
        // threads share the database file but not a connection.
        std::unique_ptr<Database> db = AppModelContainer::openConnection(container->path(), &error);
        if (!db)
            return error;
        ModelContext worker(*db);
        // The factory may release the semaphore many times. The main thread acquires it once, so
        // the first call lets the editor go on and the later ones only raise the count.
        const bool ok = BackupRestore::apply(*staged, worker, *files, [&](const QString& name) {
            swapping.release();
            return tags.createTagEntity(name);
        }, &error);
        return ok ? QString() : error;
    });
    swapping.acquire();

    // The editor saves the prompt it had open meanwhile.
    PromptEditorSave::Services services;
    services.createTagEntity = [this](const QString& name) { return tags.createTagEntity(name); };
    PromptEditorSave editor(context(), *files, services);
    PromptSaveRequest request;
    // The request sets the id and the new text but no title, so that the title found at the end
    // can tell which record the save was made on.
    request.promptId = prompt.id;
    request.draft = "saved from the editor";
    const PromptSaveResult result = editor.save(request);
    // result() also waits for the worker. The worker uses locals of this test by reference, so
    // nothing between its start and this line may leave the test early, and an ASSERT there would
    // do so.
    EXPECT_EQ(restoring.result(), QString());
    ASSERT_TRUE(result.saved);

    // Not in the middle of the swap: either before it (the restore then
    // replaced the saved text, as it replaces the whole library) or after
    // it, on the restored record.
    const PromptItem after = *context().fetchPrompt(prompt.id);
    // Holds in either order. The old title would mean that the save had written back the record it
    // knew from before the swap.
    EXPECT_EQ(after.title, "restored title");
    ASSERT_TRUE(after.textFilePath);
    const QString text = QString::fromUtf8(readAll(*after.textFilePath));
    EXPECT_TRUE(text == "saved from the editor" || text == "restored text") << text.toStdString();
    // The file and the cached text must agree, since a save mixed into the swap could leave one of
    // them from the editor and the other from the restore.
    EXPECT_EQ(files->loadText(*after.textFilePath).value_or(""), text);
    staged.reset();
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(BackupRestoreTest, WriterEdgeCases)
{
    Spec s;
    s.title = "edge";
    s.image = jpeg(8);
    s.versions = {{1, "kept"}, {2, "its file goes"}};
    s.tags = {"plain", "Red"};
    s.tagColours = {{"red", "FF3B30"}};
    PromptItem p = addPrompt(s);
    // Broken text, a lost version file, a lost image, version number 0.
    writeAll(*p.textFilePath, QByteArray("\xff\xfe not utf-8"));
    // A file changed directly on disk is still in the cache with its old text, so the entry is
    // dropped here and for the version file below. Otherwise the writer could be handed the good
    // text.
    files->removeCachedText(*p.textFilePath);
    QFile::remove(p.versions[1].textFilePath);
    files->removeCachedText(p.versions[1].textFilePath);
    QFile::remove(*p.imageFilePath);
    p.currentVersionNumber = 0;
    ASSERT_TRUE(context().updatePrompt(p));

    const QList<PromptItem> prompts = context().fetchAllPrompts().value();
    ASSERT_EQ(prompts.size(), 1);
    const BackupItemPayload item = BackupWriter::payloadOf(prompts.first(), *files);
    // Bytes that are not UTF-8 give no text at all, not a text with replacement characters.
    EXPECT_FALSE(item.text);
    // Version 2 lost its file and is left out altogether; it is not written with an empty text.
    ASSERT_EQ(item.versionsData.size(), 1);
    EXPECT_EQ(item.versionsData[0].text, "kept");
    // The writer turns the stored 0 into 1, whereas a restore keeps a 0 that it finds in an
    // archive.
    EXPECT_EQ(item.currentVersionNumber, 1);
    // The payload still names the lost image. The archive then has no entry for it, and a restore
    // reads that as a prompt without an image.
    EXPECT_EQ(item.imageFileName, QFileInfo(*p.imageFilePath).fileName());
    EXPECT_EQ(item.tagColors, (QMap<QString, QString>{{"red", "FF3B30"}}));
    EXPECT_EQ(item.tags, QStringList({"plain", "red"}));

    QString archive;
    ASSERT_FALSE(BackupWriter::writeArchive(*zip, prompts, *files, {}, backupFolder(), &archive));
    BackupError error{};
    auto reader = zip->open(archive, {}, &error);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->entryNames(), QList<QString>({"data.json", "Images/"})) << "no entry for a missing image";
    const auto doc = BackupDocumentCodec::decode(reader->read("data.json", 1 << 20).value_or(""));
    ASSERT_TRUE(std::holds_alternative<BackupDocument>(doc));
    // An empty colour map leaves the member out, which tells a restore to keep the colours it
    // finds.
    EXPECT_FALSE(std::get<BackupDocument>(doc).hasCategoryColors);
    ASSERT_EQ(std::get<BackupDocument>(doc).items.size(), 1);
    EXPECT_EQ(std::get<BackupDocument>(doc).items.first(), item) << "the archive holds what payloadOf gives";

    // An image that is a link to a file elsewhere is not packed either.
    const QString outside = QDir(backupFolder()).filePath("outside.jpg");
    writeAll(outside, jpeg(8));
    ASSERT_TRUE(QFile::link(outside, *p.imageFilePath));
    QString linked;
    ASSERT_FALSE(BackupWriter::writeArchive(*zip, prompts, *files, {}, backupFolder(), &linked));
    reader = zip->open(linked, {}, &error);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->entryNames(), QList<QString>({"data.json", "Images/"})) << "no entry for a linked image";
}

TEST_F(BackupRestoreTest, EmptyLibraryAndSameMinuteNames)
{
    // A fixed time takes the clock out of the test. The expected name is formatted from the same
    // value, so the machine's time zone does not matter either.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1740820500);
    const QString first = BackupWriter::freeArchivePath(backupFolder(), now);
    EXPECT_EQ(QFileInfo(first).fileName(), "Kestrum-" + now.toString("yyyy-MM-dd HH-mm") + ".kestrumbackup");
    // The files are put there by hand, since a standing file is what makes the next call count on:
    // first to (2), then to (3).
    QDir().mkpath(backupFolder());
    writeAll(first, "x");
    const QString second = BackupWriter::freeArchivePath(backupFolder(), now);
    EXPECT_TRUE(second.endsWith(" (2).kestrumbackup"));
    writeAll(second, "x");
    EXPECT_TRUE(BackupWriter::freeArchivePath(backupFolder(), now).endsWith(" (3).kestrumbackup"));

    // With the folder gone, writeBackup also has to cope with a missing backup folder. The archive
    // of an empty library still holds data.json and the Images/ folder.
    QDir(backupFolder()).removeRecursively();
    const QString archive = writeBackup();
    BackupError error{};
    auto reader = zip->open(archive, {}, &error);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->entryNames(), QList<QString>({"data.json", "Images/"}));
    const auto doc = BackupDocumentCodec::decode(reader->read("data.json", 1 << 20).value_or(""));
    ASSERT_TRUE(std::holds_alternative<BackupDocument>(doc));
    EXPECT_TRUE(std::get<BackupDocument>(doc).items.isEmpty());
}

TEST_F(BackupRestoreTest, AbsentAndEmptyTagRelationsSurviveARoundTrip)
{
    // Tags kept only as lines (an older library), and a relation emptied by
    // the user while stale lines stayed behind.
    Spec s;
    s.title = "lines only";
    PromptItem linesOnly = addPrompt(s);
    linesOnly.tagsStorage = "Travel\nfood";
    ASSERT_TRUE(context().updatePrompt(linesOnly));
    s.title = "emptied";
    s.tags = {"gone"};
    PromptItem emptied = addPrompt(s);
    ASSERT_TRUE(context().replaceTags(emptied.id, {}));
    // Fetched again because replaceTags changed the stored record and not this copy. The three
    // checks pin the starting state: a relation that exists but is empty, next to the old line
    // "gone".
    emptied = *context().fetchPrompt(emptied.id);
    ASSERT_TRUE(emptied.hasTagsRelation());
    ASSERT_TRUE(emptied.tagsRelation.isEmpty());
    ASSERT_EQ(emptied.tagsStorage, "gone");

    const QList<PromptItem> stored = context().fetchAllPrompts().value();
    ASSERT_EQ(stored.size(), 2);
    // Without a relation the lines count as tags, in their own spelling; with one, even an empty
    // one, they do not. Mixing up the two states would lose the tags here or bring back the
    // removed one below.
    EXPECT_EQ(BackupWriter::payloadOf(stored[0], *files).tags, QStringList({"Travel", "food"}));
    EXPECT_EQ(BackupWriter::payloadOf(stored[1], *files).tags, QStringList()) << "the stale line is not a tag of the prompt";

    const QString archive = writeBackup();
    ASSERT_FALSE(archive.isEmpty());
    QString error;
    ASSERT_TRUE(restore(archive, &error)) << error.toStdString();
    const PromptItem a = *context().fetchPrompt(linesOnly.id);
    // The restore turned the lines into tag records with canonical names, so "Travel" is now shown
    // as "travel".
    EXPECT_EQ(TagDisplayNames::tags(a, "en"), QStringList({"travel", "food"}));
    const PromptItem b = *context().fetchPrompt(emptied.id);
    EXPECT_TRUE(TagDisplayNames::tags(b, "en").isEmpty());
    EXPECT_TRUE(b.tagsRelation.isEmpty());
    // The stale line does not survive the trip: the archive lists no tags for this prompt, so
    // there is nothing to fill the lines with.
    EXPECT_TRUE(b.tagsStorage.isEmpty());

    // An archive of an older writer that lists the lines of such a prompt is
    // read as it always was: the names become the prompt's tags.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString item = itemJson(id).replace(R"("tags":[])", R"("tags":["gone"])");
    ASSERT_TRUE(restore(archiveWith(documentJson({item})), &error)) << error.toStdString();
    const PromptItem c = *context().fetchPrompt(QUuid::fromString(id));
    EXPECT_EQ(TagDisplayNames::tags(c, "en"), QStringList({"gone"}));
}

TEST_F(BackupRestoreTest, AnArchiveOfTheEarlierWriterRestoresAndIsWrittenBackTheSame)
{
    // Made by the writer that built data.json whole in memory.
    const QString earlier = QString(KESTRUM_TEST_DATA_DIR) + "/backup/before-streaming.kestrumbackup";
    BackupError failure{};
    auto reader = zip->open(earlier, {}, &failure);
    ASSERT_TRUE(reader);
    const QByteArray earlierJson = reader->read("data.json", 1 << 20).value_or("");
    const QString imageName = "A59FB8B1-3505-4766-A877-C7E563384018.jpg";
    const QByteArray image = reader->read("Images/" + imageName, 1 << 20).value_or("");
    // Checked here because two empty values would also compare equal further down, and the image
    // tests would then show nothing.
    ASSERT_FALSE(image.isEmpty());

    QString error;
    ASSERT_TRUE(restore(earlier, &error)) << error.toStdString();
    const QList<PromptItem> prompts = context().fetchAllPrompts().value();
    ASSERT_EQ(prompts.size(), 3);
    // The values from here on are those held in the stored archive. If one of these checks fails
    // while the archive is unchanged, the reading has changed.
    const PromptItem& first = prompts[0];
    EXPECT_EQ(first.title, "Prompt 0");
    EXPECT_EQ(first.captureTypeRaw, "textWithScreenshot");
    EXPECT_EQ(first.currentVersionNumber, 2);
    ASSERT_TRUE(first.imageFilePath);
    EXPECT_EQ(QFileInfo(*first.imageFilePath).fileName(), imageName);
    EXPECT_EQ(readAll(*first.imageFilePath), image);
    // The current version number is 2 while one version is stored, so the number must not be
    // worked out from the size of the list.
    ASSERT_EQ(first.versions.size(), 1);
    EXPECT_EQ(first.versions[0].characterCount, 137);
    ASSERT_EQ(first.tagsRelation.size(), 3);
    EXPECT_EQ(first.tagsRelation[2].canonical, "product");
    EXPECT_EQ(first.tagsRelation[2].colorHex, "FF9500");
    EXPECT_TRUE(files->loadText(*prompts[1].textFilePath).value_or("").endsWith("web page. 1"));
    EXPECT_FALSE(prompts[2].imageFilePath);

    // Written again now: the same document but for the date it was made.
    const QString again = writeBackup();
    reader = zip->open(again, {}, &failure);
    ASSERT_TRUE(reader);
    // The order counts too: the document first, then the folder, then the one image.
    EXPECT_EQ(reader->entryNames(), QList<QString>({"data.json", "Images/", "Images/" + imageName}));
    EXPECT_EQ(reader->read("Images/" + imageName, 1 << 20).value_or(""), image);
    // Drops the document's own date, the one line allowed to differ. The rest is compared byte for
    // byte, so a change in the order of members, in indentation or in escaping fails the test.
    const auto withoutDate = [](const QByteArray& json) {
        QList<QByteArray> lines = json.split('\n');
        lines.removeIf([](const QByteArray& line) { return line.startsWith("    \"created_at\": "); });
        return lines.join('\n');
    };
    const QByteArray againJson = reader->read("data.json", 1 << 20).value_or("");
    ASSERT_FALSE(againJson.isEmpty());
    EXPECT_EQ(withoutDate(againJson), withoutDate(earlierJson));
    EXPECT_NE(withoutDate(earlierJson), earlierJson) << "the date line was found";
}

TEST_F(BackupRestoreTest, TheWriterMakesNoArchiveItsRestoreWouldRefuse)
{
    // Stores each prompt in the library, because the writer reads texts and images from files. The
    // archives are written from the list of their own case, so prompts made for other cases do not
    // count towards a limit.
    auto prompt = [this](const QString& title, const QString& text, const QByteArray& image = {}) {
        Spec s;
        s.title = title;
        s.text = text;
        s.image = image;
        return addPrompt(s);
    };
    // Small limits, so the table stays quick; the defaults are the same rules.
    BackupRestore::Limits strings;
    strings.document.maxStringBytes = 1000;
    BackupRestore::Limits document;
    document.archive.maxEntryBytes = 4096;
    BackupRestore::Limits entries;
    // Two prompts with images make four entries: data.json, Images/ and the two images.
    entries.archive.maxEntries = 3;
    // Room for the two images and a few bytes: data.json does not fit.
    BackupRestore::Limits total;
    total.archive.maxTotalBytes = jpeg(3).size() + jpeg(4).size() + 10;
    BackupRestore::Limits ratio;
    ratio.archive.ratioFloorBytes = 100000;
    QList<PromptItem> many;
    // arg(i) fills all eight repeats, so a text is at least 136 bytes long. Forty of them come to
    // 5440 bytes or more and exceed the 4096 allowed for data.json, while the first two stay well
    // below it.
    for (int i = 0; i < 40; ++i)
        many << prompt(QString("many %1").arg(i), QString("text of prompt %1 ").repeated(8).arg(i));

    // The string limit counts UTF-8 bytes: 1000 letters "a" fit and 1001 do not, and 501 times é
    // is already 1002 bytes. The `fits` column gives the expected answer, and a case that fits is
    // then prepared for a restore as well.
    const struct {
        const char* what;
        QList<PromptItem> prompts;
        BackupRestore::Limits limits;
        bool fits;
    } cases[] = {
        {"a text at the string cap", {prompt("t", QString(1000, 'a'))}, strings, true},
        {"a text over the string cap", {prompt("t", QString(1001, 'a'))}, strings, false},
        {"a text over the cap in UTF-8 only", {prompt("t", QString(501, QChar(0xe9)))}, strings, false},
        {"a title over the string cap", {prompt(QString(1001, 't'), "x")}, strings, false},
        {"data.json over the entry cap", many, document, false},
        {"data.json within the entry cap", many.mid(0, 2), document, true},
        {"more entries than a restore reads", {prompt("a", "a", jpeg(1)), prompt("b", "b", jpeg(2))}, entries, false},
        {"more bytes than a restore reads", {prompt("a", "a", jpeg(3)), prompt("b", "b", jpeg(4))}, total, false},
        {"a text that packs like a bomb", {prompt("t", QString(300000, 'a'))}, ratio, false},
    };
    for (const auto& c : cases) {
        // Listed with hidden files and anew for each case, so a partly written archive left in the
        // folder after a refusal would show up.
        const QStringList before = QDir(backupFolder()).entryList(QDir::Files | QDir::Hidden);
        QString path;
        const std::optional<BackupError> error =
            BackupWriter::writeArchive(*zip, c.prompts, *files, {}, backupFolder(), &path, c.limits);
        if (!c.fits) {
            EXPECT_EQ(error, BackupError::tooLarge) << c.what;
            EXPECT_EQ(QDir(backupFolder()).entryList(QDir::Files | QDir::Hidden), before) << c.what;
            continue;
        }
        ASSERT_FALSE(error) << c.what;
        // Made, so it restores under the same limits.
        BackupError refused{};
        // The other half of the rule: what the writer lets through under these limits, the restore
        // must accept under the same ones.
        EXPECT_TRUE(prepare(path, &refused, c.limits)) << c.what << " refused " << int(refused);
        QFile::remove(path);
    }
}

TEST_F(BackupRestoreTest, ClickCountsAndRatingsAreBroughtWithinTheirRanges)
{
    // The numbers are kept as text because they go into the JSON as they stand, down to the lowest
    // 64-bit value. Out of range is no reason to refuse: clicks are held between 0 and
    // maxClickCount and ratings between 0 and 5, so 99 and 6 both become 5 and -1 becomes 0.
    const struct {
        const char* clickCount;
        const char* rating;
        qint64 storedClicks;
        qint64 storedRating;
    } cases[] = {
        {"7", "3", 7, 3},
        {"-5", "-1", 0, 0},
        {"9223372036854775807", "99", BackupRestore::maxClickCount, 5},
        {"-9223372036854775808", "6", 0, 5},
    };
    QStringList items;
    QList<QUuid> ids;
    for (const auto& c : cases) {
        const QUuid id = QUuid::createUuid();
        ids << id;
        QString item = itemJson(id.toString(QUuid::WithoutBraces));
        // This works only as long as itemJson writes the member in exactly this spelling;
        // otherwise the replace finds nothing and the 0 stays.
        item.replace(R"("clickCount":0)", QString(R"("clickCount":%1)").arg(c.clickCount));
        item.replace(R"("rating":0)", QString(R"("rating":%1)").arg(c.rating));
        items << item;
    }
    QString error;
    ASSERT_TRUE(restore(archiveWith(documentJson(items)), &error)) << error.toStdString();
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const std::optional<PromptItem> p = context().fetchPrompt(ids[i]);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->clickCount, cases[i].storedClicks) << cases[i].clickCount;
        EXPECT_EQ(p->rating, cases[i].storedRating) << cases[i].rating;
    }
}

namespace {

// Runs `work` in a child process whose `folder` is a fresh 64 KiB tmpfs
// (a mount namespace of its own; a user namespace too when not root). The
// child's exit status, or -1 when the machine allows no such mount.
int onASmallDisk(const QString& folder, const std::function<int()>& work)
{
    QDir().mkpath(folder);
    // Read before unshare, because inside a new user namespace the process does not see its own
    // ids until the maps are written.
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        auto writeFile = [](const char* path, const QByteArray& text) {
            QFile f(QString::fromLatin1(path));
            return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
        };
        // Without root, the new user namespace is what gives the right to mount. The maps make the
        // one outside user and group appear as 0, and setgroups has to be denied before an
        // unprivileged process may write gid_map.
        if (uid != 0) {
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !writeFile("/proc/self/setgroups", "deny")
                || !writeFile("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1")
                || !writeFile("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1"))
                ::_exit(77);
        } else if (::unshare(CLONE_NEWNS) != 0) {
            ::_exit(77);
        }
        // The mounts are made private first, so the small disk does not spread to the rest of the
        // system. It goes away with the child's namespace, so nothing has to be unmounted.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=64k") != 0)
            ::_exit(77);
        ::_exit(work());
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 77)
        return -1;
    return WEXITSTATUS(status);
}

} // namespace

TEST_F(BackupRestoreTest, ARestoreThatRunsOutOfSpaceSaysSo)
{
    Spec s;
    // 41 characters times 2000 are 82000 bytes, more than the 64 KiB of the small disk.
    s.text = QString("a text that does not fit on a small disk ").repeated(2000);
    addPrompt(s);
    s.text = "short";
    s.image = jpeg(5);
    addPrompt(s);
    const QString archive = writeBackup();
    const QString small = dir.filePath("small");
    const int result = onASmallDisk(small, [&] {
        // No gtest checks are made in here: a failure noted in the child process would not reach
        // the parent, so the whole outcome travels in the exit status.
        auto prepared = BackupRestore::prepare(*zip, archive, small + "/Data");
        const BackupError* error = std::get_if<BackupError>(&prepared);
        // Nothing of the staging is left on the small disk either.
        const bool clean = QDir(small + "/Data").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty();
        // Packs two answers into one number: twice the error, plus 1 if files were left behind, or
        // 100 if the restore was not refused. The even number expected below therefore means the
        // right error and an empty folder.
        return error ? int(*error) * 2 + (clean ? 0 : 1) : 100;
    });
    if (result < 0)
        GTEST_SKIP() << "no private tmpfs mount on this machine";
    EXPECT_EQ(result, int(BackupError::diskFull) * 2);
}
