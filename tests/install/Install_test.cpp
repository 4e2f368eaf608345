// `cmake --install` of this build into temporary DESTDIRs: every file in its
// place, the desktop entry and metainfo accepted by the desktop's own
// validators, the icons drawn as the logo, and the installed program finding
// its vision module.
#include "core/l10n/L10n.h"
#include "core/settings/AutostartEntry.h"
#include "platform/vision/VisionModule.h"
#include "ui/shell/KestrumSessionService.h"
#include "ui/theme/KestrumLogoPainter.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

const QString kIcon = QStringLiteral("org.kestrum.Kestrum");
// The sizes drive both the list of expected files and the pixel checks, so a size added to the
// install must be added here too.
const QList<int> kIconSizes = {16, 22, 24, 32, 48, 64, 128, 256, 512};

// The exit code stays -1 unless the program started and ended normally, so a check for 0 also
// catches a crash or a missing tool.
struct Finished {
    int exitCode = -1;
    QString output;
};

// Runs a program to its end and gives back its exit code with both output channels merged, so
// messages on stderr show up in a failed test. An empty environment means the child inherits this
// process's own. A program that cannot be started gives -1 and a text saying so.
Finished run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment = {})
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    process.start();
    if (!process.waitForStarted(30000))
        return {-1, program + QStringLiteral(" did not start")};
    process.waitForFinished(300000);
    Finished result;
    result.output = QString::fromUtf8(process.readAll());
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

// The installed tree's files, relative to `root`, with their permissions.
QMap<QString, QFileDevice::Permissions> installedFiles(const QString& root)
{
    QMap<QString, QFileDevice::Permissions> files;
    // Hidden and System widen the listing to dot files and broken links, so a stray one in the
    // tree fails the comparison instead of going unnoticed.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        files.insert(QDir(root).relativeFilePath(it.filePath()), it.fileInfo().permissions());
    }
    return files;
}

// Reads the key=value lines of one group of an INI-like file, desktop entry or D-Bus service
// alike. A file that cannot be opened gives an empty map, so later comparisons with real values
// fail. Of a key given twice, the last value wins.
QMap<QString, QString> desktopGroup(const QString& path, const QString& group)
{
    QMap<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return keys;
    bool in = false;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        // Each header switches collecting on or off, so keys of the same name in another group are
        // not mixed in. Localised keys such as Comment[de] do not begin with a bracket and pass on
        // to the split below.
        if (line.startsWith(QLatin1Char('['))) {
            in = line == QLatin1Char('[') + group + QLatin1Char(']');
            continue;
        }
        // Splitting at the first equals sign keeps later ones in the value: a=b=c gives key a and
        // value b=c. Lines without a sign, or with nothing before it, are skipped.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (in && eq > 0)
            keys.insert(line.left(eq), line.mid(eq + 1));
    }
    return keys;
}

// Installs this build under `prefix` below `destdir`; empty when it worked,
// else what cmake said.
QString install(const QString& destdir, const QString& prefix)
{
    // The child's environment is replaced as a whole, so it starts as a copy of this one with
    // DESTDIR added. CMake puts DESTDIR in front of the prefix when it writes files: with /usr the
    // program lands in <destdir>/usr/bin, while paths written into the entries stay /usr/bin.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DESTDIR"), destdir);
    const Finished r = run(QStringLiteral(KESTRUM_CMAKE_COMMAND),
                           {QStringLiteral("--install"), QStringLiteral(KESTRUM_BUILD_DIR), QStringLiteral("--prefix"),
                            prefix},
                           environment);
    // The suffix keeps the result non-empty even when cmake failed without a word, because an
    // empty string means success to the callers.
    return r.exitCode == 0 ? QString() : r.output + QStringLiteral(" (no result)");
}

// One install under /usr for the suite: the program alone is large.
class InstallTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite; the tests share the installed tree and must
    // only read it. A failed install is kept as text here and reported by SetUp.
    static void SetUpTestSuite()
    {
        destdir = new QTemporaryDir;
        failure = new QString(install(destdir->path(), QStringLiteral("/usr")));
    }
    // Deleting the QTemporaryDir removes the installed tree from disk, so no path into it may
    // outlive the suite.
    static void TearDownTestSuite()
    {
        delete destdir;
        delete failure;
        destdir = nullptr;
        failure = nullptr;
    }
    // A fatal failure here makes GoogleTest skip the test body, so after a failed install each
    // test reports cmake's output rather than a row of missing files.
    void SetUp() override
    {
        ASSERT_TRUE(destdir->isValid());
        ASSERT_TRUE(failure->isEmpty()) << failure->toStdString();
    }
    static QString path(const QString& relative) { return destdir->path() + QLatin1Char('/') + relative; }

    static inline QTemporaryDir* destdir = nullptr;
    static inline QString* failure = nullptr;
};

// Draws the logo straight from the painter as the reference for the installed SVG. The fill is
// needed because a new QImage holds uninitialised pixels, which would show wherever the logo
// leaves the background clear.
QImage painted(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    KestrumLogoPainter::paint(painter, QRectF(0, 0, size, size), true);
    return image;
}

// Mean of the channel differences over the whole image, 0 to 255.
double meanDifference(const QImage& a, const QImage& b)
{
    // Both images must have the same size, since the loops run over the first one's bounds. The
    // shared format makes the channels comparable. Dividing by four channels per pixel means that
    // images differing by 8 in one channel everywhere give 8 / 4 = 2.0.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row);
            const QRgb q = y.pixel(col, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q))
                + std::abs(qAlpha(p) - qAlpha(q));
        }
    }
    return sum / (4.0 * x.width() * x.height());
}

} // namespace

TEST_F(InstallTest, EveryFileLandsInItsPlaceWithItsPermissions)
{
    const QString lib = QStringLiteral("usr/" KESTRUM_INSTALL_LIBDIR);
    QMap<QString, QFileDevice::Permissions> expected;
    // Owner, group and others (the "user" bits repeat the owner's here).
    const QFileDevice::Permissions mask(0x7077);
    // Qt gives each class of user one hex digit, with read 4, write 2 and execute 1. So 0x7055 is
    // the usual mode 755 and 0x6044 is 644. The vision module counts as data: a shared library
    // needs no execute bit to be loaded.
    const QFileDevice::Permissions program(0x7055);
    const QFileDevice::Permissions data(0x6044);
    expected.insert(QStringLiteral("usr/bin/kestrum"), program);
    expected.insert(lib + QStringLiteral("/kestrum/libkestrum-vision.so"), data);
    expected.insert(QStringLiteral("usr/share/applications/org.kestrum.Kestrum.desktop"), data);
    expected.insert(QStringLiteral("usr/share/dbus-1/services/org.kestrum.Kestrum.service"), data);
    expected.insert(QStringLiteral("usr/share/metainfo/org.kestrum.Kestrum.metainfo.xml"), data);
    for (int size : kIconSizes)
        expected.insert(QStringLiteral("usr/share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(kIcon), data);
    expected.insert(QStringLiteral("usr/share/icons/hicolor/scalable/apps/%1.svg").arg(kIcon), data);

    const auto files = installedFiles(destdir->path());
    // QMap keeps its keys sorted, so the two lists compare without regard to directory order, and
    // both missing and extra files fail. A missing file also fails in the loop below, where its
    // permissions default to none.
    EXPECT_EQ(files.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(files.value(it.key()) & mask, it.value()) << it.key().toStdString();
}

// Gives the module lookup the installed bin folder, as if the program ran from there, and then
// really loads what it finds. An empty why() stands for a load without error, and its text
// explains a failure.
TEST_F(InstallTest, TheInstalledProgramFindsAndLoadsItsVisionModule)
{
    const QString module = VisionModule::defaultPath(path(QStringLiteral("usr/bin")));
    EXPECT_EQ(module, path(QStringLiteral("usr/" KESTRUM_INSTALL_LIBDIR "/kestrum/libkestrum-vision.so")));
    VisionModule loaded(module);
    EXPECT_TRUE(loaded.why().isEmpty()) << loaded.why().toStdString();
    EXPECT_NE(loaded.textRecognizer(), nullptr);
}

TEST_F(InstallTest, TheDesktopEntryAndMetainfoPassTheirValidators)
{
    const QString desktop = path(QStringLiteral("usr/share/applications/org.kestrum.Kestrum.desktop"));
    // An exit code of 0 is not enough here: the validator can print warnings and hints and still
    // succeed, so its output must be empty as well.
    const Finished entry = run(QStringLiteral("desktop-file-validate"), {desktop});
    EXPECT_EQ(entry.exitCode, 0) << entry.output.toStdString();
    EXPECT_TRUE(entry.output.trimmed().isEmpty()) << entry.output.toStdString();

    const QString metainfo = path(QStringLiteral("usr/share/metainfo/org.kestrum.Kestrum.metainfo.xml"));
    // Without network access the result does not depend on whether linked pages or screenshots can
    // be reached. Colour codes are off so that the search for the warning mark works on plain
    // text.
    const Finished appstream = run(QStringLiteral("appstreamcli"), {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                                              QStringLiteral("--no-color"), metainfo});
    EXPECT_EQ(appstream.exitCode, 0) << appstream.output.toStdString();
    EXPECT_FALSE(appstream.output.contains(QStringLiteral("W:"))) << appstream.output.toStdString();
}

TEST_F(InstallTest, TheDesktopEntryStartsTheInstalledProgramAndNamesItsWindowsAndIcon)
{
    const auto keys = desktopGroup(path(QStringLiteral("usr/share/applications/org.kestrum.Kestrum.desktop")),
                                   QStringLiteral("Desktop Entry"));
    // The path must come from the prefix alone; a trace of the temporary DESTDIR would point to a
    // folder that is gone after the install.
    EXPECT_EQ(keys.value(QStringLiteral("Exec")), QStringLiteral("/usr/bin/kestrum"));
    EXPECT_EQ(keys.value(QStringLiteral("Icon")), kIcon);
    EXPECT_EQ(keys.value(QStringLiteral("Name")), QStringLiteral("Kestrum"));
    // Qt's X11 windows carry the application name as their class.
    EXPECT_EQ(keys.value(QStringLiteral("StartupWMClass")), QStringLiteral("Kestrum"));
    EXPECT_EQ(keys.value(QStringLiteral("Comment")), L10n::text(QStringLiteral("appSubtitle"), AppLanguage::en));
    // English is the plain Comment key, the fallback for locales without their own, so the loop
    // leaves it out. Each other language needs a Comment[code] line equal to the program's own
    // text; changing appSubtitle means changing the entry too.
    for (AppLanguage language : allAppLanguages()) {
        if (language == AppLanguage::en)
            continue;
        const QString key = QStringLiteral("Comment[%1]").arg(rawValue(language));
        EXPECT_EQ(keys.value(key), L10n::text(QStringLiteral("appSubtitle"), language)) << key.toStdString();
    }
}

TEST_F(InstallTest, TheSessionServiceFileStartsTheInstalledProgramForTheAppsBusName)
{
    const auto keys = desktopGroup(path(QStringLiteral("usr/share/dbus-1/services/org.kestrum.Kestrum.service")),
                                   QStringLiteral("D-BUS Service"));
    EXPECT_EQ(keys.value(QStringLiteral("Name")), KestrumSessionService::serviceName);
    EXPECT_EQ(keys.value(QStringLiteral("Exec")), QStringLiteral("/usr/bin/kestrum"));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("usr/bin/kestrum"))).isExecutable());
}

// Makes its own install, apart from the suite's, because the prefix is written into the entries.
// Blanks, quotes and a dollar sign are characters that need quoting in an Exec line.
TEST(InstallElsewhere, APrefixWithBlanksAndQuotesIsQuotedInTheEntries)
{
    QTemporaryDir destdir;
    const QString prefix = QStringLiteral("/opt/My \"Kestrum\" $1");
    const QString failure = install(destdir.path(), prefix);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    const auto path = [&](const QString& relative) { return destdir.filePath(relative); };
    const QString program = prefix + QStringLiteral("/bin/kestrum");
    // mid(1) drops the leading slash, since QTemporaryDir::filePath takes only relative names and
    // gives an empty string for an absolute one.
    const QString desktop = path(prefix.mid(1) + QStringLiteral("/share/applications/org.kestrum.Kestrum.desktop"));
    const auto entry = desktopGroup(desktop, QStringLiteral("Desktop Entry"));
    EXPECT_EQ(entry.value(QStringLiteral("Exec")), AutostartEntry::quotedExecArgument(program));
    const Finished validate = run(QStringLiteral("desktop-file-validate"), {desktop});
    EXPECT_EQ(validate.exitCode, 0) << validate.output.toStdString();
    const auto service = desktopGroup(path(prefix.mid(1) + QStringLiteral("/share/dbus-1/services/org.kestrum.Kestrum.service")),
                                      QStringLiteral("D-BUS Service"));
    // Spelled out rather than computed: the whole path stands in double quotes, with a backslash
    // before each inner quote and before the dollar sign.
    EXPECT_EQ(service.value(QStringLiteral("Exec")), QStringLiteral("\"/opt/My \\\"Kestrum\\\" \\$1/bin/kestrum\""));
    // The program still finds its module there.
    EXPECT_TRUE(QFileInfo::exists(VisionModule::defaultPath(path(prefix.mid(1) + QStringLiteral("/bin")))));
}

TEST_F(InstallTest, TheIconsAreTheLogoAtEverySize)
{
    for (int size : kIconSizes) {
        SCOPED_TRACE(size);
        const QImage icon(path(QStringLiteral("usr/share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(kIcon)));
        // An icon that is missing or unreadable loads as a null image of size 0 x 0, so this stops
        // the test before any pixel is read.
        ASSERT_EQ(icon.size(), QSize(size, size));
        const auto at = [&](qreal gx, qreal gy) {
            return icon.pixelColor(KestrumLogoPainter::gridPoint(QRectF(0, 0, size, size), gx, gy).toPoint());
        };
        // The margin around the black square is clear.
        EXPECT_EQ(at(4, 4).alpha(), 0);
        EXPECT_EQ(at(145, 145).alpha(), 0);
        // The sizes 16, 22 and 24 are checked only for their dimensions and clear corners; the
        // colour samples start at 32.
        if (size >= 32) {
            // Between two bands the square shows black; on the V's left arm
            // inside the middle band, white.
            EXPECT_EQ(at(75, 61).rgba(), qRgba(0, 0, 0, 255));
            const QColor onV = at(59, 75);
            EXPECT_GT(onV.lightness(), 240) << onV.name().toStdString();
            EXPECT_EQ(onV.alpha(), 255);
        }
    }
    QSvgRenderer svg(path(QStringLiteral("usr/share/icons/hicolor/scalable/apps/%1.svg").arg(kIcon)));
    ASSERT_TRUE(svg.isValid());
    EXPECT_EQ(svg.viewBoxF(), QRectF(0, 0, 150, 150));
    // From the grid's size up, where the painter's one-pixel minimum for the
    // brackets is not reached.
    for (int size : {150, 300}) {
        QImage drawn(size, size, QImage::Format_ARGB32);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        svg.render(&painter, QRectF(0, 0, size, size));
        // Painting has to be finished before the image is compared, because the painter would
        // otherwise still be active on it.
        painter.end();
        // Antialiasing differs along edges only.
        EXPECT_LT(meanDifference(drawn, painted(size)), 2.0) << size;
    }
}
