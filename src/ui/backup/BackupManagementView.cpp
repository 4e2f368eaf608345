/*
 * Builds the backups window once and then keeps it in step with a BackupManager through signals.
 * Button clicks and row signals go to the manager, some of them after a dialog; the results come
 * back as backupsChanged, busyChanged, exportingChanged and failed, which rebuild the rows,
 * refresh the busy state or show a message. A change of the appLanguage setting reaches the texts
 * through retranslate(). The manager is held by reference and has to outlive the view.
 */
#include "BackupManagementView.h"

#include "BackupRow.h"
#include "BackupStyle.h"
#include "BusyOverlay.h"
#include "ChipButton.h"
#include "core/backup/BackupManager.h"
#include "core/l10n/L10n.h"
#include "core/settings/UserDefaults.h"
#include "ui/theme/SymbolIcon.h"
#include "ui/library/PlainText.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace kestrum {

BackupManagementView::BackupManagementView(BackupManager& manager, QWidget* parent)
    : QWidget(parent), m_manager(manager), m_language(currentAppLanguage())
{
    setFixedSize(550, 400);
    setAutoFillBackground(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);

    auto* headerRow = new QHBoxLayout;
    headerRow->setSpacing(10);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_header = new QLabel(this);
    m_header->setTextFormat(Qt::PlainText);
    m_header->setFont(BackupStyle::font(20, QFont::DemiBold));
    m_hint = new QLabel(this);
    m_hint->setTextFormat(Qt::PlainText);
    m_hint->setFont(BackupStyle::font(12, QFont::Normal));
    m_hint->setWordWrap(true); // longer in some languages than the room beside the chips
    QPalette secondary = m_hint->palette();
    secondary.setColor(QPalette::WindowText, BackupStyle::secondary(palette()));
    m_hint->setPalette(secondary);
    // The count line has the window's width to itself: beside the chips it
    // wrapped in the longer languages.
    column->addWidget(m_header);
    titles->addWidget(m_hint);
    headerRow->addLayout(titles);
    headerRow->addStretch();
    m_create = new ChipButton(QStringLiteral("plus"), true, this);
    m_import = new ChipButton(QStringLiteral("square.and.arrow.down"), false, this);
    headerRow->addWidget(m_create);
    headerRow->addWidget(m_import);
    column->addSpacing(2);
    column->addLayout(headerRow);
    column->addSpacing(18);

    m_content = new QStackedLayout;
    m_empty = new QWidget(this);
    auto* emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->setSpacing(10);
    emptyColumn->addStretch();
    auto* emptySymbol = new QLabel(m_empty);
    emptySymbol->setPixmap(SymbolIcon::pixmap(QStringLiteral("archivebox"), 26, BackupStyle::secondary(palette(), 0.5),
                                              devicePixelRatioF()));
    emptySymbol->setAlignment(Qt::AlignCenter);
    m_emptyText = new QLabel(m_empty);
    m_emptyText->setTextFormat(Qt::PlainText);
    m_emptyText->setFont(BackupStyle::font(13, QFont::Normal));
    m_emptyText->setPalette(secondary);
    m_emptyText->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptySymbol);
    emptyColumn->addWidget(m_emptyText);
    emptyColumn->addStretch();
    m_content->addWidget(m_empty);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget(m_scroll);
    m_rowLayout = new QVBoxLayout(list);
    m_rowLayout->setContentsMargins(0, 2, 0, 2);
    m_rowLayout->setSpacing(10);
    // This stretch stays the last item for good: rebuildRows() inserts rows in front of it, so a
    // short list sits at the top instead of spreading over the height.
    m_rowLayout->addStretch();
    m_scroll->setWidget(list);
    m_content->addWidget(m_scroll);
    column->addLayout(m_content, 1);

    // Created after the other children, so it lies above them; it starts hidden and updateBusy()
    // decides when it shows.
    m_busy = new BusyOverlay(this);

    connect(m_create, &QAbstractButton::clicked, this, [this] { m_manager.createBackup(); });
    connect(m_import, &QAbstractButton::clicked, this, [this] {
        if (m_manager.isBusy())
            return;
        const QString path = chooseImportFile();
        if (!path.isEmpty())
            m_manager.importBackup(path);
    });
    connect(&m_manager, &BackupManager::backupsChanged, this, &BackupManagementView::rebuildRows);
    connect(&m_manager, &BackupManager::busyChanged, this, &BackupManagementView::updateBusy);
    connect(&m_manager, &BackupManager::exportingChanged, this, &BackupManagementView::updateBusy);
    connect(&m_manager, &BackupManager::failed, this, &BackupManagementView::onFailed);
    // Other settings keys are ignored. The language is cached in m_language so that labels, rows
    // and dialogs agree on it.
    connect(&UserDefaults::shared(), &UserDefaults::changed, this, [this](const QStringList& keys) {
        if (keys.contains(QStringLiteral("appLanguage"))) {
            m_language = currentAppLanguage();
            retranslate();
        }
    });
    // The signals only report later changes, so the first state is fetched by hand. Rows come
    // first because retranslate() also goes through m_rows and then activates the layout with them
    // in place; updateBusy() covers a manager already at work when the window opens.
    rebuildRows();
    retranslate();
    updateBusy();
}

// Sets again the texts that depend on m_language, down to the rows' dates, sizes and tooltips,
// without recreating the rows. The header is formatted here and in rebuildRows(), since both the
// language and the count can change it.
void BackupManagementView::retranslate()
{
    m_header->setText(L10n::formatted(QStringLiteral("backupsHeader"), m_manager.backups().size(), m_language));
    m_hint->setText(L10n::text(QStringLiteral("backupsStorageHint"), m_language));
    m_create->setText(L10n::text(QStringLiteral("createLocalBackup"), m_language));
    m_import->setText(L10n::text(QStringLiteral("importBackupFile"), m_language));
    m_emptyText->setText(L10n::text(QStringLiteral("noLocalBackups"), m_language));
    for (BackupRow* row : std::as_const(m_rows))
        row->setLanguage(m_language);
    m_create->updateGeometry();
    m_import->updateGeometry();
    // New texts take their room now, not at the next turn of the event loop.
    layout()->activate();
}

// Replaces the whole list with new row widgets in the manager's order. Nothing is matched against
// the old rows, so pointers taken from rows() are stale after the next backupsChanged.
void BackupManagementView::rebuildRows()
{
    // Later: the list can change from inside a row's own click (delete).
    for (BackupRow* row : std::as_const(m_rows)) {
        // deleteLater() leaves the old row a child of the list for a while: taken out of the
        // layout it no longer shifts the insert positions, and hidden it does not show among the
        // new rows.
        m_rowLayout->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
    const QList<BackupInfo>& backups = m_manager.backups();
    for (qsizetype i = 0; i < backups.size(); ++i) {
        auto* row = new BackupRow(backups[i], m_language, m_rowLayout->parentWidget());
        connect(row, &BackupRow::restoreRequested, this, &BackupManagementView::onRestore);
        connect(row, &BackupRow::exportRequested, this, &BackupManagementView::onExport);
        connect(row, &BackupRow::deleteRequested, this, [this](const BackupInfo& info) { m_manager.deleteBackup(info); });
        // An explicit index keeps the stretch at the end: with two backups the rows take 0 and 1
        // and the stretch moves to 2.
        m_rowLayout->insertWidget(int(i), row);
        m_rows.append(row);
    }
    m_content->setCurrentWidget(backups.isEmpty() ? m_empty : static_cast<QWidget*>(m_scroll));
    m_header->setText(L10n::formatted(QStringLiteral("backupsHeader"), backups.size(), m_language));
}

// Reads both flags from the manager instead of taking them from a signal, so busyChanged and
// exportingChanged can share it in any order.
void BackupManagementView::updateBusy()
{
    const bool busy = m_manager.isBusy();
    m_create->setEnabled(!busy);
    m_import->setEnabled(!busy);
    // A copy being exported shows too, though it holds nothing else back.
    m_busy->setVisible(busy || m_manager.isExporting());
}

void BackupManagementView::onRestore(const BackupInfo& info)
{
    if (confirmRestore())
        m_manager.restoreBackup(info);
}

void BackupManagementView::onExport(const BackupInfo& info)
{
    const QString destination = chooseExportFile(info);
    if (!destination.isEmpty())
        m_manager.exportArchive(info, destination);
}

// A message key takes precedence over detail, which is shown as it came only when the key is
// empty.
void BackupManagementView::onFailed(const QString& titleKey, const QString& messageKey, const QString& detail)
{
    showFailure(L10n::text(titleKey, m_language), messageKey.isEmpty() ? detail : L10n::text(messageKey, m_language));
}

bool BackupManagementView::confirmRestore()
{
    QMessageBox box(QMessageBox::Warning, QString(), L10n::text(QStringLiteral("restoreConfirmTitle"), m_language),
                    QMessageBox::NoButton, this);
    box.setTextFormat(Qt::PlainText);
    PlainText::setInformativeText(box, L10n::text(QStringLiteral("restoreConfirmMessage"), m_language));
    QPushButton* restore = box.addButton(L10n::text(QStringLiteral("restore"), m_language), QMessageBox::AcceptRole);
    box.addButton(L10n::text(QStringLiteral("cancel"), m_language), QMessageBox::RejectRole);
    box.setDefaultButton(restore);
    box.exec();
    // The buttons are custom, so the clicked pointer is compared rather than the result of exec().
    // Escape and closing the box count as the reject button and give false.
    return box.clickedButton() == restore;
}

QString BackupManagementView::chooseImportFile()
{
    const QString filter = L10n::text(QStringLiteral("backupsWindowTitle"), m_language)
        + QStringLiteral(" (*.kestrumbackup *.zip)");
    return QFileDialog::getOpenFileName(this, QString(), QString(), filter);
}

// Loops until the dialog is cancelled or gives a name that can be used without overwriting an
// unseen file. A file under exactly the chosen name is accepted at once, because the save dialog
// has already asked about replacing it.
QString BackupManagementView::chooseExportFile(const BackupInfo& info)
{
    QString proposed = info.id;
    for (;;) {
        QFileDialog dialog(this, L10n::text(QStringLiteral("exportArchive"), m_language));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(QLatin1String(BackupManager::extension));
        dialog.setNameFilter(QStringLiteral("*.kestrumbackup"));
        dialog.selectFile(proposed);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        const QString chosen = dialog.selectedFiles().constFirst();
        const QString final = BackupManager::exportDestination(chosen);
        // Another extension was typed: when that changes the name onto a file
        // the dialog never asked about, ask again with the real name.
        if (final == chosen || !QFileInfo::exists(final))
            return final;
        // The next dialog opens with the real name, so accepting it brings up the dialog's own
        // question about overwriting.
        proposed = final;
    }
}

void BackupManagementView::showFailure(const QString& title, const QString& message)
{
    QMessageBox box(QMessageBox::Warning, QString(), title, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    PlainText::setInformativeText(box, message);
    box.exec();
}

} // namespace kestrum
