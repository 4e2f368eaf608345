/*
 * Shows one backup as a row of badge, date, size and three buttons. The row keeps a copy of its
 * BackupInfo and does no work on the archive itself: a click comes out as one of the three signals
 * with that copy as argument, and the owner acts on it. setLanguage() writes the locale-dependent
 * texts, and the constructor ends with it because the labels and tooltips are empty until then.
 */
#include "BackupRow.h"

#include "BackupStyle.h"
#include "RowIconButton.h"
#include "core/l10n/L10n.h"
#include "ui/theme/SymbolIcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace kestrum {
namespace {

// Russian gets its own locale and each other language falls back to en_US, for month names as well
// as number and unit formats.
QLocale localeFor(AppLanguage language)
{
    return QLocale(language == AppLanguage::ru ? QStringLiteral("ru_RU") : QStringLiteral("en_US"));
}

// The archive symbol on its tinted square.
class ArchiveBadge : public QWidget {
public:
    explicit ArchiveBadge(QWidget* parent) : QWidget(parent) { setFixedSize(34, 34); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath back;
        back.addRoundedRect(QRectF(rect()), 9, 9);
        p.fillPath(back, BackupStyle::accent(0.12));
        // Centred by hand: (34 - 15) / 2 = 9.5 on each side.
        SymbolIcon::paint(p, QRectF(9.5, 9.5, 15, 15), QStringLiteral("archivebox.fill"), BackupStyle::accent());
    }
};

} // namespace

BackupRow::BackupRow(const BackupInfo& info, AppLanguage language, QWidget* parent)
    : QWidget(parent), m_info(info)
{
    setFixedHeight(62);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 0, 14, 0);
    layout->setSpacing(12);
    layout->addWidget(new ArchiveBadge(this));

    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->setContentsMargins(0, 0, 0, 0);
    m_date = new QLabel(this);
    m_date->setTextFormat(Qt::PlainText);
    m_date->setFont(BackupStyle::font(13, QFont::DemiBold));
    m_size = new QLabel(this);
    m_size->setTextFormat(Qt::PlainText);
    m_size->setFont(BackupStyle::font(11, QFont::Normal));
    QPalette secondary = m_size->palette();
    secondary.setColor(QPalette::WindowText, BackupStyle::secondary(palette()));
    m_size->setPalette(secondary);
    texts->addStretch();
    texts->addWidget(m_date);
    texts->addWidget(m_size);
    texts->addStretch();
    layout->addLayout(texts);
    layout->addStretch();

    m_restore = new RowIconButton(QStringLiteral("arrow.clockwise"), BackupStyle::primary(palette()), this);
    m_export = new RowIconButton(QStringLiteral("arrow.down"), BackupStyle::accent(), this);
    m_delete = new RowIconButton(QStringLiteral("trash"), BackupStyle::red(), this);
    for (RowIconButton* button : {m_restore, m_export, m_delete})
        layout->addWidget(button);
    // The signals pass m_info by reference, so the row has to stay alive until the connected slots
    // return.
    connect(m_restore, &QAbstractButton::clicked, this, [this] { emit restoreRequested(m_info); });
    connect(m_export, &QAbstractButton::clicked, this, [this] { emit exportRequested(m_info); });
    connect(m_delete, &QAbstractButton::clicked, this, [this] { emit deleteRequested(m_info); });
    setLanguage(language);
}

void BackupRow::setLanguage(AppLanguage language)
{
    m_date->setText(formatDate(m_info.date, language));
    m_size->setText(formatSize(m_info.byteCount, language));
    m_restore->setToolTip(L10n::text(QStringLiteral("restore"), language));
    m_export->setToolTip(L10n::text(QStringLiteral("exportArchive"), language));
    m_delete->setToolTip(L10n::text(QStringLiteral("delete"), language));
    layout()->activate();
}

// An invalid date gives a dash instead of an empty label. A valid one is converted to local time
// first; day 5 prints without a leading zero, and hours run from 00 to 23.
QString BackupRow::formatDate(const QDateTime& date, AppLanguage language)
{
    if (!date.isValid())
        return QStringLiteral("—");
    return localeFor(language).toString(date.toLocalTime(), QStringLiteral("d MMM yyyy, HH:mm"));
}

// SI units count in thousands, with one decimal: 1500000 bytes become "1.5 MB" in English, not the
// 1.4 of 1024-based units.
QString BackupRow::formatSize(qint64 bytes, AppLanguage language)
{
    return localeFor(language).formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

void BackupRow::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QWidget::enterEvent(event);
}

// Moving onto one of the row's buttons sends no leave event to the row, so the tint stays while
// they are used.
void BackupRow::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QWidget::leaveEvent(event);
}

void BackupRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath back;
    back.addRoundedRect(QRectF(rect()), 12, 12);
    p.fillPath(back, BackupStyle::accent(m_hovering ? 0.10 : 0.06));
}

} // namespace kestrum
