#pragma once

#include "core/glyphs/BrandGlyph.h"

#include <QAbstractButton>
#include <QUrl>
#include <functional>

namespace kestrum {

// One link glyph of the about window: secondary colour, accent while the
// pointer is over it; a click opens the address. Without an address it is
// disabled.
class SocialIconButton : public QAbstractButton {
    Q_OBJECT
public:
    using Opener = std::function<void(const QUrl&)>;

    SocialIconButton(const BrandGlyph& glyph, bool evenOddFill, const QUrl& url, const QString& label,
        QWidget* parent = nullptr);

    QUrl url() const { return m_url; }
    const BrandGlyph& glyph() const { return m_glyph; }
    bool isHovering() const { return m_hovering; }
    // The colour the glyph is drawn in now.
    QColor glyphColor() const;
    // Replaces the default browser (tests).
    void setOpener(Opener opener) { m_opener = std::move(opener); }

    QSize sizeHint() const override { return {18, 18}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    BrandGlyph m_glyph;
    bool m_evenOdd;
    QUrl m_url;
    bool m_hovering = false;
    Opener m_opener;
};

} // namespace kestrum
