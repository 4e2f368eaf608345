#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <atomic>
#include <memory>

namespace kestrum {

class DataMigrationService;

// The launch work whose cost grows with the library, run once on a worker
// after the tray icon, the hot keys and the session service are up: the
// start-up migrations with the orphan tag clean-up, then the tightening of
// file modes and the sweep of unowned prompt files.
//
// Threads: the worker owns a store connection of its own and the plain
// values it was given; it writes in short transactions, so the main
// connection waits at most for one batch. This object lives on the main
// thread, which hears only of the prompts whose records changed.
class LaunchMaintenance : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString storeFile;
        // Empty: no settings file to tighten.
        QString settingsFile;
        // A store made at this launch: no file is swept against it.
        bool storeIsNew = false;
        // Null: DataMigrationService::shared(). Must outlive the run.
        DataMigrationService* migrations = nullptr;
    };

    explicit LaunchMaintenance(Options options, QObject* parent = nullptr);
    // Asks a running worker to stop after its current batch (at quit); what
    // it left undone is done at the next launch.
    ~LaunchMaintenance() override;

    // Returns at once; once only.
    void start();
    bool isRunning() const { return m_running; }

signals:
    // On the main thread, when the worker is done (also when the store could
    // not be opened again; nothing was changed then).
    void finished(const QList<QUuid>& changedPrompts);

private:
    Options m_options;
    bool m_started = false;
    bool m_running = false;
    std::shared_ptr<std::atomic<bool>> m_stop = std::make_shared<std::atomic<bool>>(false);
};

} // namespace kestrum
