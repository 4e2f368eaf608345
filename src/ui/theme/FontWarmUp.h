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
// loaded.
class FontWarmUp : public QObject {
    Q_OBJECT
public:
    explicit FontWarmUp(QObject* parent = nullptr);

    // The system font at every size the windows use, from the smallest text
    // style to the largest title, at every weight they use.
    static QList<QFont> interfaceFonts();

    // Starts loading `delayMs` from now; nothing is loaded in this turn.
    void start(int delayMs);
    qsizetype loaded() const { return m_next; }
    bool isDone() const { return m_next == m_fonts.size(); }

private:
    void loadNext();

    // A font, once measured, holds what was loaded for it, which keeps that
    // in Qt's font cache.
    QList<QFont> m_fonts;
    qsizetype m_next = 0;
    QTimer m_timer;
};

} // namespace kestrum
