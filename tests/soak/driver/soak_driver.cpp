// Drives the library's services from outside the application for the
// reliability scripts in tests/soak: the editor's save, the viewer's
// annotated image save, backup creation and restore on a given library, and
// hostile input to the session service. Prints one line per step; never part
// of the test run.
//
// Usage: soak_driver editor ROOT | annotate ROOT | backup ROOT | restore ROOT ARCHIVE
//        soak_driver seed ROOT COUNT LABEL DROP   (fills a library for the restore soak)
//        soak_driver dbus-input [no-burst]   (the application must hold the bus name)
//        soak_driver hotkey-editor     (on X11: one capture per line of stdin)
//        soak_driver lexicons          (builds the lexicons into the cache folder)
#include "core/backup/BackupManager.h"
#include "core/editor/PromptEditorSave.h"
#include "core/l10n/L10n.h"
#include "core/language/NLPService.h"
#include "core/settings/UserDefaults.h"
#include "core/store/AppModelContainer.h"
#include "core/store/FileStorageManager.h"
#include "core/tags/SmartTagEngine.h"
#include "core/viewer/AnnotatedImageWriter.h"
#include "platform/archive/LibzipEngine.h"
#include "platform/lexical/LexicalSentenceEmbedder.h"
#include "platform/lexical/LexicalSources.h"
#include "x11/support/FakeX11Client.h"
#include "x11/support/X11TestKeyboard.h"

#include <QBuffer>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

using namespace kestrum;

namespace {

// Fixed to English, so the printed line does not change with the locale of the machine.
QString failureText(const QString& key)
{
    return L10n::text(key, AppLanguage::en);
}

// Opens the parts of one library folder and owns them. Savers and backup managers get references
// or raw pointers into it, so it has to outlive them; the functions below declare it first for
// that reason.
struct Library {
    explicit Library(const QString& root)
        : root(root)
    {
        QString error;
        container = AppModelContainer::open(root + "/store.sqlite", &error);
        // Only a store that does not open ends with status 3. Code that has a Library can
        // therefore rely on container being set.
        if (!container) {
            std::printf("store refused: %s\n", qPrintable(error));
            std::exit(3);
        }
        files = std::make_unique<FileStorageManager>(root + "/Data");
        // Backup and restore work on this settings file in the library's folder.
        defaults = std::make_unique<UserDefaults>(root + "/driver-defaults.conf");
    }
    QList<PromptItem> prompts()
    {
        // A failed fetch becomes an empty list, which callers treat like a library without
        // prompts.
        auto all = container->mainContext().fetchAllPrompts();
        return all.value_or(QList<PromptItem>());
    }
    QString root;
    std::unique_ptr<AppModelContainer> container;
    std::unique_ptr<FileStorageManager> files;
    std::unique_ptr<UserDefaults> defaults;
};

// Makes a tag with only an English label. The id is new on each call, so the same name asked for
// twice gives two entities.
TagEntity plainTag(const QString& name)
{
    return TagEntity(QUuid::createUuid(), name, {{QStringLiteral("en"), name}}, QDateTime::currentDateTimeUtc(), {});
}

// Saves a long edit of the first text prompt, as the editor sheet does.
int editor(const QString& root)
{
    Library lib(root);
    for (const PromptItem& p : lib.prompts()) {
        if (!p.textFilePath)
            continue;
        // The title comes from the library's own generator. The other services answer with fixed
        // values, so the save runs without any categorising or language detection.
        PromptEditorSave::Services services;
        services.generateTitle = [](const QString& text) { return NLPService::generateTitle(text); };
        services.keywordCategory = [](const QString&) { return std::optional<QString>(); };
        services.semanticCategory = [](const QString&) { return std::optional<QString>(); };
        services.detectLanguage = [](const QString&) { return QStringLiteral("en"); };
        services.rankCandidates = [](const QString&, const QString&) { return QStringList{QStringLiteral("edited")}; };
        services.createTagEntity = plainTag;
        PromptEditorSave saver(lib.container->mainContext(), *lib.files, services);
        PromptSaveRequest request;
        request.promptId = p.id;
        request.isEditing = true;
        // 38 characters times 4000 make 152,000, far more than could slip into the last free space
        // of a nearly full disk.
        request.draft = QStringLiteral("An edited prompt that no longer fits. ").repeated(4000);
        // The text as stored goes along with the draft, so the saver has both sides of the edit.
        request.openedText = lib.files->loadText(*p.textFilePath);
        request.selectedCategoryIDs = {p.category};
        const PromptSaveResult result = saver.save(request);
        // A refused save still returns 0: the printed line carries the outcome, and the status
        // says only that there was a prompt to try it on. The other one-step commands do the same.
        std::printf("%s\n", result.saved ? "saved" : qPrintable(failureText(QStringLiteral("conversionFailed"))));
        return 0;
    }
    std::printf("no text prompt\n");
    return 2;
}

// Draws on the first screenshot and writes it back, as the viewer's save does.
int annotate(const QString& root)
{
    Library lib(root);
    for (const PromptItem& p : lib.prompts()) {
        if (!p.imageFilePath)
            continue;
        QImage image(1600, 1200, QImage::Format_RGB32);
        // Noise, so the JPEG is large enough not to fit on a full disk.
        for (int y = 0; y < image.height(); ++y) {
            // Format_RGB32 stores four bytes per pixel, so a scan line can be written as QRgb
            // values. The largest sum below is about 138 million, which fits an int, and the
            // remainders keep each channel under 256.
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = qRgb((x * 7919 + y * 104729) % 251, (x * y) % 253, (x ^ y) % 255);
        }
        // The painter is a temporary and ends with this statement. It must be finished before the
        // image is handed on for writing.
        QPainter(&image).fillRect(QRect(20, 20, 200, 80), Qt::red);
        const auto outcome = AnnotatedImageWriter::replacePromptImage(*lib.files, *p.imageFilePath, image);
        std::printf("%s\n", outcome == AnnotatedImageWriter::Outcome::written
                                ? "saved"
                                : qPrintable(failureText(QStringLiteral("photoSaveFailed"))));
        return 0;
    }
    std::printf("no screenshot\n");
    return 2;
}

// The values are matched by position, and most are raw pointers into lib, which must stay alive as
// long as the manager made from them.
BackupManager::Services backupServices(Library& lib)
{
    return {lib.container.get(), lib.files.get(), std::make_shared<const LibzipEngine>(), lib.defaults.get(), plainTag,
            lib.root + QStringLiteral("/Backups")};
}

// Runs one backup action and waits for its end: a failure alert, a restore,
// or the busy flag falling.
int runBackup(Library& lib, const std::function<bool(BackupManager&)>& start)
{
    BackupManager manager(backupServices(lib));
    manager.refresh();
    // Only the failed signal replaces this text, so a restore that succeeds prints "saved" as
    // well.
    QString result = QStringLiteral("saved");
    // The loop is also the context of both connections. It is declared after the manager and the
    // result, so it goes first and takes the connections with it before the variables they capture
    // disappear.
    QEventLoop loop;
    // Only records the failure; the wait ends when the busy flag falls. The title goes to standard
    // output in English, the details to standard error.
    QObject::connect(&manager, &BackupManager::failed, &loop,
                     [&](const QString& title, const QString& messageKey, const QString& detail) {
                         result = failureText(title);
                         std::fprintf(stderr, "%s: %s %s\n", qPrintable(title), qPrintable(messageKey), qPrintable(detail));
                     });
    // Connected before the start, so signals sent while the action is being started are not
    // missed.
    QObject::connect(&manager, &BackupManager::busyChanged, &loop, [&](bool busy) {
        if (!busy)
            loop.quit();
    });
    if (!start(manager)) {
        std::printf("not started\n");
        return 2;
    }
    // An action may already be over when start returns. A quit() before exec() has no effect, so
    // entering the loop then would wait for a signal that has already passed.
    if (manager.isBusy())
        loop.exec();
    std::printf("%s\n", qPrintable(result));
    return 0;
}

int backup(const QString& root)
{
    Library lib(root);
    // createBackup reports whether it started, which is what runBackup expects from its callback.
    return runBackup(lib, [](BackupManager& m) { return m.createBackup(); });
}

int restore(const QString& root, const QString& archive)
{
    Library lib(root);
    return runBackup(lib, [&](BackupManager& m) {
        // The archive has to be among the backups the manager lists after the refresh in
        // runBackup; a file elsewhere is not restored.
        for (const BackupInfo& info : m.backups()) {
            // Canonical paths let a relative path or one through a symbolic link match the listed
            // file.
            if (QFileInfo(info.path).canonicalFilePath() == QFileInfo(archive).canonicalFilePath())
                return m.restoreBackup(info);
        }
        // No match makes runBackup print "not started" and return 2.
        return false;
    });
}

// Fills the library for the restore soak: COUNT prompts labelled LABEL
// (every third with two earlier versions, every fifth a screenshot), after
// deleting the DROP oldest prompts and rewriting the text of every seventh
// one that stays.
int seed(const QString& root, int count, const QString& label, int drop)
{
    Library lib(root);
    QList<PromptItem> existing = lib.prompts();
    QList<QUuid> dropped;
    // Takes the first entries in the order the store returns them. A DROP beyond the library's
    // size deletes everything, and the rewriting loop below then has nothing to do.
    for (int i = 0; i < drop && i < existing.size(); ++i)
        dropped << existing[i].id;
    // The rows go first and the files after them. If the rows cannot be deleted, the prompts that
    // stay still have their files.
    if (!lib.container->mainContext().deletePrompts(dropped)) {
        std::printf("delete failed\n");
        return 1;
    }
    for (const QUuid& id : std::as_const(dropped))
        lib.files->deleteFiles(id);
    // With DROP 3 this rewrites the entries at 3, 10, 17 and so on. Only the text file changes;
    // the row in the store is left alone.
    for (int i = drop; i < existing.size(); i += 7)
        lib.files->saveText(QStringLiteral("%1 rewrote this text %2").arg(label).arg(i), existing[i].id);
    // All inserts share one transaction, and the first refused one ends the loop with false. The
    // files written along the way are not part of the database transaction.
    const bool ok = lib.container->mainContext().transaction([&] {
        for (int i = 0; i < count; ++i) {
            const QUuid id = QUuid::createUuid();
            // The label and number are filled in before the repeat, so whole sentences recur: i =
            // 8 gives nine copies and i = 9 one again. This spreads the file sizes in a pattern
            // that is the same on each run.
            const QString text = QStringLiteral("%1 prompt %2: ").arg(label).arg(i).repeated(1 + i % 9);
            const std::optional<QString> textPath = lib.files->saveText(text, id);
            std::optional<QString> imagePath;
            PromptCaptureType type = PromptCaptureType::text;
            if (i % 5 == 0) {
                QImage image(64, 48, QImage::Format_RGB32);
                // The hue steps by 37 degrees and wraps at 360: i = 10 gives 370, which becomes
                // 10.
                image.fill(QColor::fromHsv((i * 37) % 360, 180, 200));
                QPainter(&image).drawText(4, 24, QString::number(i));
                imagePath = lib.files->saveImage(image, id);
                type = PromptCaptureType::textWithScreenshot;
            }
            QList<PromptVersion> versions;
            if (i % 3 == 0) {
                // Versions count from 1. One whose file cannot be written is left out, and the
                // prompt's current version below is one more than the number kept: 3 with both, 1
                // with none.
                for (qint64 v = 1; v <= 2; ++v) {
                    const std::optional<QString> path = lib.files->saveVersionText(text + QString::number(v), id, v);
                    if (path)
                        versions << PromptVersion(QUuid::createUuid(), v, *path, QDateTime::currentDateTimeUtc(), 10);
                }
            }
            // The label marks which run a prompt came from; the second tag cycles through tag0 to
            // tag12. Names and entities are kept in the same order, and each prompt gets entities
            // of its own.
            const QStringList tagNames{label, QStringLiteral("tag%1").arg(i % 13)};
            QList<TagEntity> tags;
            for (const QString& name : tagNames)
                tags << plainTag(name);
            // The remainders vary the fields with different periods, so neighbouring prompts
            // differ. The dates are one second apart from a fixed start, so their order follows i
            // and not the clock.
            const PromptItem prompt(id, QStringLiteral("%1 %2").arg(label).arg(i), QStringLiteral("code"),
                                    QStringLiteral("Soak"), std::nullopt, type, tagNames, tags, i % 11, i % 6,
                                    i % 4 == 0, false, QDateTime::fromSecsSinceEpoch(1700000000 + i, Qt::UTC),
                                    textPath, imagePath, std::nullopt, std::nullopt, versions,
                                    versions.size() + 1);
            if (!lib.container->mainContext().insertPrompt(prompt))
                return false;
        }
        return true;
    });
    std::printf("%s\n", ok ? "seeded" : "seed failed");
    return ok ? 0 : 1;
}

// --- hostile input to the session service ---

QDBusMessage serviceCall(const QString& method, const QVariant& argument)
{
    // The type on the bus follows the variant: a QString travels as a string, a QByteArray as an
    // array of bytes.
    QDBusMessage m = QDBusMessage::createMethodCall(QStringLiteral("org.kestrum.Kestrum"),
                                                    QStringLiteral("/org/kestrum/Kestrum"),
                                                    QStringLiteral("org.kestrum.Kestrum"), method);
    m << argument;
    return m;
}

// Waits for the reply, ten minutes by default. An error, a timeout included, comes back as
// "error:" and its name, so the case tables can list it like an ordinary outcome. A reply without
// arguments gives an empty string, which matches none of the expected outcomes.
QString callNow(const QString& method, const QVariant& argument, int timeoutMs = 600000)
{
    const QDBusMessage reply = QDBusConnection::sessionBus().call(serviceCall(method, argument), QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return QStringLiteral("error:") + reply.errorName();
    return reply.arguments().value(0).toString();
}

QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(40, 90, 160));
    QByteArray bytes;
    // Encodes in memory; the buffer has to be open for writing before save is called.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The CRC-32 that PNG chunks carry, worked out bit by bit: start with all ones, use the reflected
// polynomial and invert at the end. Speed does not matter for the 17 bytes it is used on.
quint32 crc32(const char* data, qsizetype size)
{
    quint32 crc = 0xffffffffu;
    for (qsizetype i = 0; i < size; ++i) {
        crc ^= quint8(data[i]);
        // Subtracting the low bit from zero gives a mask of all ones or all zeros, so the
        // polynomial is mixed in only when the bit shifted out was 1.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG header claiming width x height with a tiny all-zero body: a
// decompression bomb if the decoder believed it.
QByteArray pngBomb(quint32 width, quint32 height)
{
    // Starts from a real 8 x 8 image, so all but the patched header fields is well formed.
    QByteArray bytes = png(8, 8);
    // IHDR data starts at byte 16: width, height big-endian; the CRC follows at 29.
    auto put = [&](int at, quint32 v) {
        // The highest byte goes first: 100000 is 0x000186a0 and is written as 00 01 86 a0.
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char((v >> (24 - 8 * i)) & 0xff);
    };
    // Both sizes must be in place before the CRC is taken, since it is computed over the changed
    // bytes: four of type from byte 12 and the 13 of data after them.
    put(16, width);
    put(20, height);
    // The chunk's CRC covers its type and data, so the header reads as valid.
    put(29, crc32(bytes.constData() + 12, 17));
    return bytes;
}

// Sends each text and image case by itself and counts the answers that are not among the right
// ones, then sends the burst if wanted. The exit status rests on that count alone; the figures of
// the burst are only printed.
int dbusInput(bool withBurst)
{
    if (!QDBusConnection::sessionBus().isConnected()) {
        std::printf("no session bus\n");
        return 2;
    }
    // Text cases: name, text, the outcomes that are right.
    const QString tenMb = QStringLiteral("x").repeated(10 * 1024 * 1024);
    // fromUtf8 below turns the bytes it cannot decode into replacement characters, so a proper
    // string crosses the bus and is expected to be saved.
    const QByteArray invalid("valid start \xff\xfe\xc3\x28 broken \xed\xa0\x80 surrogate \xf8\x88\x80\x80\x80 end");
    QString loneSurrogate = QStringLiteral("lone surrogate ");
    // Half of a surrogate pair has no valid UTF-8 form, which bus strings require. Either a
    // replacement or an argument error is right.
    loneSurrogate.append(QChar(0xd800));
    struct TextCase {
        const char* name;
        QString text;
        QStringList right;
    };
    const QList<TextCase> texts = {
        {"empty", QString(), {"noSelection"}},
        {"blank", QStringLiteral(" \n\t \r\n"), {"noSelection"}},
        {"10 MB", tenMb, {"tooLong"}},
        {"invalid UTF-8 (decoded with replacements)", QString::fromUtf8(invalid), {"saved"}},
        {"lone surrogate", loneSurrogate, {"saved", "error:org.freedesktop.DBus.Error.InvalidArgs"}},
        {"control characters", QStringLiteral("ctl \x01\x02\x1b[31mred\x1b[0m \x07 bell \x7f end"), {"saved"}},
        {"NUL inside", QStringLiteral("before") + QChar(0) + QStringLiteral("after nul"), {"saved"}},
        {"RTL marks", QStringLiteral("\u202Eevil.txt\u202C \u200F\u0645\u0631\u062D\u0628\u0627\u200E mixed"), {"saved"}},
        {"HTML-looking", QStringLiteral("<b>bold</b><img src=\"file:///etc/passwd\"><script>alert(1)</script>"), {"saved"}},
        {"format placeholders", QStringLiteral("%1 %2 {name} {count} %s %n"), {"saved"}},
    };
    int wrong = 0;
    for (const TextCase& c : texts) {
        const QString outcome = callNow(QStringLiteral("SaveText"), c.text);
        const bool ok = c.right.contains(outcome);
        wrong += ok ? 0 : 1;
        std::printf("text %-45s -> %s%s\n", c.name, qPrintable(outcome), ok ? "" : "  WRONG");
    }

    // Image cases.
    QByteArray garbage(4096, '\0');
    // A fixed pattern (7, 138, 13, ...) instead of random bytes, so each run sends the same input.
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 131 + 7) % 256);
    const QByteArray whole = png(640, 480);
    QByteArray gifBomb("GIF89a");
    // The length is given because the literal contains zero bytes, where a plain append would
    // stop.
    gifBomb.append("\xff\xff\xff\xff\x00\x00\x00", 7);
    gifBomb.append(QByteArray(64, '\0'));
    struct ImageCase {
        const char* name;
        QByteArray bytes;
        QStringList right;
    };
    // A PNG cut in half may count as saved, because its header is whole and a decoder can keep the
    // rows it has read. The good PNG comes last and shows that saving still works after the broken
    // input.
    const QList<ImageCase> images = {
        {"empty", QByteArray(), {"noSelection", "failed"}},
        {"garbage", garbage, {"failed", "noSelection"}},
        {"PNG magic then garbage", QByteArray("\x89PNG\r\n\x1a\n", 8) + garbage, {"failed", "noSelection"}},
        {"truncated PNG (half)", whole.left(whole.size() / 2), {"failed", "noSelection", "saved"}},
        {"truncated PNG (header only)", whole.left(40), {"failed", "noSelection"}},
        {"SVG", QByteArray("<svg xmlns='http://www.w3.org/2000/svg'><image href='file:///etc/hostname'/></svg>"),
         {"failed", "noSelection"}},
        {"PNG bomb 100000 x 100000", pngBomb(100000, 100000), {"tooLarge"}},
        {"PNG bomb 2^31-1 square", pngBomb(0x7fffffff, 0x7fffffff), {"tooLarge", "failed"}},
        {"GIF bomb 65535 x 65535", gifBomb, {"tooLarge", "failed"}},
        {"33 MB of bytes", QByteArray(33 * 1024 * 1024, 'P'), {"tooLarge"}},
        {"good PNG", whole, {"saved"}},
    };
    for (const ImageCase& c : images) {
        const QString outcome = callNow(QStringLiteral("SaveImage"), c.bytes);
        const bool ok = c.right.contains(outcome);
        wrong += ok ? 0 : 1;
        std::printf("image %-44s -> %s%s\n", c.name, qPrintable(outcome), ok ? "" : "  WRONG");
    }

    if (!withBurst) {
        std::printf("wrong=%d\n", wrong);
        return wrong == 0 ? 0 : 1;
    }
    // The burst: 2,000 calls at once, 1,500 distinct texts (every fourth
    // call repeats an earlier one).
    const int calls = 2000;
    // Counts the answers by their text, errors included.
    QHash<QString, int> outcomes;
    int answered = 0;
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < calls; ++i) {
        // Calls 3, 7, 11 and so on take the number of the call three before: 3 sends the text of
        // 0, and 7 that of 4.
        const int n = i % 4 == 3 ? i - 3 : i;
        const QString text = QStringLiteral("burst %1 of the input campaign, text number %2").arg(n).arg(n * 7919 % 1000);
        // Sent without waiting, so the calls pile up at the service. The timeout is half an hour
        // because the last ones wait behind all the others. Replies are delivered only once the
        // loop runs, so connecting after the call loses none.
        auto* watcher = new QDBusPendingCallWatcher(
            QDBusConnection::sessionBus().asyncCall(serviceCall(QStringLiteral("SaveText"), text), 1800000), &loop);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &loop, [&](QDBusPendingCallWatcher* w) {
            QDBusPendingReply<QString> reply = *w;
            outcomes[reply.isError() ? QStringLiteral("error:") + reply.error().name() : reply.value()] += 1;
            if (++answered == calls)
                loop.quit();
            // The watcher is still emitting its signal here, so it may be deleted only later.
            w->deleteLater();
        });
    }
    // While the burst is served, the interface still answers a short call.
    qint64 pingMs = -1;
    // Sent one second into the loop. The empty text is answered with "noSelection" and stores
    // nothing, and the reply is left out of the burst's counts. If the burst ends first, pingMs
    // stays -1.
    QTimer::singleShot(1000, &loop, [&] {
        QElapsedTimer ping;
        ping.start();
        auto* watcher = new QDBusPendingCallWatcher(
            QDBusConnection::sessionBus().asyncCall(serviceCall(QStringLiteral("SaveText"), QString()), 1800000), &loop);
        // The timer is captured by value because the local one is gone when the reply arrives.
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &loop, [&, ping](QDBusPendingCallWatcher* w) {
            pingMs = ping.elapsed();
            w->deleteLater();
        });
    });
    loop.exec();
    QStringList parts;
    for (auto it = outcomes.cbegin(); it != outcomes.cend(); ++it)
        parts << QStringLiteral("%1=%2").arg(it.key()).arg(it.value());
    // A QHash has no fixed order; sorting keeps the lines of different runs comparable.
    parts.sort();
    std::printf("burst calls=%d answered=%d seconds=%.1f ping_during_burst_ms=%lld %s\n", calls, answered,
                clock.elapsed() / 1000.0, pingMs, qPrintable(parts.join(' ')));
    std::printf("wrong=%d\n", wrong);
    return wrong == 0 ? 0 : 1;
}

// An editor window of another program in front that owns the selection;
// each line of stdin becomes its selection and the copy-prompt hot key
// (Alt+C) is pressed with XTest. Prints "sent N" after each press.
int hotkeyEditor()
{
    test::FakeX11Client editor;
    test::X11TestKeyboard keyboard;
    editor.setWindowClass("example-editor", "Example-editor");
    // The window names this driver as its owning process.
    editor.setClaimedPid(quint32(getpid()));
    int sent = 0;
    for (std::string line; std::getline(std::cin, line);) {
        const QByteArray text = QByteArray::fromStdString(line);
        // The text is in place, both as the answer to a copy and as the primary selection, before
        // the window takes the focus and the key is pressed. The application may ask for it as
        // soon as the hot key arrives.
        editor.setCopyResponse(text);
        editor.ownPrimary(text);
        editor.makeActive();
        editor.focus();
        keyboard.tap(XK_c, {XK_Alt_L});
        // Says that the key was pressed, not that a capture was made.
        std::printf("sent %d\n", ++sent);
        // Output to a pipe is held back in a buffer, and a script waiting for this line would not
        // see it without the flush.
        std::fflush(stdout);
    }
    // Takes the focus off the test window before that window goes away.
    keyboard.focusPointerRoot();
    return 0;
}

// The campaign's homes share one lexicon folder: built here once, so that no
// run spends its time budget (or its kills) on the build.
int lexicons()
{
    lexical::LexicalSentenceEmbedder embedder;
    int built = 0;
    for (const QString& language : lexical::LexicalSourceLocator::knownLanguages()) {
        // Languages the embedder does not have are skipped and do not count as failures; the
        // command succeeds once at least one lexicon is ready.
        if (embedder.hasLanguage(language) && embedder.prepare(language))
            ++built;
    }
    std::printf("lexicons=%d in %s\n", built, qPrintable(embedder.cacheDirectory()));
    return built > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Drawing text into images needs the GUI application, and the waiting commands need its event
    // loop. It also removes Qt's own options, such as -platform, so the commands below see only
    // their own words.
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // Without arguments this is an empty string, which matches no command and leads to the usage
    // text.
    const QString command = args.value(0);
    if (command == QLatin1String("editor") && args.size() == 2)
        return editor(args[1]);
    if (command == QLatin1String("annotate") && args.size() == 2)
        return annotate(args[1]);
    if (command == QLatin1String("backup") && args.size() == 2)
        return backup(args[1]);
    if (command == QLatin1String("restore") && args.size() == 3)
        return restore(args[1], args[2]);
    // Any second word other than "no-burst" still runs the burst.
    if (command == QLatin1String("dbus-input") && args.size() <= 2)
        return dbusInput(args.value(1) != QLatin1String("no-burst"));
    if (command == QLatin1String("hotkey-editor") && args.size() == 1)
        return hotkeyEditor();
    if (command == QLatin1String("lexicons") && args.size() == 1)
        return lexicons();
    // toInt gives 0 for a word that is not a number, so such a COUNT adds nothing.
    if (command == QLatin1String("seed") && args.size() == 5)
        return seed(args[1], args[2].toInt(), args[3], args[4].toInt());
    // A known command with the wrong number of arguments ends here too. The text goes to standard
    // error, which leaves standard output to the results.
    std::fprintf(stderr, "usage: soak_driver editor|annotate|backup ROOT | restore ROOT ARCHIVE | dbus-input | hotkey-editor"
                         " | lexicons | seed ROOT COUNT LABEL DROP\n");
    return 2;
}
