/*
 * Runs the launch work on a background worker. start() hands copies of the options and a shared
 * stop flag to runSteps, which opens its own connection, runs the migrations, then the
 * housekeeping, and returns the ids of changed prompts. The continuation runs in this object's
 * context, clears the running flag and emits finished. Destruction only raises the flag and does
 * not wait for the worker.
 */
#include "LaunchMaintenance.h"

#include "DataMigrationService.h"
#include "core/async/BackgroundPool.h"
#include "core/store/AppModelContainer.h"
#include "core/store/Database.h"
#include "core/store/LaunchHousekeeping.h"
#include "core/store/ModelContext.h"

#include <QFuture>
#include <QLoggingCategory>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

namespace kestrum {

namespace {

Q_LOGGING_CATEGORY(lcLaunch, "kestrum.launch")

QList<QUuid> runSteps(const LaunchMaintenance::Options& options, DataMigrationService& migrations,
                      const std::shared_ptr<std::atomic<bool>>& stop)
{
    QString error;
    std::unique_ptr<Database> db = AppModelContainer::openConnection(options.storeFile, &error);
    if (!db) {
        qCWarning(lcLaunch) << "launch maintenance skipped:" << error;
        return {};
    }
    ModelContext context(*db);
    QSet<QUuid> changed;
    migrations.runStartupMigrations(context, &changed, [stop] { return stop->load(); });
    // A stop during the migrations ends only those, so the flag is asked again before the
    // housekeeping begins.
    if (!stop->load())
        LaunchHousekeeping::run(context, options.storeFile, options.settingsFile, options.storeIsNew);
    return QList<QUuid>(changed.cbegin(), changed.cend());
}

} // namespace

LaunchMaintenance::LaunchMaintenance(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
{
}

LaunchMaintenance::~LaunchMaintenance()
{
    m_stop->store(true);
}

void LaunchMaintenance::start()
{
    if (m_started)
        return;
    m_started = true;
    m_running = true;
    DataMigrationService* migrations = m_options.migrations ? m_options.migrations : &DataMigrationService::shared();
    // The worker's lambda captures no `this`: it may still be running when this object is gone,
    // and the shared flag stays alive with it.
    QtConcurrent::run(backgroundPool(), [options = m_options, migrations, stop = m_stop] {
        return runSteps(options, *migrations, stop);
    }).then(this, [this](const QList<QUuid>& changed) {
        m_running = false;
        emit finished(changed);
    });
}

} // namespace kestrum
