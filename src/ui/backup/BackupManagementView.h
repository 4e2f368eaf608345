#pragma once

#include "core/backup/BackupInfo.h"
#include "core/settings/AppLanguage.h"

#include <QList>
#include <QWidget>

class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace kestrum {

class BackupManager;
class BackupRow;
class BusyOverlay;
class ChipButton;

// The content of the backups window: the header with the count and the
// create and import chips, the archives (or an empty state), and the busy
// layer while the manager works. It keeps no backup state of its own: the
// list and the busy flag are the manager's, and every button calls it.
// The dialogs are virtual so that tests can answer them.
class BackupManagementView : public QWidget {
    Q_OBJECT
public:
    explicit BackupManagementView(BackupManager& manager, QWidget* parent = nullptr);

    AppLanguage language() const { return m_language; }
    QLabel* header() const { return m_header; }
    ChipButton* createButton() const { return m_create; }
    ChipButton* importButton() const { return m_import; }
    QWidget* emptyState() const { return m_empty; }
    BusyOverlay* busyOverlay() const { return m_busy; }
    QList<BackupRow*> rows() const { return m_rows; }

protected:
    // Restore only when the user picks the first button.
    virtual bool confirmRestore();
    // An empty path means cancelled.
    virtual QString chooseImportFile();
    // The confirmed destination, already ending in ".kestrumbackup".
    virtual QString chooseExportFile(const BackupInfo& info);
    virtual void showFailure(const QString& title, const QString& message);

private:
    void retranslate();
    void rebuildRows();
    void updateBusy();
    void onRestore(const BackupInfo& info);
    void onExport(const BackupInfo& info);
    void onFailed(const QString& titleKey, const QString& messageKey, const QString& detail);

    BackupManager& m_manager;
    AppLanguage m_language;
    QLabel* m_header;
    QLabel* m_hint;
    ChipButton* m_create;
    ChipButton* m_import;
    QStackedLayout* m_content;
    QWidget* m_empty;
    QLabel* m_emptyText;
    QScrollArea* m_scroll;
    QVBoxLayout* m_rowLayout;
    QList<BackupRow*> m_rows;
    BusyOverlay* m_busy;
};

} // namespace kestrum
