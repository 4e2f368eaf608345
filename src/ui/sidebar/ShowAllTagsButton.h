#pragma once

#include "core/settings/AppLanguage.h"

#include <QAbstractButton>
#include <optional>

namespace kestrum {

// The last item of the open tags section: "Show all tags", the number of
// every tag of the library and a chevron, on a faint rounded fill.
class ShowAllTagsButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ShowAllTagsButton(QWidget* parent = nullptr);

    // The count is written as `language` writes numbers.
    void setState(const QString& title, std::optional<qint64> count, AppLanguage language);
    std::optional<qint64> count() const { return m_count; }
    QString countText() const;

    QSize sizeHint() const override { return {200, 32}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<qint64> m_count = 0;
    AppLanguage m_language = AppLanguage::en;
};

} // namespace kestrum
