#include "AILanguagesModel.h"

#include "core/async/BackgroundPool.h"
#include "core/async/ThenLater.h"
#include <QtConcurrent/QtConcurrentRun>

namespace kestrum {

AILanguagesModel::AILanguagesModel(AILanguageSupportService& service, QObject* parent)
    : QObject(parent)
    , m_service(service)
{
}

int AILanguagesModel::availableCount() const
{
    int count = 0;
    for (bool available : m_availability)
        count += available ? 1 : 0;
    return count;
}

void AILanguagesModel::load()
{
    AILanguageSupportService* service = &m_service;
    // The service waits for a probe already running when it knows no map.
    thenLater(QtConcurrent::run(backgroundPool(), [service] { return service->currentMap(); }), this,
              [this](const LanguageSupportMap& map) { publish(map); });
}

void AILanguagesModel::recheck()
{
    if (m_checking)
        return;
    m_checking = true;
    emit checkingChanged(true);
    AILanguageSupportService* service = &m_service;
    thenLater(QtConcurrent::run(backgroundPool(), [service] { return service->recheck(); }), this,
              [this](const LanguageSupportMap& map) {
                  publish(map);
                  m_checking = false;
                  emit checkingChanged(false);
              });
}

void AILanguagesModel::publish(const LanguageSupportMap& map)
{
    // A probe that is still running elsewhere may answer with nothing yet;
    // the list keeps what it shows.
    if (map.isEmpty() && !m_availability.isEmpty())
        return;
    m_availability = map;
    emit availabilityChanged();
}

} // namespace kestrum
