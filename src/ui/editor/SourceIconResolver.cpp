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

} // namespace

void SourceIconResolver::setEntryIconLookup(EntryIconLookup lookup)
{
    entryIconLookup() = std::move(lookup);
}

bool SourceIconResolver::isPlainIdentifier(const QString& identifier)
{
    return DesktopIconLocator::isValidIdentifier(identifier);
}

QPixmap SourceIconResolver::resolve(const QString& sourceName, const std::optional<QString>& identifier, int side)
{
    static QHash<QString, QPixmap> cache;
    const QString key = sourceName.toLower() + u'/' + QString::number(side);
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    QPixmap pixmap;
    if (identifier && isPlainIdentifier(*identifier)) {
        QIcon icon;
        if (const EntryIconLookup& lookup = entryIconLookup()) {
            if (const std::optional<QString> value = lookup(*identifier))
                icon = DesktopIconLocator().icon(*value, side);
        }
        if (icon.isNull())
            icon = QIcon::fromTheme(*identifier);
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
