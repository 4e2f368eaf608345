#pragma once

#include <QWidget>

class QToolButton;

namespace kestrum {

class ViewerIconButton;
struct PhotoViewerState;

// The text style popover: the font family menu, the size menu and the bold,
// italic and underline toggles.
class TextStylePopover : public QWidget {
    Q_OBJECT
public:
    explicit TextStylePopover(QWidget* parent = nullptr);

    void sync(const PhotoViewerState& state);
    QToolButton* familyButton() const { return m_family; }
    QToolButton* sizeButton() const { return m_size; }
    ViewerIconButton* boldButton() const { return m_bold; }
    ViewerIconButton* italicButton() const { return m_italic; }
    ViewerIconButton* underlineButton() const { return m_underline; }

signals:
    void familyChosen(const QString& family);
    void sizeChosen(int size);
    void boldToggled();
    void italicToggled();
    void underlineToggled();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QToolButton* m_family;
    QToolButton* m_size;
    ViewerIconButton* m_bold;
    ViewerIconButton* m_italic;
    ViewerIconButton* m_underline;
};

} // namespace kestrum
