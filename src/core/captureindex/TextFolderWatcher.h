#pragma once

#include <QString>
#include <QStringList>

namespace kestrum {

// Which files of one folder were written, replaced or removed since the last
// look, by anyone (this process or an editor outside it). Events wait in the
// kernel until drain() collects them, so a caller that drains right before
// it reads sees every change finished before that. Linux inotify.
class TextFolderWatcher {
public:
    explicit TextFolderWatcher(const QString& folder);
    ~TextFolderWatcher();
    TextFolderWatcher(const TextFolderWatcher&) = delete;
    TextFolderWatcher& operator=(const TextFolderWatcher&) = delete;

    struct Changes {
        QStringList names; // file names inside the folder, each once
        // Changes were lost (queue overflow, the folder was replaced or the
        // watch could not be set): the caller must look at everything again.
        bool lost = false;
    };
    // Collects what happened since the last call without waiting. A watch
    // that was lost is set again here.
    Changes drain();
    bool isWatching() const { return m_watch >= 0; }

private:
    bool addWatch();

    QString m_folder;
    int m_fd = -1;
    int m_watch = -1;
};

} // namespace kestrum
