#pragma once

#include "core/language/AILanguageSupportService.h"

#include <QObject>

namespace kestrum {

// The state of the languages sheet: the answer of the language-support
// service, fetched and re-probed off the main thread. Main thread only.
class AILanguagesModel : public QObject {
    Q_OBJECT
public:
    explicit AILanguagesModel(AILanguageSupportService& service, QObject* parent = nullptr);

    // Empty until the first answer arrived.
    const LanguageSupportMap& availability() const { return m_availability; }
    bool isChecking() const { return m_checking; }
    int availableCount() const;
    // False for a language missing from the map.
    bool isAvailable(const QString& code) const { return m_availability.value(code, false); }

    // The kept answer, or a probe when there is none. Returns at once.
    void load();
    // A new probe at the user's request. Returns at once.
    void recheck();

signals:
    void availabilityChanged();
    void checkingChanged(bool checking);

private:
    void publish(const LanguageSupportMap& map);

    AILanguageSupportService& m_service;
    LanguageSupportMap m_availability;
    bool m_checking = false;
};

} // namespace kestrum
