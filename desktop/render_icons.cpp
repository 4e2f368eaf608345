// Writes the application icon for the desktop's hicolor theme:
//   render_icons <folder> <size>...
// <folder>/<size>x<size>/apps/org.kestrum.Kestrum.png for each size, and
// <folder>/scalable/apps/org.kestrum.Kestrum.svg.
#include "ui/theme/KestrumLogoSvg.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>
#include <cstdio>

using namespace kestrum;

namespace {

const QString iconName = QStringLiteral("org.kestrum.Kestrum");

// Creates the missing parent folders first, since QSaveFile does not; a folder that already exists
// counts as success.
bool save(const QString& path, const QByteArray& bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The result of write() needs no check of its own: QSaveFile remembers a failed write, and
    // commit() then returns false and leaves an older file as it was.
    file.write(bytes);
    return file.commit();
}

bool savePng(const QString& path, int size)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    // The order matters: a failed encoding skips commit(), so the destructor drops the temporary
    // file and an earlier icon stays whole.
    return file.open(QIODevice::WriteOnly) && KestrumLogoSvg::image(size).save(&file, "PNG") && file.commit();
}

} // namespace

int main(int argc, char** argv)
{
    // A folder alone is enough: the loop below then has nothing to do and just the SVG is written.
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder> <size>...\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLatin1(argv[i]).toInt(&ok);
        // Sizes are checked as they are reached: with "48 5", the 48 icon is already written when
        // 5 ends the run with status 2.
        if (!ok || size < 8 || size > 1024) {
            std::fprintf(stderr, "render_icons: bad size %s\n", argv[i]);
            return 2;
        }
        const QString path = QStringLiteral("%1/%2x%2/apps/%3.png").arg(folder).arg(size).arg(iconName);
        if (!savePng(path, size)) {
            std::fprintf(stderr, "render_icons: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    const QString svg = QStringLiteral("%1/scalable/apps/%2.svg").arg(folder, iconName);
    if (!save(svg, KestrumLogoSvg::document())) {
        std::fprintf(stderr, "render_icons: cannot write %s\n", qPrintable(svg));
        return 1;
    }
    return 0;
}
