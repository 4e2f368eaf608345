#pragma once

#include "SidebarEntryRow.h"

#include <QPixmap>

namespace kestrum {

// A source row: the application's icon (or the fallback symbol), the
// source name as stored and the count.
class SourceRowView : public SidebarEntryRow {
    Q_OBJECT
public:
    SourceRowView(const QString& source, const QPixmap& icon, AppLanguage language, QWidget* parent = nullptr);

    const QPixmap& icon() const { return m_icon; }
    void setIcon(const QPixmap& icon);

protected:
    QString renameTitle() const override;
    QString deleteKey() const override { return QStringLiteral("deleteSource"); }
    void paintContent(QPainter& painter, const QRectF& area) override;

private:
    QPixmap m_icon;
};

} // namespace kestrum
