#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <functional>

class QClipboard;

namespace kestrum {

class FileStorageManager;
class LibraryStoreRows;
class ModelContext;
struct PromptItem;

// The library window's actions on stored prompts. Each is one store
// transaction written through the rows, so that they follow it; a failure
// changes nothing and is announced with failed(). Main thread only.
class LibraryPromptActions : public QObject {
    Q_OBJECT
public:
    LibraryPromptActions(LibraryStoreRows& rows, ModelContext& context, FileStorageManager& files,
                         QClipboard* clipboard, QObject* parent = nullptr);

    // Puts the prompt's text on the clipboard and counts the use. False,
    // with nothing changed, when its text cannot be read or the save fails.
    bool copy(const QUuid& id);
    bool toggleFavorite(const QUuid& id);
    bool toggleArchive(const QUuid& id);
    bool setRating(const QUuid& id, int rating);
    // Records first, in one transaction; files only after the commit.
    bool deletePrompts(const QList<QUuid>& ids);

signals:
    // `key` names the text for the user.
    void failed(const QString& key);

private:
    bool updateOne(const QUuid& id, const std::function<void(PromptItem&)>& change);

    LibraryStoreRows& m_rows;
    ModelContext& m_context;
    FileStorageManager& m_files;
    QClipboard* m_clipboard; // null: the application's
};

} // namespace kestrum
