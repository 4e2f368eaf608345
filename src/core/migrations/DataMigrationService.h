#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace kestrum {

class AppModelContainer;
class FileStorageManager;
class ModelContext;
struct PromptItem;
class SmartTagEngine;

// Brings records of older libraries to the current shape. A launch runs the
// start-up steps again unless the store is unchanged since they last ran
// there under this build; each step changes only records not yet in the
// shape it produces, and writes its changes in one transaction (a failed
// step leaves the store as it was and is tried again at the next launch).
// No step deletes a prompt or a tag name that is not junk.
class DataMigrationService {
public:
    // Over SmartTagEngine::shared() and FileStorageManager::shared().
    static DataMigrationService& shared();
    // `dataDigest` names the junk lists and dictionary the steps judge by
    // (MigrationDataDigest::current() unless a test passes another).
    DataMigrationService(SmartTagEngine& engine, FileStorageManager& files, QString dataDigest = {});

    // Old category display names -> category keys (25 entries).
    static const QHash<QString, QString>& legacyCategoryMap();

    // At launch, on the main thread, before anything else uses the store:
    // the five steps below in order, then the removal of orphan tag records.
    // The steps are skipped when nothing was written to prompts or tags since
    // they last completed under this build and with the same junk lists and
    // dictionary. Returns whether they ran.
    bool runStartupMigrations(ModelContext& context);

    // The steps. Each returns how many records it changed (0 when nothing
    // needed changing, or when the step could not read or write the store).
    // A prompt with an image file that is still typed "text" becomes "textWithScreenshot".
    int migrateImageCaptureTypes(ModelContext& context);
    // Categories stored as old display names become category keys.
    int migrateLegacyCategories(ModelContext& context);
    // Prompts whose tags exist only as the line list get tag records.
    int migrateLegacyTags(ModelContext& context);
    // Junk tags (stop words) are removed and the prompt refilled from its text, up to 8 tags.
    int cleanupJunkTags(ModelContext& context);
    // Dictionary tags get the dictionary's forms where their own are missing.
    int enrichTagTranslations(ModelContext& context);

    // Later, once, when the library is first shown: tags outside the
    // dictionary get the translator's forms for the languages they lack.
    // Returns at once; works through the records one at a time across the
    // translator's waits, holding only record ids, and calls `finished` on
    // the main thread at the end (not at all if the container goes away).
    void enrichTagTranslationsWithAI(AppModelContainer& container, std::function<void()> finished = {});

private:
    // Raise when a step's rule changes, so that libraries are looked at again.
    static constexpr int kStepsRevision = 1;
    static constexpr const char* kCleanMarkKey = "startup_migrations_clean";

    SmartTagEngine& m_engine;
    FileStorageManager& m_files;
    // With the steps' revision, what a library's clean mark is tied to.
    QString m_buildVersion;
    QString m_dataDigest;
    // The prompts as last read, shared by the steps of runStartupMigrations.
    std::optional<QList<PromptItem>>* m_promptSnapshot = nullptr;
};

} // namespace kestrum
