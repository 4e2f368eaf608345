#pragma once

#include "LibraryStoreRows.h"

#include <QObject>

namespace kestrum {

class AppModelContainer;
class ModelContext;
class UserDefaults;

// The one in-memory copy of the library's rows that the windows share: the
// library window shows them, and the statistics and the editor's menus are
// computed from them. Nothing is read until a window asks for the rows; the
// first read then runs off the main thread, and later writes are followed as
// LibraryStoreRows follows them. Main thread only.
class LibraryRowsSource : public QObject {
    Q_OBJECT
public:
    // `storeChanges` announces committed writes; may be null.
    LibraryRowsSource(ModelContext& context, AppModelContainer* storeChanges, UserDefaults& defaults,
                      QObject* parent = nullptr);

    LibraryStoreRows& rows() { return m_rows; }
    const QList<LibraryRecord>& records() const { return m_rows.records(); }
    // The rows show a read of the store (perhaps not yet its latest write).
    bool hasRows() const { return m_rows.hasRows(); }
    // Starts the first read unless it ran or runs; rowsChanged() follows it.
    void request();
    // The interface language the rows are made in.
    QString languageCode() const;

    // Runs `work`, a write of the prompts `ids` on `context`, in one
    // transaction. When `source` holds the rows of that connection they
    // follow it by reading only those prompts again, instead of the whole
    // library after the commit (`textsChanged`: their text files were
    // written too). False when the work or the commit failed.
    static bool writePrompts(LibraryRowsSource* source, ModelContext& context, const QList<QUuid>& ids,
                             const std::function<bool()>& work, bool textsChanged = false);

signals:
    // The rows changed: after a read or after an action changed some of them.
    void rowsChanged();

private:
    UserDefaults& m_defaults;
    LibraryStoreRows m_rows;
};

} // namespace kestrum
