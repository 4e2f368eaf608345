#pragma once

// Generated rows of the library window that vary the way its lists care
// about: ties in every sort key, every capture type, archived and favourite
// prompts, and texts only some prompts have. Each test brings its own words.

#include "core/librarywindow/LibraryQuery.h"
#include "core/librarywindow/LibraryRecord.h"
#include "core/librarywindow/LibraryText.h"

#include <QDateTime>
#include <QStringList>
#include <QUuid>
#include <functional>

namespace kestrum::test {

struct VariedWords {
    QStringList titles;
    QStringList categories;
    QStringList sources;
    QStringList tags;
    // Record i has i % tagCycle tags.
    int tagCycle = 3;
    // Record i's title ends in a number, unless i is a multiple of
    // bareTitleCycle (none is when 0).
    int bareTitleCycle = 0;
    // Every seventh record's recognised text; %1 is the record's number.
    QString recognisedText;
    // The file text of even record i.
    std::function<QString(int)> text;
};

struct VariedLibrary {
    QList<LibraryRecord> records;
    LibrarySearchTexts texts;
};

inline LibraryRecord variedRecord(const VariedWords& words, int i)
{
    static const QList<PromptCaptureType> types = {PromptCaptureType::text, PromptCaptureType::textWithScreenshot,
                                                   PromptCaptureType::screenshot};
    const bool bareTitle = words.bareTitleCycle > 0 && i % words.bareTitleCycle == 0;
    PromptItem p;
    p.id = QUuid::createUuid();
    p.title = words.titles[i % words.titles.size()] + (bareTitle ? QString() : QStringLiteral(" %1").arg(i % 17));
    p.category = words.categories[i % words.categories.size()];
    p.sourceApp = words.sources[(i / 3) % words.sources.size()];
    p.captureTypeRaw = rawValue(types[(i / 2) % types.size()]);
    p.isFavorite = i % 5 == 0;
    p.isArchived = i % 11 == 0;
    // Few distinct times, ratings and counts: many full ties.
    p.createdAt = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addSecs((i % 9) * 60);
    p.rating = i % 4;
    p.clickCount = i % 3;
    if (i % 7 == 0)
        p.ocrText = words.recognisedText.arg(i);
    QStringList tags;
    for (int t = 0; t < i % words.tagCycle; ++t)
        tags.append(words.tags[(i + t) % words.tags.size()]);
    return LibraryRecord::from(p, tags);
}

inline VariedLibrary variedLibrary(const VariedWords& words, int count)
{
    VariedLibrary lib;
    for (int i = 0; i < count; ++i) {
        lib.records.append(variedRecord(words, i));
        const QUuid id = lib.records.last().id;
        if (i % 2 == 0)
            lib.texts.text.insert(id, LibraryText::searchForm(words.text(i)));
        if (i % 13 == 0)
            lib.texts.annotation.insert(id, LibraryText::searchForm(QStringLiteral("sunset over the edge")));
    }
    return lib;
}

} // namespace kestrum::test
