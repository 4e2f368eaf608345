#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <memory>

class Hunspell;

namespace kestrum {

// One Hunspell dictionary (UTF-8 only), loaded on first use. Hunspell objects
// are not thread-safe, so every call takes the dictionary's lock.
class HunspellDictionary {
public:
    HunspellDictionary(QString affixPath, QString dictionaryPath);
    ~HunspellDictionary();

    bool isAvailable() const;
    // Loads the dictionary now (it takes a while for a large one).
    void prepare();

    struct Analysis {
        QString stem;
        QStringList flags; // the affix flags that led from the stem to the word
    };

    bool spell(const QString& word);
    QStringList stems(const QString& word);
    QList<Analysis> analyse(const QString& word);

private:
    bool load();

    QString m_affixPath;
    QString m_dictionaryPath;
    QMutex m_mutex;
    bool m_tried = false;
    std::unique_ptr<Hunspell> m_hunspell;
};

} // namespace kestrum
