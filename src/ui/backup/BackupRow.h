#pragma once

#include "core/backup/BackupInfo.h"
#include "core/settings/AppLanguage.h"

#include <QWidget>

class QLabel;

namespace kestrum {

class RowIconButton;

// One archive of the backups window: date, size and the restore, download
// and delete buttons, on a rounded accent-tinted row.
class BackupRow : public QWidget {
    Q_OBJECT
public:
    BackupRow(const BackupInfo& info, AppLanguage language, QWidget* parent = nullptr);

    const BackupInfo& info() const { return m_info; }
    void setLanguage(AppLanguage language);

    // "d MMM yyyy, HH:mm": Russian months for Russian, English for the rest.
    static QString formatDate(const QDateTime& date, AppLanguage language);
    static QString formatSize(qint64 bytes, AppLanguage language);

    RowIconButton* restoreButton() const { return m_restore; }
    RowIconButton* exportButton() const { return m_export; }
    RowIconButton* deleteButton() const { return m_delete; }

signals:
    void restoreRequested(const BackupInfo& info);
    void exportRequested(const BackupInfo& info);
    void deleteRequested(const BackupInfo& info);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    BackupInfo m_info;
    QLabel* m_date;
    QLabel* m_size;
    RowIconButton* m_restore;
    RowIconButton* m_export;
    RowIconButton* m_delete;
    bool m_hovering = false;
};

} // namespace kestrum
