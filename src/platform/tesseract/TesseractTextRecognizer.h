#pragma once

#include "platform/TextRecognizer.h"

#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <mutex>

namespace kestrum {

// Text recognition with Tesseract's LSTM engine. Of the wanted languages only
// those whose trained data is installed are loaded, in the order asked. One
// engine per language set is kept alive (loading six or more languages takes
// a second or two); each engine serves one image at a time.
// Each recognition runs on the calling thread alone: constructing one turns
// off OpenMP thread teams for the whole process.
class TesseractTextRecognizer : public TextRecognizer {
public:
    // `dataPath` is the folder of the *.traineddata files; empty picks the
    // system's folder (TESSDATA_PREFIX, then the Debian locations).
    explicit TesseractTextRecognizer(QString dataPath = QString());
    ~TesseractTextRecognizer() override;

    QStringList recognizeLines(const QImage& image, const QStringList& languages) const override;

    QString dataPath() const { return m_dataPath; }
    // Our language codes whose trained data is installed, in the order given.
    QStringList installedLanguages(const QStringList& wanted) const;
    // "zh-Hans" -> "chi_sim", "ru" -> "rus", ...; empty for a code we do not map.
    static QString tesseractLanguage(const QString& code);
    static QString findDataPath();

private:
    struct Engine;
    std::shared_ptr<Engine> engineFor(const QString& languageSet) const;

    QString m_dataPath;
    mutable std::mutex m_enginesMutex;
    mutable std::map<QString, std::shared_ptr<Engine>> m_engines;
};

} // namespace kestrum
