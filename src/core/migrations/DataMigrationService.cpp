#include "DataMigrationService.h"

#include "MigrationDataDigest.h"
#include "TagTranslationEnrichment.h"
#include "core/store/AppModelContainer.h"
#include "core/store/FileStorageManager.h"
#include "core/store/ModelContext.h"
#include "core/tags/SmartTagEngine.h"
#include "core/tags/TagText.h"

#include <QCoreApplication>
#include <QSet>

namespace kestrum {

namespace {

constexpr qsizetype kMaxTags = 8;

using Write = std::function<bool()>;

// Writes in one transaction; nothing at all when there is nothing to write.
// Returns the number of writes (0 when the transaction failed).
int runWrites(ModelContext& context, const QList<Write>& writes)
{
    if (writes.isEmpty())
        return 0;
    const bool committed = context.transaction([&] {
        for (const Write& write : writes) {
            if (!write())
                return false;
        }
        return true;
    });
    return committed ? int(writes.size()) : 0;
}

// Runs one step over all prompts: `plan` looks at a prompt and returns the
// write that brings it to shape, or nothing. With a `snapshot`, the prompts
// are read only when it is empty and it is emptied after a step wrote, so
// steps in a row that change nothing share one read.
int forEachPrompt(ModelContext& context, std::optional<QList<PromptItem>>* snapshot,
                  const std::function<std::optional<Write>(PromptItem&)>& plan)
{
    std::optional<QList<PromptItem>> fetched;
    std::optional<QList<PromptItem>>& prompts = snapshot ? *snapshot : fetched;
    if (!prompts)
        prompts = context.fetchAllPrompts();
    if (!prompts)
        return 0;
    QList<Write> writes;
    for (PromptItem prompt : std::as_const(*prompts)) {
        if (std::optional<Write> write = plan(prompt))
            writes.append(std::move(*write));
    }
    const int written = runWrites(context, writes);
    if (written > 0)
        prompts.reset();
    return written;
}

bool containsIgnoringCase(const QStringList& names, const QString& name)
{
    for (const QString& n : names) {
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

DataMigrationService& DataMigrationService::shared()
{
    static DataMigrationService service(SmartTagEngine::shared(), FileStorageManager::shared());
    return service;
}

DataMigrationService::DataMigrationService(SmartTagEngine& engine, FileStorageManager& files, QString dataDigest)
    : m_engine(engine)
    , m_files(files)
    , m_buildVersion(QCoreApplication::applicationVersion())
    , m_dataDigest(dataDigest.isEmpty() ? MigrationDataDigest::current() : std::move(dataDigest))
{
}

const QHash<QString, QString>& DataMigrationService::legacyCategoryMap()
{
    static const QHash<QString, QString> kMap{
        {QStringLiteral("Девушки"), QStringLiteral("girls")},
        {QStringLiteral("Код"), QStringLiteral("code")},
        {QStringLiteral("Дизайн"), QStringLiteral("design")},
        {QStringLiteral("Тексты"), QStringLiteral("writing")},
        {QStringLiteral("Маркетинг"), QStringLiteral("marketing")},
        {QStringLiteral("Фото и видео"), QStringLiteral("image_video")},
        {QStringLiteral("Обучение"), QStringLiteral("education")},
        {QStringLiteral("Бизнес"), QStringLiteral("business")},
        {QStringLiteral("Веб"), QStringLiteral("web")},
        {QStringLiteral("Путешествия"), QStringLiteral("travel")},
        {QStringLiteral("Еда"), QStringLiteral("food")},
        {QStringLiteral("Здоровье"), QStringLiteral("health")},
        {QStringLiteral("Общее"), QStringLiteral("general")},
        {QStringLiteral("Image & Video"), QStringLiteral("image_video")},
        {QStringLiteral("Code"), QStringLiteral("code")},
        {QStringLiteral("Design"), QStringLiteral("design")},
        {QStringLiteral("Writing"), QStringLiteral("writing")},
        {QStringLiteral("Marketing"), QStringLiteral("marketing")},
        {QStringLiteral("Education"), QStringLiteral("education")},
        {QStringLiteral("Business"), QStringLiteral("business")},
        {QStringLiteral("Web"), QStringLiteral("web")},
        {QStringLiteral("Travel"), QStringLiteral("travel")},
        {QStringLiteral("Food"), QStringLiteral("food")},
        {QStringLiteral("Health"), QStringLiteral("health")},
        {QStringLiteral("General"), QStringLiteral("general")},
    };
    return kMap;
}

bool DataMigrationService::runStartupMigrations(ModelContext& context)
{
    // The launch waits for these steps. When nothing was written to prompts
    // or tags since they last left the library in shape under this build and
    // this junk list and dictionary, they would find nothing to do, so they
    // are not run at all; otherwise the four prompt steps share one read when
    // none of them writes.
    const QString build = QStringLiteral("%1/%2/%3").arg(QString::number(kStepsRevision), m_buildVersion, m_dataDigest);
    auto markAt = [&build](qint64 serial) { return build + u'@' + QString::number(serial); };
    const std::optional<qint64> serialBefore = context.writeSerial();
    const std::optional<QString> lastClean = context.metaValue(QLatin1String(kCleanMarkKey));
    const bool scan = !serialBefore || !lastClean || *lastClean != markAt(*serialBefore);
    if (scan) {
        // Every store call starts with an empty lastError(), so a step's
        // failure is seen right after it or not at all.
        bool failed = false;
        auto run = [&](int (DataMigrationService::*step)(ModelContext&)) {
            (this->*step)(context);
            failed = failed || !context.lastError().isEmpty();
        };
        std::optional<QList<PromptItem>> snapshot;
        m_promptSnapshot = &snapshot;
        run(&DataMigrationService::migrateImageCaptureTypes);
        run(&DataMigrationService::migrateLegacyCategories);
        run(&DataMigrationService::migrateLegacyTags);
        run(&DataMigrationService::cleanupJunkTags);
        m_promptSnapshot = nullptr;
        run(&DataMigrationService::enrichTagTranslations);
        // The steps are idempotent: after a run, a second one would change
        // nothing, whatever this one wrote. A failed step leaves the mark
        // unset so the next launch tries again.
        if (!failed) {
            if (const std::optional<qint64> serialAfter = context.writeSerial())
                context.setMetaValue(QLatin1String(kCleanMarkKey), markAt(*serialAfter));
        }
    }
    SmartTagEngine::cleanupOrphanTags(context);
    return scan;
}

int DataMigrationService::migrateImageCaptureTypes(ModelContext& context)
{
    return forEachPrompt(context, m_promptSnapshot, [&](PromptItem& prompt) -> std::optional<Write> {
        if (!prompt.imageFilePath || prompt.captureType() != PromptCaptureType::text)
            return std::nullopt;
        prompt.captureTypeRaw = rawValue(PromptCaptureType::textWithScreenshot);
        return [&context, prompt] { return context.updatePrompt(prompt); };
    });
}

int DataMigrationService::migrateLegacyCategories(ModelContext& context)
{
    return forEachPrompt(context, m_promptSnapshot, [&](PromptItem& prompt) -> std::optional<Write> {
        const auto key = legacyCategoryMap().constFind(prompt.category);
        if (key == legacyCategoryMap().constEnd())
            return std::nullopt;
        prompt.category = key.value();
        return [&context, prompt] { return context.updatePrompt(prompt); };
    });
}

int DataMigrationService::migrateLegacyTags(ModelContext& context)
{
    return forEachPrompt(context, m_promptSnapshot, [&](PromptItem& prompt) -> std::optional<Write> {
        // Only a relation that was never set: an empty one is the user's.
        if (prompt.hasTagsRelation() || prompt.tagsStorage.isEmpty())
            return std::nullopt;
        QList<TagEntity> records;
        for (const QString& piece : prompt.tagsStorage.split(u'\n', Qt::SkipEmptyParts)) {
            // A line of blanks would give a record with an empty name.
            if (TagText::trimmed(piece).isEmpty())
                continue;
            records.append(m_engine.createTagEntity(piece));
        }
        if (records.isEmpty())
            return std::nullopt;
        return [&context, id = prompt.id, records] { return context.replaceTags(id, records); };
    });
}

int DataMigrationService::cleanupJunkTags(ModelContext& context)
{
    return forEachPrompt(context, m_promptSnapshot, [&](PromptItem& prompt) -> std::optional<Write> {
        QStringList names;
        if (prompt.hasTagsRelation()) {
            for (const TagEntity& tag : std::as_const(prompt.tagsRelation))
                names.append(tag.canonical);
        } else {
            names = prompt.tagsStorage.split(u'\n', Qt::SkipEmptyParts);
        }
        if (names.isEmpty())
            return std::nullopt;
        QStringList kept;
        for (const QString& name : std::as_const(names)) {
            if (!SmartTagEngine::isJunkTag(name))
                kept.append(name);
        }
        if (kept.size() == names.size())
            return std::nullopt;

        std::optional<QString> stored;
        if (prompt.captureType() != PromptCaptureType::screenshot && prompt.textFilePath)
            stored = m_files.loadText(*prompt.textFilePath);
        const QString text = stored ? *stored : prompt.ocrText.value_or(QString());
        if (!text.isEmpty() && kept.size() < kMaxTags) {
            const QString language = m_engine.detectLanguage(text);
            const QStringList candidates = m_engine.rankCandidates(text, language).mid(0, kMaxTags);
            for (const QString& candidate : candidates) {
                if (kept.size() >= kMaxTags)
                    break;
                if (!containsIgnoringCase(kept, candidate))
                    kept.append(candidate);
            }
        }

        QList<TagEntity> relation;
        QStringList covered;
        for (const TagEntity& tag : std::as_const(prompt.tagsRelation)) {
            if (containsIgnoringCase(kept, tag.canonical)) {
                relation.append(tag);
                covered.append(tag.canonical);
            }
        }
        for (const QString& name : std::as_const(kept)) {
            if (containsIgnoringCase(covered, name))
                continue;
            relation.append(m_engine.createTagEntity(name));
            covered.append(name);
        }

        prompt.tagsStorage = kept.join(u'\n');
        return [&context, prompt, relation] {
            return context.updatePrompt(prompt) && context.replaceTags(prompt.id, relation);
        };
    });
}

int DataMigrationService::enrichTagTranslations(ModelContext& context)
{
    const std::optional<QList<TagEntity>> tags = context.fetchAllTags();
    if (!tags)
        return 0;
    const auto& reverse = SmartTagEngine::reverseIndex();
    const auto& multi = SmartTagEngine::multiLangMap();
    QList<Write> writes;
    for (TagEntity tag : *tags) {
        TagEntity::Translations dict = tag.translations();
        const QString canonical = tag.canonical;
        const bool cyrillicName = TagText::containsCyrillic(canonical);
        bool touched = false;
        for (const QString& language : SmartTagEngine::supportedLanguages()) {
            const QString current = dict.value(language);
            if (!current.isEmpty() && !(cyrillicName && !TagText::containsCyrillic(current)))
                continue;
            const auto english = reverse.constFind(canonical.toLower());
            if (english == reverse.constEnd())
                continue;
            const auto entry = multi.constFind(english.value());
            if (entry == multi.constEnd())
                continue;
            const QString value = language == QLatin1String("en") ? english.value() : entry->value(language);
            if (value.isEmpty() || value == canonical)
                continue;
            // Writing a value that is already there would rewrite the store
            // at every launch for nothing.
            if (value == current)
                continue;
            dict.insert(language, value);
            touched = true;
        }
        if (!touched)
            continue;
        tag.setTranslations(dict);
        writes.append([&context, tag] { return context.updateTag(tag); });
    }
    return runWrites(context, writes);
}

void DataMigrationService::enrichTagTranslationsWithAI(AppModelContainer& container, std::function<void()> finished)
{
    auto* run = new TagTranslationEnrichment(container, m_engine);
    QObject::connect(run, &TagTranslationEnrichment::finished, run, [run, finished = std::move(finished)] {
        if (finished)
            finished();
        run->deleteLater();
    });
    run->start();
}

} // namespace kestrum
