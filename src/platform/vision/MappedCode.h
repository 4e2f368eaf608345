#pragma once

#include <QSet>
#include <QString>

namespace kestrum {

// The program's mappings of files, as /proc/self/maps lists them.
class MappedCode {
public:
    // The paths of the files mapped now.
    static QSet<QString> files();
    // Drops the resident pages of the executable (code) mappings of
    // `paths` from the process; they are read back, from the page cache
    // mostly, when that code runs again. Code is never written, so nothing
    // is lost. Returns how many bytes of mappings were advised.
    static qint64 dropCode(const QSet<QString>& paths);
    // The same for every read-only mapping of `paths`, code and constant
    // data (a library's tables), that holds no private copy of a page: such
    // a mapping shows only what the file holds. Mappings the loader wrote
    // before making them read-only (relocations) are left alone.
    static qint64 dropReadOnly(const QSet<QString>& paths);
};

} // namespace kestrum
