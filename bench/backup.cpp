// Backup and restore of a large library: time and peak memory of the backup
// (payloads + archive), of the restore (read, check, stage, swap), and of a
// bare pack of the same files (data.json and the images) with libzip alone
// and with the system zip tool, and of the data folder's own files (texts
// and images) with libzip alone. Each step runs in its own process so that
// its peak memory is its own.
// Usage: bench_backup make DIR [prompts] [screenshots]   (default 10000 2000)
//        bench_backup backup DIR [--whole] | restore DIR ARCHIVE | pack DIR ARCHIVE [--no-tool]
//        bench_backup all [prompts] [screenshots]
#include "core/backup/BackupDocumentCodec.h"
#include "core/backup/BackupManager.h"
#include "core/backup/BackupPromptRows.h"
#include "core/backup/BackupRestore.h"
#include "core/backup/BackupWriter.h"
#include "core/capture/ScreenshotAnnotation.h"
#include "core/settings/UserDefaults.h"
#include "core/store/AppModelContainer.h"
#include "core/store/Database.h"
#include "core/store/FileStorageManager.h"
#include "core/store/StoreReader.h"
#include "core/tags/SmartTagEngine.h"
#include "platform/archive/LibzipEngine.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>
#include <sys/resource.h>

using namespace kestrum;

namespace {

long peakRssMiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// User and system time of this process so far: the machine may be shared,
// so wall time alone says little.
double cpuMs()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Resident memory of this process from /proc/self/status ("VmRSS", or
// "VmHWM" for the peak since the last resetPeak()), in MiB.
long statusMiB(const char* field)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field) + 1).trimmed().split(' ').value(0).toLong() / 1024;
    }
    return -1;
}

// Starts a new peak: Linux resets VmHWM to the current resident size.
void resetPeak()
{
    QFile clear("/proc/self/clear_refs");
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// One step's line: its wall and CPU time, the resident memory before it
// and its own peak.
struct Step {
    explicit Step(const char* name)
        : name(name), startMiB(statusMiB("VmRSS:")), cpu(cpuMs())
    {
        resetPeak();
        timer.start();
    }
    void report() const
    {
        std::printf("  %-34s %7lld ms, CPU %6.0f ms, resident before %4ld MiB, peak %4ld MiB\n", name,
                    timer.elapsed(), cpuMs() - cpu, startMiB, statusMiB("VmHWM:"));
    }
    const char* name;
    long startMiB;
    double cpu;
    QElapsedTimer timer;
};

long childPeakRssMiB()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss / 1024;
}

struct Library {
    explicit Library(const QString& root)
    {
        QString error;
        container = AppModelContainer::open(root + "/store.sqlite", &error);
        if (!container)
            qFatal("store: %s", qPrintable(error));
        files = std::make_unique<FileStorageManager>(root + "/Data");
        defaults = std::make_unique<UserDefaults>(root + "/defaults.conf");
    }
    std::unique_ptr<AppModelContainer> container;
    std::unique_ptr<FileStorageManager> files;
    std::unique_ptr<UserDefaults> defaults;
};

QByteArray screenshot(int seed)
{
    // Noise compresses like a real screenshot at the library's size and quality.
    QImage image(800, 500, QImage::Format_RGB32);
    QRandomGenerator rng(seed);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = (x / 40 + y / 25 + seed) % 3 == 0 ? qRgb(240, 240, 240) : rng.generate() | 0xff000000;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes;
}

QByteArray annotation(const PromptItem& p, const QString& ocr)
{
    ScreenshotAnnotation a;
    for (const char* language : {"en", "de", "ru"}) {
        a.titles.insert(language, QStringLiteral("Product description draft in a text editor"));
        a.summaries.insert(language, QStringLiteral("A browser page with a product description being rewritten "
                                                    "for the web, with notes beside it."));
    }
    a.sourceLanguage = QStringLiteral("en");
    a.categoryKey = p.category;
    a.keywords = p.tagsStorage.split(u'\n');
    a.sourceApp = p.sourceApp;
    a.createdAt = p.createdAt;
    a.ocrText = ocr;
    a.generation = ScreenshotAnnotation::kCurrentGeneration;
    return a.toJson();
}

int make(const QString& root, int prompts, int screenshots)
{
    QDir().mkpath(root);
    Library lib(root);
    QList<QByteArray> images;
    for (int i = 0; i < 16; ++i)
        images.append(screenshot(i));
    const QString words = QStringLiteral("Please rewrite the following paragraph so that it reads clearly, keeps every "
                                         "fact and fits a short product description for the web page. ");
    const QString ocr = words.repeated(14).trimmed();
    ModelContext& context = lib.container->mainContext();
    const bool ok = context.transaction([&] {
        for (int i = 0; i < prompts; ++i) {
            const QUuid id = QUuid::createUuid();
            PromptItem p;
            p.id = id;
            p.title = QStringLiteral("Prompt %1").arg(i);
            p.category = QStringLiteral("writing");
            p.sourceApp = QStringLiteral("Firefox");
            p.createdAt = QDateTime::currentDateTimeUtc().addSecs(-i * 60);
            p.tagsStorage = QStringLiteral("writing\nweb\nproduct");
            for (const char* name : {"writing", "web", "product"}) {
                TagEntity tag(QUuid::createUuid(), QString(name), {{"en", QString(name)}}, p.createdAt, i % 7 == 0 ? "FF9500" : "");
                p.tagsRelation.append(tag);
            }
            p.textFilePath = lib.files->saveText(words.repeated(1 + i % 5) + QString::number(i), id);
            if (i % 10 == 0) {
                const auto path = lib.files->saveVersionText(words, id, 1);
                p.versions.append(PromptVersion(QUuid::createUuid(), 1, path.value_or(QString()), p.createdAt, words.size()));
                p.currentVersionNumber = 2;
            }
            if (i < screenshots) {
                p.captureTypeRaw = QStringLiteral("textWithScreenshot");
                // What recognition and annotation leave on a screenshot of
                // a page of text: a backup never writes either.
                p.ocrText = ocr;
                p.annotationData = annotation(p, ocr);
                p.imageFilePath = lib.files->imageFilePath(id);
                QFile f(*p.imageFilePath);
                if (!f.open(QIODevice::WriteOnly) || f.write(images[i % images.size()]) < 0)
                    return false;
            }
            if (!context.insertPrompt(p))
                return false;
        }
        return true;
    });
    if (!ok)
        qFatal("could not fill the library: %s", qPrintable(context.lastError()));
    std::printf("made %d prompts, %d screenshots in %s\n", prompts, screenshots, qPrintable(root));
    return 0;
}

// `whole`: the prompts read as whole records through the main context, as
// the backup did before it read only what data.json needs.
int backup(const QString& root, bool whole)
{
    QElapsedTimer timer;
    // Opening checks the whole store file once: the application does it at
    // launch, not for a backup.
    Step open("open the store (launch)");
    Library lib(root);
    open.report();
    timer.start();
    const double cpu = cpuMs();
    Step read(whole ? "read the prompts (whole records)" : "read the prompts");
    std::optional<QList<PromptItem>> prompts;
    if (whole) {
        prompts = lib.container->mainContext().fetchAllPrompts();
    } else {
        // As the application does it: on a read-only connection of its own.
        std::unique_ptr<StoreReader> reader = StoreReader::open(lib.container->path());
        if (reader)
            prompts = BackupPromptRows::readAll(reader->database());
    }
    if (!prompts)
        qFatal("backup: cannot read the store");
    read.report();
    Step write("data.json and the archive");
    LibzipEngine zip;
    QString archive;
    const auto error = BackupWriter::writeArchive(zip, *prompts, *lib.files, {}, root + "/Backups", &archive);
    if (error)
        qFatal("backup failed");
    write.report();
    std::printf("backup: %lld ms, CPU %.0f ms, archive %.1f MiB, peak %ld MiB\n  %s\n", timer.elapsed(),
                cpuMs() - cpu, QFileInfo(archive).size() / 1048576.0, peakRssMiB(), qPrintable(archive));
    return 0;
}

int restore(const QString& root, const QString& archive)
{
    Library lib(root);
    LibzipEngine zip;
    SmartTagEngine tags;
    QElapsedTimer timer;
    timer.start();
    const double cpu = cpuMs();
    Step prepare("read, check and stage");
    auto staged = BackupRestore::prepare(zip, archive, root + "/Data");
    if (!std::holds_alternative<std::shared_ptr<StagedRestore>>(staged))
        qFatal("restore: archive refused");
    prepare.report();
    // As the application does it: a connection of its own.
    Step apply("transaction and file swap");
    QString error;
    std::unique_ptr<Database> db = AppModelContainer::openConnection(lib.container->path(), &error);
    if (!db)
        qFatal("restore: %s", qPrintable(error));
    ModelContext context(*db);
    sqlite3_memory_highwater(1);
    if (!BackupRestore::apply(*std::get<std::shared_ptr<StagedRestore>>(staged), context, *lib.files,
                              [&](const QString& n) { return tags.createTagEntity(n); }, &error))
        qFatal("restore failed: %s", qPrintable(error));
    apply.report();
    // SQLite's page cache is capped (32 MiB a connection): the part of the
    // step's peak that stops growing with the library.
    std::printf("    of which SQLite at most %.1f MiB\n", double(sqlite3_memory_highwater(0)) / 1048576.0);
    Step cleanup("remove the staging folder");
    staged = BackupError::invalidArchive;
    cleanup.report();
    std::printf("restore: %lld ms, CPU %.0f ms, peak %ld MiB\n", timer.elapsed(), cpuMs() - cpu, peakRssMiB());
    return 0;
}

// The same entries packed without our document step: data.json as written
// by the backup, the images from the data folder.
int pack(const QString& root, const QString& archive, bool withTool)
{
    LibzipEngine zip;
    BackupError failure{};
    auto reader = zip.open(archive, {}, &failure);
    if (!reader)
        qFatal("pack: cannot read %s", qPrintable(archive));
    QTemporaryDir scratch(root + "/pack-XXXXXX");
    QFile json(scratch.filePath("data.json"));
    if (!json.open(QIODevice::WriteOnly) || json.write(reader->read("data.json", 1ll << 30).value()) < 0)
        qFatal("pack: cannot write data.json");
    json.close();
    reader.reset();
    QDir().mkpath(scratch.filePath("Images"));
    QList<ZipEngine::PackItem> items = {{"data.json", scratch.filePath("data.json"), {}, true}, {"Images/", {}, {}, true}};
    for (const QFileInfo& image : QDir(root + "/Data").entryInfoList({"*.jpg"}, QDir::Files)) {
        items.append({"Images/" + image.fileName(), image.filePath(), {}, false});
        QFile::link(image.filePath(), scratch.filePath("Images/" + image.fileName()));
    }
    QElapsedTimer timer;
    timer.start();
    const double cpu = cpuMs();
    Step bare("bare libzip pack");
    if (zip.pack(items, scratch.filePath("bare.zip")))
        qFatal("pack failed");
    bare.report();
    std::printf("bare libzip pack: %lld ms, CPU %.0f ms, peak %ld MiB\n", timer.elapsed(), cpuMs() - cpu,
                peakRssMiB());

    // A second reference: the library's own files as they lie in the data
    // folder (texts deflated, images stored), no data.json.
    QList<ZipEngine::PackItem> files;
    for (const QFileInfo& file : QDir(root + "/Data").entryInfoList(QDir::Files, QDir::Name))
        files.append({"Data/" + file.fileName(), file.filePath(), {}, file.suffix() != u"jpg"});
    timer.restart();
    const double folderCpu = cpuMs();
    Step folder("bare libzip pack of the data folder");
    if (zip.pack(files, scratch.filePath("folder.zip")))
        qFatal("pack of the data folder failed");
    folder.report();
    std::printf("bare libzip pack of the data folder: %lld ms, CPU %.0f ms, %lld files\n", timer.elapsed(),
                cpuMs() - folderCpu, qint64(files.size()));

    if (!withTool)
        return 0;
    timer.restart();
    QProcess tool;
    tool.setWorkingDirectory(scratch.path());
    tool.start("/usr/bin/zip", {"-r", "-X", "-q", scratch.filePath("tool.zip"), "data.json", "Images"});
    if (!tool.waitForFinished(-1) || tool.exitCode() != 0)
        std::printf("zip tool: not available\n");
    else
        std::printf("zip tool (-r -X -q, default compression): %lld ms, peak %ld MiB\n", timer.elapsed(),
                    childPeakRssMiB());
    return 0;
}

int all(int prompts, int screenshots)
{
    QTemporaryDir dir;
    const QString self = QCoreApplication::applicationFilePath();
    auto run = [&](const QStringList& args) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(self, args);
        p.waitForFinished(-1);
        return p.exitCode() == 0;
    };
    if (!run({"make", dir.path(), QString::number(prompts), QString::number(screenshots)}))
        return 1;
    QProcess b;
    b.start(self, {"backup", dir.path()});
    b.waitForFinished(-1);
    const QString out = QString::fromUtf8(b.readAllStandardOutput());
    std::fputs(qPrintable(out), stdout);
    const QString archive = out.section(QStringLiteral("\n  /"), 1, 1).section(u'\n', 0, 0).prepend(u'/').trimmed();
    if (!run({"restore", dir.path(), archive}) || !run({"pack", dir.path(), archive}))
        return 1;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString mode = args.value(0, "all");
    if (mode == "make" && args.size() >= 2)
        return make(args[1], args.value(2, "10000").toInt(), args.value(3, "2000").toInt());
    if (mode == "backup" && args.size() >= 2)
        return backup(args[1], args.value(2) == "--whole");
    if (mode == "restore" && args.size() >= 3)
        return restore(args[1], args[2]);
    if (mode == "pack" && args.size() >= 3)
        return pack(args[1], args[2], args.value(3) != "--no-tool");
    if (mode == "all")
        return all(args.value(1, "10000").toInt(), args.value(2, "2000").toInt());
    std::fprintf(stderr, "usage: bench_backup all [prompts] [screenshots]\n");
    return 2;
}
