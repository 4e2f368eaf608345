#pragma once

#include <QSize>
#include <QWidget>

namespace kestrum {

// A window the shell opens besides the library: statistics, backups, about,
// settings and the tags window. Its title is a text of the text table in the
// interface language and follows later language changes, as the hosted view
// does. It is centred on the screen when made; closing only hides it,
// unless the window is made to be deleted on close (the tags window).
class SecondaryWindow : public QWidget {
    Q_OBJECT
public:
    struct Options {
        // Key of the title in the text table, and a fixed text after it.
        QString titleKey;
        QString titleSuffix;
        QSize size;
        // A window that is not resizable keeps `size`.
        bool resizable = false;
        // Invalid for none.
        QSize minimumSize;
    };

    explicit SecondaryWindow(const Options& options, QWidget* parent = nullptr);

    // The hosted view, or null while the window's area is empty.
    QWidget* content() const { return m_content; }
    // Puts `content` into the window's area, replacing (and deleting) any
    // previous one.
    void setContent(QWidget* content);

    // Moves the window to the middle of its screen's available area.
    void centreOnScreen();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void retitle();

    QString m_titleKey;
    QString m_titleSuffix;
    QWidget* m_content = nullptr;
    bool m_wasShown = false;
};

} // namespace kestrum
