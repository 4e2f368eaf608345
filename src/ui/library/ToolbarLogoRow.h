#pragma once

#include <QWidget>

namespace kestrum {

// The product logo and name at the left of the toolbar, over the sidebar
// column. It never takes the pointer: clicks reach whatever lies beneath.
class ToolbarLogoRow : public QWidget {
    Q_OBJECT
public:
    explicit ToolbarLogoRow(QWidget* parent = nullptr);

    static QString productName() { return QStringLiteral("KESTRUM PRO"); }
    static constexpr int logoSide = 36;

    QSize sizeHint() const override;
};

} // namespace kestrum
