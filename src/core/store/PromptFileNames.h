#pragma once

#include <QString>
#include <QUuid>
#include <optional>

namespace kestrum {

// Names of the files of the flat data folder, built only from a parsed UUID
// in its upper-case hyphenated form:
//   <UUID>.txt        the prompt's text
//   <UUID>.jpg        the prompt's image
//   <UUID>_v<N>.txt   version N of the prompt's text
class PromptFileNames {
public:
    static QString text(const QUuid& id);
    static QString image(const QUuid& id);
    static QString version(const QUuid& id, qint64 versionNumber);
    // "<UUID>_v": the start of every version file name of the prompt.
    static QString versionPrefix(const QUuid& id);
    // True when `name` is exactly one of the three forms above.
    static bool isPromptFileName(const QString& name);
};

} // namespace kestrum
