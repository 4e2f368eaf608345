// The library window's word index for N prompts shaped as the scale harness
// writes them (a title, a source, five tags, a text of about 450 characters):
// the time to build it, the heap it holds once built (mallinfo2 around the
// build), and one query that needs the rows' fields (two words, so every row
// holding both is tested in its fields).
// Usage: bench_word_index [N (default 100000)]
#include "HeapInUse.h"
#include "core/librarywindow/LibraryQuery.h"
#include "core/librarywindow/LibraryRecord.h"
#include "core/librarywindow/LibraryText.h"
#include "core/librarywindow/LibraryWordIndex.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringMatcher>
#include <algorithm>
#include <cstdio>
#include <random>

using namespace kestrum;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = app.arguments().size() > 1 ? app.arguments()[1].toInt() : 100000;
    const QStringList vocabulary = {
        "garden", "window", "coffee", "poetry", "refactor", "parser", "budget", "travel", "recipe", "email",
        "design", "summary", "release", "kernel", "letter", "meeting", "invoice", "museum", "harbour", "lantern",
        "quiet", "bright", "careful", "simple", "review", "draft", "answer", "question", "morning", "evening"};
    std::mt19937 random(42);
    const auto word = [&] { return vocabulary[int(random() % vocabulary.size())]; };
    QList<LibraryRecord> records;
    LibrarySearchTexts texts;
    records.reserve(count);
    for (int i = 0; i < count; ++i) {
        LibraryRecord r;
        r.id = QUuid::createUuid();
        r.title = word() + u' ' + word() + u' ' + QString::number(i);
        r.sourceApp = QStringLiteral("Text Editor");
        for (int t = 0; t < 5; ++t)
            r.tags.append(word());
        r.foldedTitle = LibraryText::searchForm(r.title);
        r.foldedSource = LibraryText::searchForm(r.sourceApp);
        for (const QString& tag : std::as_const(r.tags))
            r.foldedTags.append(LibraryText::searchForm(tag));
        QString text;
        while (text.size() < 450)
            text += word() + (random() % 9 == 0 ? QStringLiteral(". ") : QStringLiteral(" "));
        texts.text.insert(r.id, LibraryText::searchForm(text));
        records.append(std::move(r));
    }

    QList<double> builds;
    double held = 0;
    std::shared_ptr<const LibraryWordIndex> index;
    for (int run = 0; run < 3; ++run) {
        index.reset();
        const double before = heapInUseMiB();
        QElapsedTimer timer;
        timer.start();
        index = LibraryWordIndex::build(records, texts);
        builds.append(double(timer.nsecsElapsed()) / 1e6);
        held = heapInUseMiB() - before;
    }
    std::sort(builds.begin(), builds.end());

    const QStringMatcher matcher(QStringLiteral("garden window"), Qt::CaseSensitive);
    QList<double> scans;
    qsizetype found = 0;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        found = 0;
        for (qsizetype slot = 0; slot < index->slotCount(); ++slot)
            found += index->slotContains(slot, matcher) ? 1 : 0;
        scans.append(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(scans.begin(), scans.end());

    std::printf("prompts %d, words %lld\n", count, static_cast<long long>(index->wordCount()));
    std::printf("build, median of 3: %.0f ms\n", builds[1]);
    std::printf("heap held by the index: %.1f MiB\n", held);
    std::printf("\"garden window\" tested in every row's fields, median of 5: %.1f ms (%lld rows)\n", scans[2],
                static_cast<long long>(found));
    return 0;
}
