/*
 * Checks two gates of the icon locator: which names it accepts for a lookup, and which image files
 * it will load. The first test feeds names to the static validators. The second builds two
 * temporary folders, gives the locator one of them as its data folder, and asks for icons from
 * inside, outside, through a link and from broken paths. A refused or unreadable file shows up as
 * a null icon.
 */
#include "core/sidebar/DesktopIconLocator.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrum;

TEST(DesktopIconLocator, AcceptsOnlyPlainIdentifiersAndThemeNames)
{
    const struct {
        QString id;
        bool ok;
    } ids[] = {{"org.gnome.TextEditor", true}, {"firefox-esr", true}, {"a_b", true}, {"", false},
               {".hidden", false},            {"../../etc/passwd", false}, {"a/b", false}, {"a..b", false},
               {"name with space", false},    {QString(300, u'a'), false}};
    for (const auto& row : ids)
        EXPECT_EQ(DesktopIconLocator::isValidIdentifier(row.id), row.ok) << row.id.toStdString();
    EXPECT_TRUE(DesktopIconLocator::isValidThemeName("utilities-terminal"));
    EXPECT_TRUE(DesktopIconLocator::isValidThemeName("gtk+"));
    EXPECT_FALSE(DesktopIconLocator::isValidThemeName("../icon"));
    EXPECT_FALSE(DesktopIconLocator::isValidThemeName("icons/app"));
}

TEST(DesktopIconLocator, AnIconFileIsUsedOnlyInsideTheDataFolders)
{
    QTemporaryDir data, elsewhere;
    ASSERT_TRUE(QDir(data.path()).mkpath("icons"));
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::red);
    const QString inside = data.filePath("icons/app.png");
    const QString outside = elsewhere.filePath("app.png");
    // Both files are the same valid image, so a null icon for the outer one can only come from
    // where it lies, not from a failed decode.
    ASSERT_TRUE(image.save(inside));
    ASSERT_TRUE(image.save(outside));
    // A link inside that points outside is outside.
    const QString link = data.filePath("icons/link.png");
    ASSERT_TRUE(QFile::link(outside, link));

    const DesktopIconLocator locator({data.path()});
    EXPECT_TRUE(locator.isInsideDataDirs(inside));
    EXPECT_FALSE(locator.isInsideDataDirs(outside));
    EXPECT_FALSE(locator.isInsideDataDirs(link));
    // Begins with the data folder's path as text but climbs two levels, out of the folder, so
    // comparing bare prefixes would wrongly accept it.
    EXPECT_FALSE(locator.isInsideDataDirs(data.filePath("icons/../../x.png")));
    EXPECT_FALSE(locator.icon(inside, 16).isNull());
    EXPECT_TRUE(locator.icon(outside, 16).isNull());
    EXPECT_TRUE(locator.icon(link, 16).isNull());
    EXPECT_TRUE(locator.icon(data.filePath("icons/missing.png"), 16).isNull());
    EXPECT_TRUE(locator.icon("", 16).isNull());
    EXPECT_TRUE(locator.icon("relative/app.png", 16).isNull());

    // Not an image: nothing.
    QFile text(data.filePath("icons/notes.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not an image");
    text.close();
    EXPECT_TRUE(locator.icon(text.fileName(), 16).isNull());
}
