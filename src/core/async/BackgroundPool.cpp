#include "BackgroundPool.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace kestrum {

namespace {

void waitForBackgroundWork()
{
    backgroundPool()->waitForDone();
}

void waitForInteractiveWork()
{
    interactivePool()->waitForDone();
}

// Work often captures objects that live as long as the application object;
// none may still run once it is gone: the pool is waited for then.
QThreadPool* ownPool(QThreadPool& instance, const QString& name, QtCleanUpFunction waitForIt)
{
    instance.setObjectName(name);
    qAddPostRoutine(waitForIt);
    return &instance;
}

} // namespace

QThreadPool* backgroundPool()
{
    static QThreadPool instance;
    static QThreadPool* const pool = ownPool(instance, QStringLiteral("kestrum background"), waitForBackgroundWork);
    return pool;
}

QThreadPool* interactivePool()
{
    static QThreadPool instance;
    static QThreadPool* const pool = ownPool(instance, QStringLiteral("kestrum interactive"), waitForInteractiveWork);
    return pool;
}

bool waitForApplicationWork(int msecs)
{
    const bool searches = interactivePool()->waitForDone(msecs);
    return backgroundPool()->waitForDone(msecs) && searches;
}

} // namespace kestrum
