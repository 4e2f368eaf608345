#pragma once

#include <QObject>
#include <QString>

namespace kestrum {

// Tells every open view that a prompt's image file was rewritten (an
// annotated image saved over the original), so views showing it load it
// again. Emitted only after the new file is really in place. Main thread.
class ImageChangeNotifier : public QObject {
    Q_OBJECT
public:
    static ImageChangeNotifier& shared();

    void notifyImageChanged(const QString& path) { emit imageDidChange(path); }

signals:
    void imageDidChange(const QString& path);

private:
    ImageChangeNotifier() = default;
};

} // namespace kestrum
