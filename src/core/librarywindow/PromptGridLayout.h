#pragma once

#include "core/store/PromptCaptureType.h"

#include <QList>
#include <QString>

namespace kestrum {

// How the comfortable card grid balances its two columns: a cheap height
// estimate per prompt (never a measured card), each card going to the
// shorter column, ties to the left.
class PromptGridLayout {
public:
    static constexpr int spacing = 16;
    // 175 + 19 n for a text prompt, 405 + 19 n with a picture, where n is
    // the number of lines the first 300 characters take (wrapping at 48,
    // at least 1, at most 7). `text` is the indexed text ("" when unknown).
    static int estimatedComfortableHeight(const QString& text, PromptCaptureType type);
    struct Columns {
        QList<qsizetype> left;
        QList<qsizetype> right;
    };
    // Positions 0 … heights.size()-1 split into the two columns.
    static Columns masonryColumns(const QList<int>& heights);

    // The same split a card at a time: a card's column depends only on the
    // cards before it, so a long list is placed only as far as it is shown.
    class Balance {
    public:
        // The column of the next card (0 left, 1 right).
        int place(int height);

    private:
        qint64 m_left = 0;
        qint64 m_right = 0;
    };
};

} // namespace kestrum
