// The Debian package of this build, made by CPack into a temporary folder:
// its control fields, its files, and the run-time data it asks for.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Keeps the two channels apart, so that a field or an architecture can be read from the output
// without warnings mixed in.
struct Finished {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Finished run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A program that does not start gives the default result, with exit code -1 and no output, so
    // callers that read only the text see an empty string.
    if (!process.waitForStarted(30000))
        return {};
    process.waitForFinished(600000);
    Finished r;
    r.out = process.readAllStandardOutput();
    r.err = process.readAllStandardError();
    r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return r;
}

// Package names of a Depends-style field, without versions or alternatives.
QSet<QString> names(const QString& field)
{
    // Commas separate requirements and bars separate alternatives, and each alternative counts as
    // a name of its own. For example, "libc6 (>= 2.38), a:any | b" gives libc6, a and b. Trimming
    // comes first because the blank after a comma would otherwise make the first section empty.
    QSet<QString> result;
    for (const QString& item : field.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        for (const QString& alternative : item.split(QLatin1Char('|'))) {
            const QString name = alternative.trimmed().section(QLatin1Char(' '), 0, 0).section(QLatin1Char(':'), 0, 0);
            if (!name.isEmpty())
                result.insert(name);
        }
    }
    return result;
}

// Every package scripts/deps.d names.
QSet<QString> listedDependencies()
{
    QSet<QString> result;
    QDirIterator it(QStringLiteral(KESTRUM_SOURCE_DIR "/scripts/deps.d"), {QStringLiteral("*.txt")}, QDir::Files);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& raw : file.readAll().split('\n')) {
            // Everything after a hash is a comment, and one line may name several packages: "cg3
            // apertium # tools" gives cg3 and apertium. A set is enough, as the same package may
            // be listed in more than one file.
            const QString line = QString::fromUtf8(raw).section(QLatin1Char('#'), 0, 0);
            for (const QString& name : line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
                result.insert(name);
        }
    }
    return result;
}

// One package for the whole suite: making it takes a while.
class PackageTest : public ::testing::Test {
protected:
    // Builds the package once from the CPack configuration of the build folder. The path is set
    // only when cpack succeeded and left exactly one matching file; otherwise deb stays null and
    // the log tells why.
    static void SetUpTestSuite()
    {
        folder = new QTemporaryDir;
        const Finished made = run(QStringLiteral(KESTRUM_CPACK_COMMAND),
                             {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                              QStringLiteral(KESTRUM_BUILD_DIR "/CPackConfig.cmake"), QStringLiteral("-B"),
                              folder->path()});
        log = new QString(QString::fromUtf8(made.out + made.err));
        const QStringList debs = QDir(folder->path()).entryList({QStringLiteral("kestrum_*.deb")}, QDir::Files);
        if (made.exitCode == 0 && debs.size() == 1)
            deb = new QString(folder->filePath(debs.first()));
    }
    static void TearDownTestSuite()
    {
        delete deb;
        delete log;
        delete folder;
        deb = nullptr;
        log = nullptr;
        folder = nullptr;
    }
    // Stops each test before its body when there is no package, since the bodies and field()
    // dereference deb without asking.
    void SetUp() override { ASSERT_NE(deb, nullptr) << "no package: " << log->toStdString(); }

    // Asked for a single field, dpkg-deb prints just its value. simplified() turns line breaks and
    // runs of blanks into single blanks and drops the final newline, so values compare directly. A
    // failed call gives an empty string.
    static QString field(const QString& name)
    {
        const Finished r = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), *deb, name});
        return QString::fromUtf8(r.out).simplified();
    }

    static inline QTemporaryDir* folder = nullptr;
    static inline QString* log = nullptr;
    static inline QString* deb = nullptr;
};

} // namespace

TEST_F(PackageTest, TheControlFieldsNameThisBuild)
{
    EXPECT_EQ(field(QStringLiteral("Package")), QStringLiteral("kestrum"));
    EXPECT_EQ(field(QStringLiteral("Version")), QStringLiteral(KESTRUM_VERSION));
    const Finished arch = run(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")});
    EXPECT_EQ(field(QStringLiteral("Architecture")), QString::fromUtf8(arch.out).trimmed());
    // The underscore after the version closes it off, so a longer version that merely begins with
    // this one does not match.
    EXPECT_TRUE(QFileInfo(*deb).fileName().startsWith(QStringLiteral("kestrum_" KESTRUM_VERSION "_")));
}

TEST_F(PackageTest, TheLibrariesOfTheProgramAndOfItsModuleAreDependencies)
{
    const QSet<QString> depends = names(field(QStringLiteral("Depends")));
    // From the program (Qt, SQLite, ICU, xcb) and from the vision module,
    // which the program loads itself (Tesseract, OpenCV).
    for (const char* library : {"libc6", "libqt6widgets6", "libqt6dbus6", "libsqlite3-0", "libxcb1", "libtesseract5",
                                "libopencv-objdetect406"}) {
        EXPECT_TRUE(depends.contains(QLatin1String(library))) << library << " in " << field("Depends").toStdString();
    }
    EXPECT_TRUE(depends.contains(QStringLiteral("fonts-material-design-icons-iconfont")));
}

// Compares two lists kept by hand in different places, in both directions: run-time data listed in
// scripts/deps.d must be in Depends or Recommends, and each recommended package must be listed
// there.
TEST_F(PackageTest, TheRunTimeDataTheTestsUseIsAskedFor)
{
    const QSet<QString> listed = listedDependencies();
    const QSet<QString> recommends = names(field(QStringLiteral("Recommends")));
    // The sum of two sets is their union, so it does not matter here whether the package requires
    // the data or only recommends it.
    const QSet<QString> wanted = recommends + names(field(QStringLiteral("Depends")));
    // Language data the tests install must reach users too.
    const QRegularExpression data(QStringLiteral(
        "^(tesseract-ocr-[a-z-]+|apertium|apertium-[a-z]+-[a-z]+|cg3|hunspell-[a-z-]+|mythes-[a-z-]+|wordnet-base"
        "|dict-freedict-[a-z-]+|opencv-data|fonts-material-design-icons-iconfont)$"));
    // Counts the names the pattern picked. Without the lower bound below, an empty list or a
    // pattern that no longer fits would let the loop pass without checking anything. The pattern
    // covers whole names: apertium-eng-spa is data, while apertium-eng is not.
    int matched = 0;
    for (const QString& name : listed) {
        if (!data.match(name).hasMatch())
            continue;
        ++matched;
        EXPECT_TRUE(wanted.contains(name)) << name.toStdString() << " is not in the package's dependencies";
    }
    EXPECT_GT(matched, 40);
    // And nothing is asked for that the tests never install.
    for (const QString& name : recommends)
        EXPECT_TRUE(listed.contains(name)) << name.toStdString() << " is not in scripts/deps.d";
}

// Unpacks the package without installing it and compares its complete file list with the expected
// one, so a file too many fails just like a missing one. Both lists are sorted because the
// directory iterator promises no order.
TEST_F(PackageTest, TheFilesAreThoseOfAnInstallUnderUsr)
{
    QTemporaryDir root;
    ASSERT_EQ(run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), *deb, root.path()}).exitCode, 0);
    QStringList files;
    QDirIterator it(root.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root.path()).relativeFilePath(it.next());
    files.sort();
    QStringList expected{QStringLiteral("usr/bin/kestrum"),
                         QStringLiteral("usr/" KESTRUM_INSTALL_LIBDIR "/kestrum/libkestrum-vision.so"),
                         QStringLiteral("usr/share/applications/org.kestrum.Kestrum.desktop"),
                         QStringLiteral("usr/share/dbus-1/services/org.kestrum.Kestrum.service"),
                         QStringLiteral("usr/share/metainfo/org.kestrum.Kestrum.metainfo.xml"),
                         QStringLiteral("usr/share/icons/hicolor/scalable/apps/org.kestrum.Kestrum.svg")};
    // The same sizes as kIconSizes in the install test; the two lists have to change together.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512})
        expected << QStringLiteral("usr/share/icons/hicolor/%1x%1/apps/org.kestrum.Kestrum.png").arg(size);
    expected.sort();
    EXPECT_EQ(files, expected);

    QFile service(root.filePath(QStringLiteral("usr/share/dbus-1/services/org.kestrum.Kestrum.service")));
    ASSERT_TRUE(service.open(QIODevice::ReadOnly));
    // The line breaks on both sides make this match the whole line, so a longer path or extra
    // arguments would fail.
    EXPECT_TRUE(service.readAll().contains("\nExec=/usr/bin/kestrum\n"));
    // Stripped: no debugging sections left in the program.
    const Finished sections = run(QStringLiteral("objdump"), {QStringLiteral("-h"), root.filePath(QStringLiteral("usr/bin/kestrum"))});
    // Must stop here on failure: empty output from a failed objdump would also lack the section
    // and pass the next check.
    ASSERT_EQ(sections.exitCode, 0);
    EXPECT_FALSE(sections.out.contains(".debug_info"));
}
