#pragma once

#include "LibraryFirstPage.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace kestrum {

class FileStorageManager;

// Reads the start of the window's list off the main thread while the whole
// library is read, and keeps it until the list is made of all rows. The
// files it preloads are kept apart from it, until the text index holds them.
// Main thread only.
class LibraryFirstPageRead : public QObject {
    Q_OBJECT
public:
    using Reader = std::function<std::optional<LibraryFirstPage>(const QString& storePath, const QString& language,
                                                                 const LibraryQueryState& state)>;
    // Whether a page is still of use when it comes.
    using Wanted = std::function<bool(const LibraryFirstPage& page)>;

    explicit LibraryFirstPageRead(FileStorageManager& files, QObject* parent = nullptr);

    // Empty: no page is read.
    void setReader(Reader reader) { m_reader = std::move(reader); }
    // read() follows when the page is in and wanted, unless drop() comes first.
    void start(const QString& storePath, const QString& language, const LibraryQueryState& state, Wanted wanted);
    void drop();

    const std::optional<LibraryFirstPage>& page() const { return m_page; }
    const QHash<QString, PromptCardContent>& contents() const { return m_contents; }
    void dropContents() { m_contents.clear(); }

signals:
    void read();

private:
    Reader m_reader;
    std::optional<LibraryFirstPage> m_page;
    QHash<QString, PromptCardContent> m_contents;
    quint64 m_generation = 0;
};

} // namespace kestrum
