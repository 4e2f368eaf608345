#pragma once

#include <QWidget>

namespace kestrum {

// Stands in for the library window until the shell hosts the real one.
class PlaceholderWindow : public QWidget {
    Q_OBJECT
public:
    explicit PlaceholderWindow(QWidget* parent = nullptr);
};

} // namespace kestrum
