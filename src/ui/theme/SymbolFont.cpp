#include "SymbolFont.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QLoggingCategory>

namespace kestrum {
namespace {

Q_LOGGING_CATEGORY(lcSymbols, "kestrum.symbols")

QString loadFamily()
{
    const QString path = SymbolFont::installedPath();
    if (QFileInfo::exists(path)) {
        const int id = QFontDatabase::addApplicationFont(path);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (id >= 0 && !families.isEmpty())
            return families.first();
        qCWarning(lcSymbols) << "cannot load the symbol font" << path << "- symbols are not drawn";
        return {};
    }
    qCWarning(lcSymbols) << "symbol font missing at" << path
                         << "(package fonts-material-design-icons-iconfont) - symbols are not drawn";
    return {};
}

const QString& loadedFamily()
{
    static const QString family = loadFamily();
    return family;
}

// The file's bytes, read once for every thread.
const QByteArray& fileData()
{
    static const QByteArray data = [] {
        QFile file(SymbolFont::installedPath());
        if (!file.open(QIODevice::ReadOnly) || file.size() > 16 * 1024 * 1024)
            return QByteArray();
        return file.readAll();
    }();
    return data;
}

constexpr int kParsedPixelSize = 16;

} // namespace

QRawFont SymbolFont::rawFont(int pixelSize)
{
    // A raw font belongs to the thread that made it.
    thread_local QHash<int, QRawFont> bySize;
    const int size = qMax(1, pixelSize);
    if (const auto it = bySize.constFind(size); it != bySize.constEnd())
        return *it;
    // Parsing the file makes a face of its own (1-3 ms, more on a busy
    // machine): it is parsed once per thread and every size shares that face.
    thread_local const QRawFont parsed = [] {
        QRawFont font;
        if (!fileData().isEmpty())
            font.loadFromData(fileData(), kParsedPixelSize, QFont::PreferNoHinting);
        return font;
    }();
    QRawFont raw = parsed;
    if (raw.isValid() && size != kParsedPixelSize)
        raw.setPixelSize(size);
    bySize.insert(size, raw);
    return raw;
}

QString SymbolFont::installedPath()
{
    return QStringLiteral(
        "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
}

bool SymbolFont::isAvailable()
{
    return !loadedFamily().isEmpty();
}

QString SymbolFont::family()
{
    return loadedFamily();
}

QFont SymbolFont::font(int pixelSize)
{
    QFont f(loadedFamily());
    f.setPixelSize(qMax(1, pixelSize));
    // Never draw some other font's glyph for a code point we did not ask for.
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferAntialias));
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

} // namespace kestrum
