#pragma once

#include <QFont>
#include <QList>
#include <QObject>
#include <QTimer>

namespace kestrum {

// The first window to lay out or draw a font pays for finding and loading
// it (fontconfig's rules, the font file opened), up to a few milliseconds a
// font in the turn that shows the window. The interface's fonts are loaded
// beforehand instead, one per turn while the application waits, and kept
// loaded. So are the symbol font's sizes.
class FontWarmUp : public QObject {
    Q_OBJECT
public:
    explicit FontWarmUp(QObject* parent = nullptr);

    // The system font at every size the windows use, from the smallest text
    // style to the largest title, at every weight they use.
    static QList<QFont> interfaceFonts();
    // The pixel sizes the windows draw symbols at.
    static QList<int> symbolSizes();

    // Starts loading `delayMs` from now; nothing is loaded in this turn.
    void start(int delayMs);
    // Fonts and symbol sizes loaded so far.
    qsizetype loaded() const { return m_next; }
    qsizetype total() const { return m_symbolSizes.size() + m_fonts.size(); }
    bool isDone() const { return m_next == total(); }

private:
    void loadNext();

    // A font, once measured, holds what was loaded for it, which keeps that
    // in Qt's font cache.
    QList<QFont> m_fonts;
    QList<int> m_symbolSizes;
    qsizetype m_next = 0;
    QTimer m_timer;
};

} // namespace kestrum
