// The library at scale as a user meets it: for each library size (default
// 0, 10,000 and 100,000 prompts) a generated library in a home of its own,
// the real `kestrum` binary on a private X display with a window manager
// and a tray and a private session bus, and one table of what a user waits
// for, side by side, with the library window's operations driven over the
// accessibility bus. See bench/README-scale.md.
//
// Usage: bench_scale --app PATH [--counts 0,10000,100000] [--display :202]
//                    [--work DIR] [--captures 100] [--after-captures-wait 60]
//                    [--settle-cap 300] [--lexicons DIR] [--keep]
//        bench_scale --generate DIR --counts N [--screenshot-every K]   (a library only)
#include "AppWindows.h"
#include "Atspi.h"
#include "ScaleLibrary.h"
#include "ScaleRun.h"
#include "StallProbe.h"
#include "XDesktop.h"

#include "platform/lexical/LexicalSentenceEmbedder.h"
#include "platform/lexical/LexicalSources.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace kestrum;
using namespace kestrum::bench;

namespace {

// Prepares the lexicons in the folder unless its marker file says a former run got to the end.
// False means the marker could not be created; a language the embedder does not have is skipped
// and is no failure.
bool buildLexicons(const QString& folder)
{
    if (QFile::exists(folder + QStringLiteral("/.built")))
        return true;
    std::fprintf(stderr, "building the lexicons once into %s\n", qPrintable(folder));
    QDir().mkpath(folder);
    lexical::LexicalEmbedderOptions options;
    options.cacheDirectory = folder;
    const lexical::LexicalSentenceEmbedder embedder(options);
    for (const QString& language : lexical::LexicalSourceLocator::knownLanguages()) {
        if (embedder.hasLanguage(language))
            embedder.prepare(language);
    }
    // Written last, so a build that was interrupted leaves no marker and is done again next time.
    QFile marker(folder + QStringLiteral("/.built"));
    return marker.open(QIODevice::WriteOnly);
}

// The first three fields of the line, the averages over 1, 5 and 15 minutes: "0.42 0.36 0.30 2/512
// 1234" gives "0.42 0.36 0.30". A question mark stands in when the file cannot be opened.
QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2)
                                          : QStringLiteral("?");
}

// Both lists must have the same length and order: the headings come from counts, the cells from
// results, and nothing else ties a column to its size.
void printTable(const QList<int>& counts, const QList<ScaleRun::Figures>& results)
{
    // A row that only some sizes have (the window steps need prompts) goes
    // after the row it follows there.
    QStringList rows;
    for (const ScaleRun::Figures& figures : results) {
        // The place just after the last row matched or inserted for this size. With rows A, D from
        // the first size and A, B, C, D from the second: A is found and sets it to 1, B goes in at
        // 1, C at 2, and D is then found at 3, giving A, B, C, D.
        qsizetype at = 0;
        for (const auto& [row, value] : figures) {
            const qsizetype found = rows.indexOf(row);
            if (found >= 0) {
                at = found + 1;
                continue;
            }
            rows.insert(at, row);
            ++at;
        }
    }
    std::printf("\n| step |");
    // A fixed locale keeps the headings alike on every machine: 10000 prints as 10,000.
    for (int count : counts)
        std::printf(" %s prompts |", qPrintable(QLocale(QLocale::English).toString(count)));
    std::printf("\n|---|");
    for (qsizetype i = 0; i < counts.size(); ++i)
        std::printf("---|");
    std::printf("\n");
    for (const QString& row : rows) {
        std::printf("| %s |", qPrintable(row));
        for (const ScaleRun::Figures& figures : results) {
            // Stays a dash when this size has no such row. If a row was noted twice, the later
            // value wins, as the search does not stop at the first.
            QString value = QStringLiteral("–");
            for (const auto& [name, v] : figures) {
                if (name == row)
                    value = v;
            }
            std::printf(" %s |", qPrintable(value));
        }
        std::printf("\n");
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption appOption(QStringLiteral("app"), QStringLiteral("the kestrum binary"), QStringLiteral("path"));
    const QCommandLineOption countsOption(QStringLiteral("counts"), QStringLiteral("library sizes"),
                                          QStringLiteral("list"), QStringLiteral("0,10000,100000"));
    const QCommandLineOption displayOption(QStringLiteral("display"), QStringLiteral("X display to start"),
                                           QStringLiteral("name"), QStringLiteral(":202"));
    const QCommandLineOption workOption(QStringLiteral("work"), QStringLiteral("work folder"), QStringLiteral("dir"));
    const QCommandLineOption capturesOption(QStringLiteral("captures"), QStringLiteral("text captures"),
                                            QStringLiteral("n"), QStringLiteral("100"));
    const QCommandLineOption waitOption(QStringLiteral("after-captures-wait"),
                                        QStringLiteral("seconds before the memory after the captures"),
                                        QStringLiteral("s"), QStringLiteral("60"));
    const QCommandLineOption settleOption(QStringLiteral("settle-cap"), QStringLiteral("longest wait for idle"),
                                          QStringLiteral("s"), QStringLiteral("300"));
    const QCommandLineOption lexiconsOption(QStringLiteral("lexicons"), QStringLiteral("compiled lexicons folder"),
                                            QStringLiteral("dir"));
    const QCommandLineOption keepOption(QStringLiteral("keep"), QStringLiteral("keep the work folder"));
    const QCommandLineOption generateOption(QStringLiteral("generate"),
                                            QStringLiteral("only write a library of the first count into dir"),
                                            QStringLiteral("dir"));
    const QCommandLineOption screenshotsOption(QStringLiteral("screenshot-every"),
                                               QStringLiteral("with --generate: every n-th prompt a screenshot"),
                                               QStringLiteral("n"), QStringLiteral("0"));
    parser.addOptions({appOption, countsOption, displayOption, workOption, capturesOption, waitOption, settleOption,
                       lexiconsOption, keepOption, generateOption, screenshotsOption});
    parser.process(app);

    QList<int> counts;
    // Empty parts are dropped and blanks trimmed, so "0, 10000,,5" gives three sizes. A negative
    // or unreadable part ends the program with 2, the code for wrong usage; failures while working
    // give 1.
    for (const QString& part : parser.value(countsOption).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = part.trimmed().toInt(&ok);
        if (!ok || n < 0) {
            std::fprintf(stderr, "not a library size: %s\n", qPrintable(part));
            return 2;
        }
        counts.append(n);
    }
    if (counts.isEmpty())
        return 2;

    // Handled before the binary is checked and before any desktop or work folder exists, so it
    // needs none of them. Only the first size counts, and with the default list that is 0, so a
    // useful library needs --counts as well.
    if (parser.isSet(generateOption)) {
        QElapsedTimer timer;
        timer.start();
        QString error;
        ScaleLibrary::Options options;
        options.count = counts.first();
        // Negative or unreadable input becomes 0, the option's default.
        options.screenshotEvery = std::max(0, parser.value(screenshotsOption).toInt());
        if (!ScaleLibrary::write(parser.value(generateOption), options, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        std::printf("%d prompts in %.1f s\n", options.count, timer.elapsed() / 1000.0);
        return 0;
    }

    if (!parser.isSet(appOption) || !QFile::exists(parser.value(appOption))) {
        std::fprintf(stderr, "--app must name the kestrum binary\n");
        return 2;
    }
    // Declared before the desktop and therefore destroyed after it: the processes that keep
    // sockets and logs in the folder are stopped before it is deleted. It stays null when --work
    // is given, and then the folder itself is left in place at the end.
    std::unique_ptr<QTemporaryDir> temporary;
    QString work = parser.value(workOption);
    if (work.isEmpty()) {
        temporary = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kestrum-scale.XXXXXX"));
        temporary->setAutoRemove(!parser.isSet(keepOption));
        work = temporary->path();
    }
    QDir().mkpath(work);
    std::fprintf(stderr, "work folder %s\n", qPrintable(work));
    // The default lies inside the work folder, so with a temporary one the lexicons are built anew
    // on each start. Naming a folder lets later starts find the marker and skip the build.
    const QString lexicons = parser.isSet(lexiconsOption) ? parser.value(lexiconsOption)
                                                          : work + QStringLiteral("/lexicons");
    // Done before the desktop starts and the load is first read, so the build is not part of any
    // size's run.
    if (!buildLexicons(lexicons))
        return 1;

    // One desktop serves all the sizes. It is declared before the window watcher and the probe, so
    // both are gone before its X server is stopped.
    XDesktop desktop(parser.value(displayOption), work);
    QString error;
    if (!desktop.start(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    AppWindows windows(desktop.display());
    StallProbe probe(desktop.display());
    if (!windows.ok() || !probe.ok()) {
        std::fprintf(stderr, "cannot watch the display (XTEST missing?)\n");
        return 1;
    }

    const QString loadBefore = loadAverage();
    QList<ScaleRun::Figures> results;
    for (int count : counts) {
        ScaleRun::Settings settings;
        settings.program = QFileInfo(parser.value(appOption)).absoluteFilePath();
        // A folder per size, such as n10000, keeps one library's files apart from the next.
        settings.work = work + QStringLiteral("/n") + QString::number(count);
        settings.lexicons = QFileInfo(lexicons).absoluteFilePath();
        settings.busAddress = desktop.busAddress();
        settings.display = desktop.display();
        settings.count = count;
        settings.captures = parser.value(capturesOption).toInt();
        // The options are in seconds and the settings in milliseconds: the default 60 becomes
        // 60000.
        settings.afterCapturesWaitMs = parser.value(waitOption).toInt() * 1000;
        settings.settleCapMs = parser.value(settleOption).toInt() * 1000;
        // The accessibility client and the run are new for each size, while the window watcher and
        // the probe are shared.
        Atspi atspi(desktop.busAddress());
        ScaleRun run(settings, windows, probe, atspi);
        if (!run.run())
            std::fprintf(stderr, "the run with %d prompts stopped early\n", count);
        // Appended even after a run that stopped early, because printTable() pairs columns by
        // position. Steps it did not reach show as dashes, and the exit code remains 0.
        results.append(run.figures());
        // Removed before the next size begins, so large libraries do not pile up on the disk. This
        // applies under a given --work too; --keep is what retains them.
        if (!parser.isSet(keepOption))
            QDir(settings.work).removeRecursively();
    }
    std::printf("load average before: %s, after: %s\n", qPrintable(loadBefore), qPrintable(loadAverage()));
    printTable(counts, results);
    return 0;
}
