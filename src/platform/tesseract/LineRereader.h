#pragma once

#include "TesseractLineReader.h"

#include <QImage>
#include <QSet>
#include <QString>
#include <QStringList>

namespace kestrum {

// What the second readings of a page's lines may use.
struct RereadPlan {
    const QImage* page = nullptr;
    int scale = 1;
    QStringList leading;
    QStringList others;
    // Of the next script; empty when there is none.
    QStringList nextLeading;
    QStringList nextOthers;
};

// Reads unsure lines again, alone, and keeps the surest reading: with the
// next script's languages when a line looks like another script, with the
// script's other languages when it holds words the dictionaries do not
// know, and upscaled when the page was read at its own size.
class LineRereader {
public:
    // A line read at least this surely is tried with the script's other
    // languages before another script: measured, text of another Latin
    // language read by English comes back at 65-90, Cyrillic read as Latin
    // at 20-60.
    static constexpr float kLikelyOtherLanguage = 70.0f;

    // The languages besides the page's leading ones whose readings were kept.
    using Used = QSet<QString>;

    explicit LineRereader(const TesseractLineReader& reader);

    static bool needsRereading(const RecognizedLine& line);
    // The languages the second reading of an unsure line begins with; empty
    // when it needs no engine that the page's reading has not loaded.
    static QStringList firstRereadLanguages(const RecognizedLine& line, const RereadPlan& plan);
    // `helper`: on the second thread, which has the page languages' second
    // engine.
    Used reread(RecognizedLine& line, const RereadPlan& plan, bool helper) const;

private:
    const TesseractLineReader& m_reader;
};

} // namespace kestrum
