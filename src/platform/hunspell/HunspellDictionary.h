#pragma once

#include "platform/IdleRelease.h"

#include <QMutex>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>

class Hunspell;

namespace kestrum {

// One Hunspell dictionary (UTF-8 only), loaded on first use and let go
// again once unused for `idleRelease` (a loaded dictionary takes several
// megabytes, tens for some languages); the next call loads it again. Hunspell
// objects are not thread-safe, so every call takes the dictionary's lock.
class HunspellDictionary {
public:
    static constexpr std::chrono::milliseconds kIdleRelease{30000};

    HunspellDictionary(QString affixPath, QString dictionaryPath,
                       std::chrono::milliseconds idleRelease = kIdleRelease);
    ~HunspellDictionary();

    bool isAvailable() const;
    // Loads the dictionary now (it takes a while for a large one).
    void prepare();
    // Lets go of the loaded dictionary now.
    void release();
    bool isLoaded();

    struct Analysis {
        QString stem;
        QStringList flags; // the affix flags that led from the stem to the word
    };

    bool spell(const QString& word);
    QStringList stems(const QString& word);
    QList<Analysis> analyse(const QString& word);

private:
    // Called with m_mutex held.
    bool load();

    QString m_affixPath;
    QString m_dictionaryPath;
    QMutex m_mutex;
    bool m_tried = false;
    std::unique_ptr<Hunspell> m_hunspell;
    // Last: stopped before the dictionary it releases goes.
    IdleRelease m_idle;
};

} // namespace kestrum
