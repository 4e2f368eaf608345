#pragma once

#include "core/store/PromptItem.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>
#include <utility>

namespace kestrum {

class AppModelContainer;
class FileStorageManager;
class ModelContext;
class SmartTagEngine;

// Brings records of older libraries to the current shape. A launch runs the
// start-up steps only when what they judge by changed since they last
// completed on this store: the schema, the steps' rules, the junk lists or
// the dictionary. Records written since by this build are in shape already,
// so an ordinary capture or edit never makes them run again.
//
// Threads: the start-up steps run on a launch worker over a connection of
// their own (LaunchMaintenance). They read narrow columns a page at a time,
// write in short transactions of at most a page, and each write re-checks
// the record it changes, so a change the user made meanwhile stands. A
// failed step is tried again at the next launch. No step deletes a prompt
// or a tag name that is not junk.
class DataMigrationService {
public:
    // Over SmartTagEngine::shared() and FileStorageManager::shared().
    static DataMigrationService& shared();
    // `dataDigest` names the junk lists and dictionary the steps judge by
    // (MigrationDataDigest::current() unless a test passes another).
    DataMigrationService(SmartTagEngine& engine, FileStorageManager& files, QString dataDigest = {});

    // Old category display names -> category keys (25 entries).
    static const QHash<QString, QString>& legacyCategoryMap();

    // At launch, on the thread that owns `context`: the five steps below in
    // order, then the removal of orphan tag records. The steps are skipped
    // when they last completed on this store with the same schema, steps'
    // revision, junk lists and dictionary. Returns whether they ran; the
    // prompts they changed (tag records' owners included) are added to
    // `changedPrompts`.
    // `stop`, when given, is asked between batches: once it answers true the
    // run ends early, as a failed one (the next launch runs the steps again).
    bool runStartupMigrations(ModelContext& context, QSet<QUuid>* changedPrompts = nullptr,
                              const std::function<bool()>& stop = {});
    // What the steps' completion on a store is tied to, kept in the store
    // under completionKey.
    static QString inputsMark(int stepsRevision, int schemaVersion, const QString& dataDigest);
    static constexpr const char* completionKey = "startup_migrations_clean";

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
    // Returns at once; reads and writes the records in pages on a worker,
    // holding only ids and the values it judged across the translator's
    // waits, and calls `finished` on the main thread at the end (not at all
    // if the container goes away).
    void enrichTagTranslationsWithAI(AppModelContainer& container, std::function<void()> finished = {});

    // Makes the next launch run the steps whatever their inputs: for a
    // store whose records came from outside (a restored backup).
    static bool forgetCompletion(ModelContext& context);

    // Raise when a step's rule changes, so that libraries are looked at again.
    static constexpr int kStepsRevision = 2;

private:
    struct Run;
    // The junk step's change to one prompt: the prompt with its new line
    // list, and its new tag relation. Nothing when it holds no junk tag.
    std::optional<std::pair<PromptItem, QList<TagEntity>>> planJunkCleanup(PromptItem prompt);

    SmartTagEngine& m_engine;
    FileStorageManager& m_files;
    QString m_dataDigest;
    // The run under way, when the steps are run by runStartupMigrations.
    Run* m_run = nullptr;
};

} // namespace kestrum
