#pragma once

#include "QuickLookServices.h"
#include "QuickLookView.h"
#include "ui/windows/SecondaryWindow.h"

#include <QObject>
#include <QPointer>
#include <QUuid>

namespace kestrum {

// Owns the quick-look window while it is open. show() while it is open keeps
// the window's frame (raised to the minimum size) and puts a fresh view of
// the prompt into it; after the window has closed the next show() makes a
// new one of the default size in the middle of the screen.
class QuickLookManager : public QObject {
    Q_OBJECT
public:
    static constexpr QSize defaultSize{1000, 660};
    static constexpr QSize minimumSize{920, 500};

    explicit QuickLookManager(QuickLookServices services, QObject* parent = nullptr);
    ~QuickLookManager() override;

    void show(const QUuid& promptId);
    void close();

    QWidget* window() const;
    QuickLookView* view() const { return m_view; }

signals:
    // A double click on the prompt's photo.
    void openPhotoRequested(const QUuid& promptId);

private:
    QuickLookServices m_services;
    QPointer<SecondaryWindow> m_window;
    QPointer<QuickLookView> m_view;
};

} // namespace kestrum
