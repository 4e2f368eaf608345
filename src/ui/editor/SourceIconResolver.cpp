#include "SourceIconResolver.h"

#include "core/l10n/KestrumTheme.h"
#include "ui/theme/SymbolIcon.h"

#include <QHash>
#include <QIcon>
#include <QPalette>
#include <QRegularExpression>

namespace kestrum {

bool SourceIconResolver::isPlainIdentifier(const QString& identifier)
{
    static const QRegularExpression plain(QStringLiteral(R"(^[A-Za-z0-9_-][A-Za-z0-9._-]{0,254}$)"));
    return plain.match(identifier).hasMatch() && !identifier.contains(QStringLiteral(".."));
}

QPixmap SourceIconResolver::resolve(const QString& sourceName, const std::optional<QString>& identifier, int side)
{
    static QHash<QString, QPixmap> cache;
    const QString key = sourceName.toLower() + u'/' + QString::number(side);
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    QPixmap pixmap;
    if (identifier && isPlainIdentifier(*identifier)) {
        const QIcon icon = QIcon::fromTheme(*identifier);
        if (!icon.isNull())
            pixmap = icon.pixmap(side, side);
    }
    if (pixmap.isNull()) {
        QColor color = KestrumTheme::primary(QPalette());
        color.setAlphaF(0.55);
        pixmap = SymbolIcon::pixmap(QStringLiteral("square.stack.3d.up"), side, color);
    }
    cache.insert(key, pixmap);
    return pixmap;
}

} // namespace kestrum
