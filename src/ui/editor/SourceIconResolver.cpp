#include "SourceIconResolver.h"

#include "core/l10n/KestrumTheme.h"
#include "core/sidebar/DesktopIconLocator.h"
#include "ui/theme/SymbolIcon.h"

#include <QHash>
#include <QIcon>
#include <QPalette>

namespace kestrum {
namespace {

SourceIconResolver::EntryIconLookup& entryIconLookup()
{
    static SourceIconResolver::EntryIconLookup lookup;
    return lookup;
}

QHash<QString, QPixmap>& iconCache()
{
    static QHash<QString, QPixmap> cache;
    return cache;
}

QString cacheKey(const QString& sourceName, int side)
{
    return sourceName.toLower() + u'/' + QString::number(side);
}

} // namespace

void SourceIconResolver::setEntryIconLookup(EntryIconLookup lookup)
{
    entryIconLookup() = std::move(lookup);
}

bool SourceIconResolver::isPlainIdentifier(const QString& identifier)
{
    return DesktopIconLocator::isValidIdentifier(identifier);
}

QPixmap SourceIconResolver::fallback(int side)
{
    QColor color = KestrumTheme::primary(QPalette());
    color.setAlphaF(0.55);
    return SymbolIcon::pixmap(QStringLiteral("square.stack.3d.up"), side, color);
}

void SourceIconResolver::prepareTheme()
{
    (void)QIcon::hasThemeIcon(QStringLiteral("application-x-executable"));
}

std::optional<QPixmap> SourceIconResolver::resolveWithoutLookup(const QString& sourceName,
                                                                const std::optional<QString>& identifier, int side)
{
    const QString key = cacheKey(sourceName, side);
    if (const auto it = iconCache().constFind(key); it != iconCache().constEnd())
        return *it;
    if (identifier && isPlainIdentifier(*identifier))
        return std::nullopt;
    const QPixmap pixmap = fallback(side);
    iconCache().insert(key, pixmap);
    return pixmap;
}

QPixmap SourceIconResolver::resolve(const QString& sourceName, const std::optional<QString>& identifier, int side)
{
    if (std::optional<QPixmap> known = resolveWithoutLookup(sourceName, identifier, side))
        return *known;
    QPixmap pixmap;
    QIcon icon;
    if (const EntryIconLookup& lookup = entryIconLookup()) {
        if (const std::optional<QString> value = lookup(*identifier))
            icon = DesktopIconLocator().icon(*value, side);
    }
    if (icon.isNull())
        icon = QIcon::fromTheme(*identifier);
    if (!icon.isNull())
        pixmap = icon.pixmap(side, side);
    if (pixmap.isNull())
        pixmap = fallback(side);
    iconCache().insert(cacheKey(sourceName, side), pixmap);
    return pixmap;
}

} // namespace kestrum
