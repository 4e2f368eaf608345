// Heap held by the capture index's two per-prompt tables for a library of N
// text prompts with five tags each (the shapes bench_seed_library makes),
// measured with mallinfo2 around building them.
// Usage: bench_index_memory [N (default 100000)]
#include "HeapInUse.h"
#include "core/captureindex/FoldedTextIndex.h"
#include "core/captureindex/TagLibraryTally.h"
#include "core/store/PromptFileNames.h"

#include <QCoreApplication>
#include <cstdio>

using namespace kestrum;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = app.arguments().size() > 1 ? app.arguments()[1].toInt() : 100000;
    const QString folder = QStringLiteral("/home/user/.local/share/Kestrum/Data");
    const QStringList words = {"design", "code", "rust", "email", "recipe", "travel", "budget", "poem"};
    QList<QUuid> ids;
    for (int i = 0; i < count; ++i)
        ids.append(QUuid::createUuid());

    const double start = heapInUseMiB();
    FoldedTextIndex texts(folder);
    for (int i = 0; i < count; ++i)
        texts.set(FoldedTextIndex::Entry{ids[i], i, QDateTime::currentDateTimeUtc(),
                                         folder + QLatin1Char('/') + PromptFileNames::text(ids[i]),
                                         FoldedTextIndex::hashOf(QString::number(i))});
    const double afterTexts = heapInUseMiB();
    TagLibraryTally tally;
    for (int i = 0; i < count; ++i) {
        QStringList names;
        for (int t = 0; t < 5; ++t)
            names.append(QString(words[(i + t) % words.size()]));
        tally.set(ids[i], TagLibraryContext::CountedPrompt{QStringLiteral("code"), names});
    }
    const double afterTally = heapInUseMiB();
    std::printf("%d prompts: text index %.1f MiB, tag tally %.1f MiB\n", count, afterTexts - start,
                afterTally - afterTexts);
    return texts.size() == count && tally.promptCount() == count ? 0 : 1;
}
