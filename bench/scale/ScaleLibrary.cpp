/*
 * Fills a store with made-up prompts whose text, tags, category, source and favourite mark follow
 * from the prompt's number, while ids and times differ from run to run. write() makes the folders,
 * opens the store and, inside one transaction, writes each prompt's files and inserts its record.
 * The small functions beside it give the names and counts that write() also uses, so that the
 * steps and later checks can work out what the library holds without reading it. A rule changed in
 * one place therefore changes what the others expect.
 */
#include "ScaleLibrary.h"

#include "core/store/AppModelContainer.h"
#include "core/store/PromptFileNames.h"
#include "core/store/PromptItem.h"
#include "core/store/TagEntity.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <memory>
#include <optional>

namespace kestrum::bench {
namespace {

const QStringList& words()
{
    // Words are picked by index modulo the size of this list, so adding, removing or moving one
    // changes the generated texts.
    static const QStringList w = {
        "garden", "summer", "river", "window", "letter", "market", "engine", "planet", "forest", "kitchen",
        "history", "coffee", "bridge", "island", "pocket", "silver", "winter", "camera", "doctor", "school",
        "mountain", "village", "student", "picture", "station", "weather", "teacher", "problem", "country", "question",
        "language", "program", "function", "variable", "database", "network", "service", "channel", "surface", "pattern",
        "journey", "holiday", "recipe", "chicken", "butter", "orange", "tomato", "pepper", "cheese", "bread",
        "budget", "invoice", "meeting", "project", "report", "customer", "product", "design", "colour", "shadow",
    };
    return w;
}

// Tag names: the first half get all six interface languages, the rest only
// English (a library captured while a translation pair was missing).
const QStringList& tagNames()
{
    // The order counts: a tag's index decides which prompts carry it and whether it is translated.
    static const QStringList t = {
        "travel", "cooking", "python", "rust", "email", "budget", "poetry", "design", "music", "health",
        "history", "science", "garden", "photo", "marketing", "school", "finance", "sport", "movie", "coffee",
        "shell", "linux", "database", "network", "writing", "letter", "recipe", "summer", "winter", "city",
        "river", "forest", "animal", "planet", "engine", "market", "report", "meeting", "invoice", "product",
    };
    return t;
}

const QStringList& categories()
{
    // The solo category must stay out of this list, or other prompts would share it with prompt 1.
    static const QStringList c = {"general", "code", "writing", "travel", "food", "design", "business", "education"};
    return c;
}

struct Source {
    const char* name;
    const char* bundle;
};
constexpr Source kSources[] = {{"Terminal", "org.gnome.Terminal"}, {"Firefox", "firefox"},
                               {"Text Editor", "org.gnome.TextEditor"}, {"Thunderbird", "thunderbird"},
                               {"Files", "org.gnome.Nautilus"}};

// Tag 6, "poetry", lies in the first half of the 40 names and gets "poetry-ru", "Poetry" for
// German and so on; tag 20, "shell", gets English alone.
TagEntity::Translations translationsOf(int tag, const QString& name)
{
    if (tag >= tagNames().size() / 2)
        return {{"en", name}};
    QString upper = name;
    upper[0] = upper[0].toUpper();
    return {{"en", name}, {"ru", name + QStringLiteral("-ru")}, {"de", upper}, {"fr", name + QStringLiteral("-fr")},
            {"es", name + QStringLiteral("-es")}, {"it", name + QStringLiteral("-it")}};
}

// False when the file cannot be opened, the write is short or the permissions, reading and writing
// for the owner only, cannot be set.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool ok = file.write(bytes) == bytes.size();
    file.close();
    return ok && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QByteArray smallJpeg()
{
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(QColor(240, 240, 235));
    QPainter painter(&image);
    painter.setPen(Qt::black);
    // Line ends vary like those of a paragraph: at y = 20 the line ends at x = 280, at y = 92 at
    // 300 - 2 = 298.
    for (int y = 20; y < 200; y += 24)
        painter.drawLine(20, y, 300 - (y % 90), y);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 80);
    return bytes;
}

} // namespace

QString ScaleLibrary::textOf(int i)
{
    // A small linear congruential sequence per prompt: the same text for the
    // same number on every run.
    quint32 state = static_cast<quint32>(i) * 2654435761u + 12345u;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        // The low bits of such a sequence repeat quickly, the lowest merely alternating between 0
        // and 1, so the low eight are dropped.
        return state >> 8;
    };
    const QStringList& w = words();
    QString text = QStringLiteral("Note %1: ").arg(i);
    // From 30 to 79 words.
    const int length = 30 + static_cast<int>(next() % 50);
    for (int n = 0; n < length; ++n) {
        text += w[static_cast<int>(next() % w.size())];
        text += (n % 12 == 11) ? QStringLiteral(". ") : QStringLiteral(" ");
    }
    return text.trimmed() + QLatin1Char('.');
}

QStringList ScaleLibrary::searchWords()
{
    // Both are in words(), so the generated texts can match them.
    return {QStringLiteral("garden"), QStringLiteral("kitchen")};
}

QString ScaleLibrary::soloCategory()
{
    return QStringLiteral("solo");
}

QString ScaleLibrary::bulkSource()
{
    return QStringLiteral("Importer");
}

int ScaleLibrary::bulkCount(int count)
{
    // A tenth of the library, at most 1,000: 5,000 prompts give 500, and 20,000 give 1,000.
    return std::min(1000, count / 10);
}

QString ScaleLibrary::tagToRename()
{
    return QStringLiteral("poetry");
}

bool ScaleLibrary::isBulk(int i, int count)
{
    // Takes the numbers ending in 3 until bulkCount() is reached: with 50 prompts these are 3, 13,
    // 23, 33 and 43, with 20,000 they run from 3 to 9,993.
    return i % 10 == 3 && i / 10 < bulkCount(count);
}

QString ScaleLibrary::categoryRenamedTo()
{
    return QStringLiteral("renamed");
}

QString ScaleLibrary::tagRenamedTo()
{
    return QStringLiteral("verse");
}

bool ScaleLibrary::isFavourite(int i)
{
    return i % 13 == 0;
}

// The favourites left once the bulk source is deleted. Of 100 prompts, 0, 13, 26, 39, 52, 65, 78
// and 91 are favourites; 13 is also bulk, so the result is 7.
int ScaleLibrary::favouritesOutsideBulk(int count)
{
    int n = 0;
    for (int i = 0; i < count; ++i)
        n += isFavourite(i) && !isBulk(i, count) ? 1 : 0;
    return n;
}

bool ScaleLibrary::write(const QString& root, const Options& options, QString* error)
{
    const QString dataFolder = root + QStringLiteral("/Data");
    if (!QDir().mkpath(dataFolder)) {
        *error = QStringLiteral("cannot make %1").arg(dataFolder);
        return false;
    }
    // Both folders are limited to their owner before the store and the prompt files are created in
    // them.
    QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile::setPermissions(dataFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    std::unique_ptr<AppModelContainer> container = AppModelContainer::open(root + QStringLiteral("/store.sqlite"), error);
    if (!container)
        return false;
    ModelContext& context = container->mainContext();
    const QByteArray jpeg = options.screenshotEvery > 0 ? smallJpeg() : QByteArray();
    // Taken once, so that ages depend on the number alone: prompt i is (count - i) × 300 seconds
    // old, which makes the last one five minutes old.
    const QDateTime newest = QDateTime::currentDateTimeUtc();
    const QStringList& tags = tagNames();
    const bool ok = context.transaction([&] {
        for (int i = 0; i < options.count; ++i) {
            const QUuid id = QUuid::createUuid();
            const QString text = textOf(i);
            const QString textPath = dataFolder + QLatin1Char('/') + PromptFileNames::text(id);
            // The files are written before the record is inserted, so a record does not go in with
            // a path whose file could not be written.
            if (!writeFile(textPath, text.toUtf8())) {
                *error = QStringLiteral("cannot write %1").arg(textPath);
                return false;
            }
            // Zero switches screenshots off, and testing it first also keeps the remainder from
            // dividing by zero.
            const bool screenshot = options.screenshotEvery > 0 && i % options.screenshotEvery == 0;
            std::optional<QString> imagePath;
            if (screenshot) {
                imagePath = dataFolder + QLatin1Char('/') + PromptFileNames::image(id);
                if (!writeFile(*imagePath, jpeg)) {
                    *error = QStringLiteral("cannot write %1").arg(*imagePath);
                    return false;
                }
            }
            // Older prompts first, one every few minutes back from now.
            const QDateTime created = newest.addSecs(-static_cast<qint64>(options.count - i) * 300);
            QStringList names;
            QList<TagEntity> records;
            for (int t = 0; t < 5; ++t) {
                // Five different tags, since the offsets 0 to 12 stay below the 40 names: prompt 1
                // gets tags 7, 10, 13, 16 and 19.
                const int tag = (i * 7 + t * 3) % tags.size();
                names.append(tags[tag]);
                records.append(TagEntity(QUuid::createUuid(), tags[tag], translationsOf(tag, tags[tag]), created, {}));
            }
            const Source& source = kSources[i % std::size(kSources)];
            const bool bulk = isBulk(i, options.count);
            // Fields 2 to 7 skip "Note" and the number, leaving the first six words of the text as
            // the title.
            const QString title = text.section(QLatin1Char(' '), 2, 7);
            // A bulk number ends in 3, so i % 5 is 3 as well: the bulk source takes its prompts
            // from the fourth entry of kSources and leaves the other four whole.
            PromptItem prompt(id, title, i == 1 ? soloCategory() : categories()[i % categories().size()],
                              bulk ? bulkSource() : QString::fromLatin1(source.name),
                              bulk ? QStringLiteral("importer") : QString::fromLatin1(source.bundle),
                              screenshot ? PromptCaptureType::textWithScreenshot : PromptCaptureType::text, names,
                              records, 1 + i % 4, i % 6, isFavourite(i), false, created, textPath, imagePath,
                              screenshot ? std::optional<QString>(text) : std::nullopt, std::nullopt, {}, 1);
            if (!context.insertPrompt(prompt)) {
                *error = context.lastError();
                return false;
            }
        }
        return true;
    });
    // File and insert failures have set their own message by now; an empty one means that the
    // transaction itself failed. The caller has to pass an empty string, or its old text would
    // hide the store's message.
    if (!ok && error->isEmpty())
        *error = context.lastError();
    return ok;
}

} // namespace kestrum::bench
