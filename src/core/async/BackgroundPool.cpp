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

} // namespace

QThreadPool* backgroundPool()
{
    static QThreadPool* const pool = [] {
        static QThreadPool instance;
        instance.setObjectName(QStringLiteral("kestrum background"));
        // Work often captures objects that live as long as the application
        // object; none may still run once it is gone.
        qAddPostRoutine(waitForBackgroundWork);
        return &instance;
    }();
    return pool;
}

QThreadPool* interactivePool()
{
    static QThreadPool* const pool = [] {
        static QThreadPool instance;
        instance.setObjectName(QStringLiteral("kestrum interactive"));
        qAddPostRoutine(waitForInteractiveWork);
        return &instance;
    }();
    return pool;
}

} // namespace kestrum
