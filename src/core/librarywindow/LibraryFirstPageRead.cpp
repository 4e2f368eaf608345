/*
 * Runs page reads on the background pool and keeps the latest result that is still wanted. `start`
 * numbers each request and the reply compares that number with the current one, so a newer `start`
 * or a `drop` makes a running read stale without stopping it.
 */
#include "LibraryFirstPageRead.h"

#include "core/async/BackgroundPool.h"
#include "core/async/ThenLater.h"
#include "core/store/FileStorageManager.h"

#include <QtConcurrent>
#include <memory>
#include <utility>

namespace kestrum {

LibraryFirstPageRead::LibraryFirstPageRead(FileStorageManager& files, QObject* parent)
    : QObject(parent)
    , m_reader([files = &files](const QString& path, const QString& language, const LibraryQueryState& state) {
        // Runs on a pool thread and holds only a pointer to `files`, which must outlive any read
        // under way.
        std::optional<LibraryFirstPage> page = LibraryFirstPage::read(path, language, state);
        if (page)
            page->loadContents(*files);
        return page;
    })
{ }

void LibraryFirstPageRead::start(const QString& storePath, const QString& language, const LibraryQueryState& state,
                                 Wanted wanted)
{
    if (!m_reader)
        return;
    const quint64 generation = ++m_generation;
    thenLater(
        QtConcurrent::run(backgroundPool(),
                          [reader = m_reader, storePath, language, state] {
                              return std::make_shared<std::optional<LibraryFirstPage>>(
                                  reader(storePath, language, state));
                          }),
        this,
        [this, generation, wanted = std::move(wanted)](const std::shared_ptr<std::optional<LibraryFirstPage>>& page) {
            // The order matters: `wanted` is asked only about a current page that exists.
            if (generation != m_generation || !*page || !wanted(**page))
                return;
            m_page = std::move(**page);
            // A copy, so `drop` can clear the page while the preloaded files stay until
            // dropContents.
            m_contents = m_page->contents;
            emit read();
        });
}

void LibraryFirstPageRead::drop()
{
    ++m_generation;
    m_page.reset();
}

} // namespace kestrum
