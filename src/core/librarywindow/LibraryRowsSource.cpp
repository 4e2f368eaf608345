/*
 * Wraps the shared rows and keeps them current: it passes on their change signal and reloads them
 * when the store announces a change or the language setting changes. Writes can be sent through
 * the rows themselves, and request() starts the first read.
 */
#include "LibraryRowsSource.h"

#include "core/settings/AppLanguage.h"
#include "core/settings/UserDefaults.h"
#include "core/store/AppModelContainer.h"
#include "core/store/ModelContext.h"

namespace kestrum {

LibraryRowsSource::LibraryRowsSource(ModelContext& context, AppModelContainer* storeChanges, UserDefaults& defaults,
                                     QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_rows(context, [this] { return languageCode(); }, true, {})
{
    connect(&m_rows, &LibraryStoreRows::rowsChanged, this, &LibraryRowsSource::rowsChanged);
    // Before the first read these do nothing: the read sees the store as it is then.
    if (storeChanges)
        connect(storeChanges, &AppModelContainer::changed, &m_rows, &LibraryStoreRows::reload);
    connect(&m_defaults, &UserDefaults::changed, this, [this](const QStringList& keys) {
        if (keys.contains(QStringLiteral("appLanguage")))
            m_rows.reload(); // the tag names change with it
    });
}

QString LibraryRowsSource::languageCode() const
{
    return rawValue(appLanguageOrEnglish(m_defaults.string(QStringLiteral("appLanguage"), QStringLiteral("en"))));
}

bool LibraryRowsSource::writePrompts(LibraryRowsSource* source, ModelContext& context, const QList<QUuid>& ids,
                                     const std::function<bool()>& work, bool textsChanged)
{
    // Contexts are compared by address. For another context, or without a source, the work runs as
    // a plain transaction and these rows are not told of it here.
    if (source && &source->m_rows.context() == &context)
        return source->m_rows.write(ids, work, textsChanged);
    return context.transaction(work);
}

void LibraryRowsSource::request()
{
    m_rows.startFirstRead();
}

} // namespace kestrum
