#pragma once
// Where a render test puts its pictures for people to look at: the folder
// `area` under KESTRUM_REVIEW_IMAGES_DIR when that is set (docs/images when
// the pictures are refreshed), else a temporary folder of the test program.

#include <QDir>
#include <QString>
#include <QTemporaryDir>

namespace kestrum::test {

inline QString reviewImagesFolder(const QString& area)
{
    static QTemporaryDir temp;
    const QString wanted = qEnvironmentVariable("KESTRUM_REVIEW_IMAGES_DIR");
    if (wanted.isEmpty())
        return temp.path();
    QDir(wanted).mkpath(area);
    return QDir(wanted).filePath(area);
}

} // namespace kestrum::test
